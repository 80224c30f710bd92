#include "login/ayarini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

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
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString Unquote(const QString &v)
{
    if (v.size() >= 2 && v.front() == u'"' && v.back() == u'"')
        return v.mid(1, v.size() - 2);
    return v;
}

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
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray tmpl = target + ".XXXXXX";
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        if (error)
            *error = SystemErrorText(errno);
        return false;
    }
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.constData());
        if (error)
            *error = SystemErrorText(err);
        return false;
    };
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return fail(errno);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        done += n;
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        if (error)
            *error = SystemErrorText(err);
        return false;
    }
    if (::rename(tmpl.constData(), target.constData()) != 0) {
        const int err = errno;
        ::unlink(tmpl.constData());
        if (error)
            *error = SystemErrorText(err);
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
    s.resize(bytes.size());
    QChar *out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(Cp1254ToUnicode(static_cast<unsigned char>(bytes[i])));
    return s;
}

QString DecodeSettingsText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return DecodeWindows1254(bytes);
}

TIniFile TIniFile::FromBytes(const QByteArray &bytes)
{
    TIniFile ini;
    QString text = DecodeSettingsText(bytes);
    // The decoder drops one byte-order mark. Further marks at the start (an editor added one to a
    // file that had one) go too: left in the first line, they would hide its section now, and
    // once the file is written without a mark the next one would be dropped at the next start,
    // so the file would read differently after every save.
    qsizetype marks = 0;
    while (marks < text.size() && text[marks] == QChar(0xFEFF))
        ++marks;
    text.remove(0, marks);
    if (text.contains(QLatin1String("\r\n")))
        ini.FEol = "\r\n";
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty())
            break;  // the text ended with a line end
        TLine line;
        line.text = raw;
        const QString t = raw.trimmed();
        if (t.startsWith(u'[')) {
            const qsizetype close = t.indexOf(u']');
            if (close > 0) {
                line.kind = TLine::Section;
                line.name = t.mid(1, close - 1).trimmed();
            }
        } else if (!t.startsWith(u';')) {
            const qsizetype eq = t.indexOf(u'=');
            if (eq > 0) {
                line.kind = TLine::Key;
                line.name = t.left(eq).trimmed();
                line.value = Unquote(t.mid(eq + 1).trimmed());
            }
        }
        ini.FLines.append(line);
    }
    return ini;
}

TIniFile TIniFile::Load(const QString &path, bool *exists)
{
    QFile f(path);
    const bool there = f.exists();
    if (exists)
        *exists = there;
    if (!there || !f.open(QIODevice::ReadOnly))
        return TIniFile();
    // The settings file is a few lines; anything far larger is not ours to read whole.
    constexpr qint64 kMaxSize = 1 << 20;
    return FromBytes(f.read(kMaxSize));
}

int TIniFile::FindSection(const QString &section) const
{
    for (int i = 0; i < FLines.size(); ++i)
        if (FLines[i].kind == TLine::Section && SameName(FLines[i].name, section))
            return i;
    return -1;
}

int TIniFile::FindKey(int sectionLine, const QString &key) const
{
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

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    int v = def;
    if (!ParseInteger(ReadString(section, key), &v))
        return def;
    return v;
}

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
    line.value.replace(u'\r', u' ').replace(u'\n', u' ');  // one line per key
    // Values are trimmed and unquoted on reading: quote those that would not come back as they are.
    const bool quote = line.value != line.value.trimmed()
            || (line.value.size() >= 2 && line.value.front() == u'"' && line.value.back() == u'"');
    line.text = key + u'=' + (quote ? u'"' + line.value + u'"' : line.value);

    int s = FindSection(section);
    if (s < 0) {
        if (!FLines.isEmpty() && !FLines.back().text.trimmed().isEmpty())
            FLines.append(TLine());  // a blank line before the new section
        TLine head;
        head.kind = TLine::Section;
        head.name = section;
        head.text = u'[' + section + u']';
        FLines.append(head);
        FLines.append(line);
        return;
    }
    const int k = FindKey(s, key);
    if (k >= 0) {
        FLines[k] = line;
        return;
    }
    int last = s;  // the last key of the section, or its header
    for (int i = s + 1; i < FLines.size() && FLines[i].kind != TLine::Section; ++i)
        if (FLines[i].kind == TLine::Key)
            last = i;
    FLines.insert(last + 1, line);
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray TIniFile::ToBytes() const
{
    QByteArray out;
    for (const TLine &l : FLines) {
        out += l.text.toUtf8();
        out += FEol;
    }
    return out;
}

bool TIniFile::Save(const QString &path, QString *error) const
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Klasör oluşturulamadı: ") + folder;
        return false;
    }
    // The folder holds the remembered login: only its owner may enter it.
    ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    return WriteFileAtomically(path, ToBytes(), error);
}

bool LoadKullaniciAyar(const QString &path, TKullaniciAyar &ayar)
{
    ayar = TKullaniciAyar();
    bool exists = false;
    const TIniFile ini = TIniFile::Load(path, &exists);
    if (!exists)
        return false;
    ayar.hatirla = ini.ReadBool(kSection, kHatirla, true);
    ayar.isim = ini.ReadString(kSection, kIsim);
    ayar.sifre = ini.ReadString(kSection, kSifre);
    return true;
}

bool SaveKullaniciAyar(const QString &path, const TKullaniciAyar &ayar, QString *error)
{
    // A file that exists but cannot be read would lose its other sections on rewriting.
    const QFileInfo info(path);
    if (info.exists() && !info.isReadable()) {
        if (error)
            *error = QStringLiteral("Dosya okunamıyor: ") + path;
        return false;
    }
    TIniFile ini = TIniFile::Load(path);
    ini.WriteString(kSection, kIsim, ayar.isim);
    ini.WriteString(kSection, kSifre, ayar.hatirla ? ayar.sifre : QString());
    ini.WriteBool(kSection, kHatirla, ayar.hatirla);
    return ini.Save(path, error);
}
