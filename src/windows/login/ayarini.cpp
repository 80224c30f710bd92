/*
 * Reads and writes an INI settings file that holds the remembered login: isim, sifre and hatırla
 * under the kullanici section. TIniFile keeps every line's raw bytes along with its parsed kind,
 * name and value, so ToBytes writes unknown lines, comments and other sections back unchanged;
 * only lines set through WriteString or ClearEverywhere are rebuilt, as UTF-8. Each line is
 * decoded as UTF-8 when valid, otherwise as Windows-1254. Load refuses special, oversized or
 * unreadable files, and Save replaces the file through a flushed temporary file in an owner-only
 * folder. LoadKullaniciAyar and SaveKullaniciAyar wrap these for the login record.
 */
#include "login/ayarini.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows-1254 bytes 0x80 to 0x9F. Positions the code page leaves undefined keep their own code
// point, as the Windows conversion does.
constexpr char16_t kCp1254High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178,
};

// Bytes 0x80–0x9F come from the table, six bytes above it differ from Latin-1, and every other
// byte keeps its own value, so each byte maps to exactly one UTF-16 unit.
char16_t Cp1254ToUnicode(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return kCp1254High[b - 0x80];
    switch (b) {  // where the code page differs from Latin-1
    case 0xD0: return 0x011E;  // Ğ
    case 0xDD: return 0x0130;  // İ
    case 0xDE: return 0x015E;  // Ş
    case 0xF0: return 0x011F;  // ğ
    case 0xFD: return 0x0131;  // ı
    case 0xFE: return 0x015F;  // ş
    default: return b;
    }
}

bool SameName(const QString &a, const QString &b)
{
    // Section and key names match regardless of letter case.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Unquote(const QString &v)
{
    // Only a pair of quotes at both ends is removed; a lone `"` or a value quoted on one side
    // stays as it is.
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        return v.mid(1, v.size() - 2);
    return v;
}

// Examples: "$1F" and "0x1f" both give 31, " 12 " gives 12, "-5" gives −5; on failure *out is left
// untouched.
bool ParseInteger(const QString &text, int *out)
{
    const QString t = text.trimmed();
    bool ok = false;
    int v = 0;
    if (t.startsWith(u'$'))
        v = t.mid(1).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toInt(&ok, 16);
    else
        v = t.toInt(&ok, 10);
    if (ok)
        *out = v;
    return ok;
}

QString SystemErrorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Writes bytes to path through a temporary file in the same folder (created 0600) that is
// flushed to disk and renamed over the old file, so a crash never leaves half a file.
// On failure *err holds the system's error number.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error, int *err)
{
    // Fills whichever of the two outputs the caller asked for.
    const auto note = [&](int e) {
        if (error)
            *error = SystemErrorText(e);
        if (err)
            *err = e;
    };
    const QByteArray target = QFile::encodeName(path);
    QByteArray tmpl = target + ".XXXXXX";
    // mkstemp replaces the XXXXXX with a unique name and creates the file exclusively, in the
    // target's folder, so the rename below stays on one file system.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        note(errno);
        return false;
    }
    // Every failure after the temporary file exists closes it and removes it, so no stray
    // temporary file is left behind.
    auto fail = [&](int e) {
        ::close(fd);
        ::unlink(tmpl.constData());
        note(e);
        return false;
    };
    // The mode is set explicitly so the file is owner-only whatever the umask.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return fail(errno);
    qsizetype done = 0;
    // write may write fewer bytes than asked for, so the loop continues from done until the whole
    // array is written; a write interrupted by a signal is retried.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += n;
    }
    // The data is flushed to disk before the rename, so the new name never points at content that
    // has not reached the disk.
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(tmpl.constData());
        note(e);
        return false;
    }
    // rename replaces the old file in one step: readers see either the old file or the new one.
    if (::rename(tmpl.constData(), target.constData()) != 0) {
        const int e = errno;
        ::unlink(tmpl.constData());
        note(e);
        return false;
    }
    return true;
}

