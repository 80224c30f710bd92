# Starting a window manager on $DISPLAY for the tests on a real X server (sourced by bash scripts).
#
#   start_window_manager NAME [ARG...]   runs it in the foreground (start it with &); --replace
#                                 takes the screen from a running one
#   wait_window_manager SECONDS   waits until it has taken the screen and announced what it
#                                 supports; false when it has not within SECONDS

start_window_manager() {
  local wm=$1
  shift
  case "$wm" in
    # No compositing: Xvfb has no GL, and the pictures of the windows are the screen's own.
    metacity) exec metacity --no-composite --sm-disable "$@" ;;
    mutter) exec mutter --x11 --sm-disable "$@" ;;
    xfwm4) exec xfwm4 --compositor=off --sm-client-disable "$@" ;;
    *) exec "$wm" "$@" ;;
  esac
}

wait_window_manager() {
  local tries=$(( ${1:-20} * 20 ))
  for _ in $(seq "$tries"); do
    if xprop -root _NET_SUPPORTED 2>/dev/null | grep -q _NET_FRAME_EXTENTS &&
       xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}
