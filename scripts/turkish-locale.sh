# Sourced: use_turkish_locale DIR exports the Turkish locale (tr_TR.UTF-8) for the programs started
# afterwards: the system's when installed, else one generated into DIR. Qt's own Turkish locale data
# is used either way; the C library's locale keeps its texts in UTF-8.
use_turkish_locale() {
  if locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
    :
  elif command -v localedef >/dev/null && mkdir -p "$1/locale" && localedef -i tr_TR -f UTF-8 "$1/locale/tr_TR.UTF-8" 2>/dev/null; then
    export LOCPATH="$1/locale"
  else
    echo "cannot find or generate tr_TR.UTF-8; going on with Qt's own Turkish locale data" >&2
  fi
  # The shell itself may warn that it cannot take a generated locale; its children can.
  export LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8 LANGUAGE=tr 2>/dev/null
}