const QString kSection = QStringLiteral("kullanici");
const QString kIsim = QStringLiteral("isim");
const QString kSifre = QStringLiteral("sifre");
const QString kHatirla = QStringLiteral("hatırla");

} // namespace

QString DecodeWindows1254(const QByteArray &bytes)
{
    QString s;
    // One QChar per byte, so the string is sized once and filled in place.
    s.resize(bytes.size());
    QChar *out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(Cp1254ToUnicode(static_cast<unsigned char>(bytes[i])));
    return s;
}

QString DecodeSettingsLine(const QByteArray &bytes)
{
    // A line that is not valid UTF-8 is read as Windows-1254. This is decided line by line, so a
    // file that mixes the two decodes each line on its own terms; ASCII reads the same either way.
    if (QByteArrayView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    return DecodeWindows1254(bytes);
}

TIniFile TIniFile::FromBytes(const QByteArray &bytes)
{
    TIniFile ini;
    // Byte-order marks at the start go, also repeated ones (an editor added one to a file that had
    // one): left in the first line, they would hide its section, and the file is written without.
    static const QByteArray kMark("\xEF\xBB\xBF");
    // Example: a file starting with two marks has its text start at byte 6.
    qsizetype start = 0;
    while (bytes.mid(start, kMark.size()) == kMark)
        start += kMark.size();
    // A single CRLF anywhere makes CRLF the line end for the whole file when it is written back.
    if (bytes.contains("\r\n"))
        ini.FEol = "\r\n";
    const QList<QByteArray> lines = bytes.mid(start).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        // Splitting text that ends in "\n" leaves one empty last piece; it is dropped so that
        // saving does not add a blank line each time.
        if (i == lines.size() - 1 && raw.isEmpty())
            break;  // the text ended with a line end
        TLine line;
        line.raw = raw;
        const QString t = DecodeSettingsLine(raw).trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            // A section needs a ']' after the '['; "[abc" has none and is kept only as raw text.
            // "[]" becomes a section with an empty name.
            if (close > 0) {
                line.kind = TLine::Section;
                line.name = t.mid(1, close - 1).trimmed();
            }
        } else if (!t.startsWith(u';')) {
            const qsizetype eq = t.indexOf(u'=');
            // A key needs a name before the '='; a line such as "=x" is kept only as raw text.
            if (eq > 0) {
                line.kind = TLine::Key;
                line.name = t.left(eq).trimmed();
                line.value = Unquote(t.mid(eq + 1).trimmed());
            }
        }
        // Every line is appended, whatever its kind, so ToBytes can reproduce it.
        ini.FLines.append(line);
    }
    return ini;
}

// *ini is emptied first, so every result other than Read leaves an empty file object.
TIniFile::TRead TIniFile::Load(const QString &path, TIniFile *ini)
{
    *ini = TIniFile();
    // Without O_NONBLOCK, opening a FIFO for reading would wait for a writer for ever.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? TRead::Missing : TRead::Unreadable;
    // done closes the descriptor on every return after a successful open.
    const auto done = [fd](TRead result) {
        ::close(fd);
        return result;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return done(TRead::Unreadable);
    // Directories, FIFOs and devices are refused here, before any read.
    if (!S_ISREG(st.st_mode))
        return done(TRead::NotRegular);
    // The size is checked up front and again while reading, because the file can grow after fstat.
    if (st.st_size > kMaxSize)
        return done(TRead::TooLarge);
    // Read to the end, whatever the size said: the file may grow meanwhile.
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done(TRead::Unreadable);
        if (n == 0)
            break;
        if (bytes.size() + n > kMaxSize)
            return done(TRead::TooLarge);
        bytes.append(buffer, n);
    }
    *ini = FromBytes(bytes);
    return done(TRead::Read);
}

// The read result is dropped: any failure simply gives an empty file object.
TIniFile TIniFile::Load(const QString &path)
{
    TIniFile ini;
    Load(path, &ini);
    return ini;
}

// If a section name appears more than once, the first header wins.
int TIniFile::FindSection(const QString &section) const
{
    for (int i = 0; i < FLines.size(); ++i)
        if (FLines[i].kind == TLine::Section && SameName(FLines[i].name, section))
            return i;
    return -1;
}

int TIniFile::FindKey(int sectionLine, const QString &key) const
{
    // The scan stops at the next section header, so a key is found only inside its own section;
    // the first match wins.
    for (int i = sectionLine + 1; i < FLines.size() && FLines[i].kind != TLine::Section; ++i)
        if (FLines[i].kind == TLine::Key && SameName(FLines[i].name, key))
            return i;
    return -1;
}

bool TIniFile::HasKey(const QString &section, const QString &key) const
{
    const int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const int s = FindSection(section);
    const int k = s >= 0 ? FindKey(s, key) : -1;
    return k >= 0 ? FLines[k].value : def;
}

// v starts at def, and a missing key or a value that is not a number returns def as well.
int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    int v = def;
    if (!ParseInteger(ReadString(section, key), &v))
        return def;
    return v;
}

// Any nonzero integer is true; a word such as "yes" is not a number and gives def.
bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    TLine line;
    line.kind = TLine::Key;
    line.name = key;
    line.value = value;
    // Line breaks would split the value across lines and corrupt the file, so each one becomes a
    // space.
    line.value.replace(u'\r', u' ').replace(u'\n', u' ');  // one line per key
    // Values are trimmed and unquoted on reading: quote those that would not come back as they are.
    const bool quote = line.value != line.value.trimmed()
            || (line.value.size() >= 2 && line.value.front() == u'"' && line.value.back() == u'"');
    // Example: " a" is written as `key=" a"` and reads back, once trimmed and unquoted, as " a";
    // `"x"` is written as `""x""` and reads back as `"x"`.
    line.raw = (key + u'=' + (quote ? u'"' + line.value + u'"' : line.value)).toUtf8();

    int s = FindSection(section);
    if (s < 0) {
        // The new section goes at the end of the file, preceded by a blank line unless the last
        // line is already blank.
        if (!FLines.isEmpty() && !FLines.back().raw.trimmed().isEmpty())
            FLines.append(TLine());  // a blank line before the new section
        TLine head;
        head.kind = TLine::Section;
        head.name = section;
        head.raw = (u'[' + section + u']').toUtf8();
        FLines.append(head);
        FLines.append(line);
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        // An existing key is replaced in place, keeping its position; the line is rewritten with
        // the name as passed in.
        FLines[k] = line;
        return;
    }
    int last = s;  // the last key of the section, or its header
    for (int i = s + 1; i < FLines.size() && FLines[i].kind != TLine::Section; ++i)
        if (FLines[i].kind == TLine::Key)
            last = i;
    // The new key goes after the section's last key, so comments and blank lines that follow it
    // stay after the new line.
    FLines.insert(last + 1, line);
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// Every line, the last one included, ends with FEol, and no byte-order mark is written.
QByteArray TIniFile::ToBytes() const
{
    QByteArray out;
    for (const TLine &l : FLines) {
        out += l.raw;
        out += FEol;
    }
    return out;
}

// WriteString changes only the first match in the first section of that name; this clears the key
// in every same-named section, so no copy of the value survives.
void TIniFile::ClearEverywhere(const QString &section, const QString &key)
{
    bool inSection = false;
    for (TLine &line : FLines) {
        if (line.kind == TLine::Section)
            inSection = SameName(line.name, section);
        else if (inSection && line.kind == TLine::Key && SameName(line.name, key) && !line.value.isEmpty()) {
            // Only lines that still hold a value are rebuilt, so empty ones keep their raw form.
            line.value.clear();
            line.raw = (line.name + u'=').toUtf8();
        }
    }
}

bool TIniFile::Save(const QString &path, QString *error, TSaveFailure *failure) const
{
    const QString folder = QFileInfo(path).absolutePath();
    // A failure here is reported with Folder set and no errno.
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Klasör oluşturulamadı: ") + folder;
        if (failure)
            *failure = TSaveFailure{true, 0};
        return false;
    }
    // The folder holds the remembered login: only its owner may enter it.
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    int err = 0;
    // The error text is filled by WriteFileAtomically, and err goes into failure for
    // SettingsSaveErrorText.
    if (WriteFileAtomically(path, ToBytes(), error, &err))
        return true;
    if (failure)
        *failure = TSaveFailure{false, err};
    return false;
}

QString SettingsSaveErrorText(const QString &path, const TIniFile::TSaveFailure &failure)
{
    const QString file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    if (failure.Folder)
        return QStringLiteral("Ayar klasörü oluşturulamadı: %1").arg(folder);
    // Permission and read-only errors name the folder, because the temporary file is created
    // there; disk-space and other errors name the file.
    switch (failure.Errno) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Ayar klasörüne yazma izniniz yok: %1").arg(folder);
    case EROFS:
        return QStringLiteral("Ayar klasörü yalnızca okunabilen bir diskte: %1").arg(folder);
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Ayar dosyası için diskte yer kalmadı: %1").arg(file);
    default:
        return QStringLiteral("Ayar dosyası yazılamadı: %1").arg(file);
    }
}

bool LoadKullaniciAyar(const QString &path, TKullaniciAyar &ayar)
{
    // ayar is reset first, so a false return leaves the defaults.
    ayar = TKullaniciAyar();
    TIniFile ini;
    if (TIniFile::Load(path, &ini) != TIniFile::TRead::Read)
        return false;
    // When the key is missing, hatırla defaults to true.
    ayar.hatirla = ini.ReadBool(kSection, kHatirla, true);
    ayar.isim = ini.ReadString(kSection, kIsim);
    ayar.sifre = ini.ReadString(kSection, kSifre);
    return true;
}

bool SaveKullaniciAyar(const QString &path, const TKullaniciAyar &ayar, QString *error, QString *shown)
{
    // Only a file read whole is written over: anything else would lose what was not read.
    TIniFile ini;
    QString why;
    // A missing file is fine, since a new one is started; any other read failure refuses to save.
    switch (TIniFile::Load(path, &ini)) {
    case TIniFile::TRead::Missing:
    case TIniFile::TRead::Read:
        break;
    case TIniFile::TRead::NotRegular:
        why = QStringLiteral("Ayar dosyası normal bir dosya değil: ");
        break;
    case TIniFile::TRead::TooLarge:
        why = QStringLiteral("Ayar dosyası okunamayacak kadar büyük: ");
        break;
    case TIniFile::TRead::Unreadable:
        why = QStringLiteral("Ayar dosyası okunamıyor: ");
        break;
    }
    // error gets the path as given, and shown gets it with native separators for the user.
    if (!why.isEmpty()) {
        if (error)
            *error = why + path;
        if (shown)
            *shown = why + QDir::toNativeSeparators(path);
        return false;
    }
    // When the user chose not to remember, the password is cleared in every copy of the section;
    // the write below then sets the first copy's value to empty.
    if (!ayar.hatirla)
        ini.ClearEverywhere(kSection, kSifre);
    ini.WriteString(kSection, kIsim, ayar.isim);
    ini.WriteString(kSection, kSifre, ayar.hatirla ? ayar.sifre : QString());
    ini.WriteBool(kSection, kHatirla, ayar.hatirla);
    TIniFile::TSaveFailure failure;
    if (ini.Save(path, error, &failure))
        return true;
    // shown gets a message chosen from the kind of failure, while error keeps the raw system text
    // from Save.
    if (shown)
        *shown = SettingsSaveErrorText(path, failure);
    return false;
}
