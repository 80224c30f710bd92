// The settings file "ayar.ini": one input is the whole file. It is read as the program reads it at
// start (LoadKullaniciAyar: a regular file read whole, each line UTF-8 or else Windows-1254), then
// the remembered login is saved into it and read back: the values written must come back exactly,
// and the other keys of the file must read as before.
#include "fuzzsupport.h"
#include "login/ayarini.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

QString FilePath()
{
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        // In memory where the machine allows it: the file is written once per input.
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/tolvar-fuzz-XXXXXX"));
    }
    return dir->filePath(QStringLiteral("ayar.ini"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitCore();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzBytes(data, size);
    const QString path = FilePath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(bytes);
    }
    TKullaniciAyar ayar;
    (void)LoadKullaniciAyar(path, ayar);

    const TIniFile before = TIniFile::FromBytes(bytes);
    (void)before.ReadInteger(QStringLiteral("kullanici"), QStringLiteral("hatırla"), 1);
    const QString other = before.ReadString(QStringLiteral("ayar"), QStringLiteral("dil"));

    // The login as the login window saves it: a name as the user can type it (letters, digits,
    // inner blanks), taken from the file itself.
    QString typed;
    for (QChar c : ayar.isim)
        if (c.isLetterOrNumber() || c == u' ')
            typed += c;
    TKullaniciAyar saved;
    saved.isim = typed.trimmed().isEmpty() ? QStringLiteral("BAYİ ŞÖÇĞÜ") : typed.trimmed();
    saved.sifre = QStringLiteral("1234");
    saved.hatirla = true;
    QString error;
    if (!SaveKullaniciAyar(path, saved, &error))
        return 0;
    TKullaniciAyar read;
    if (!LoadKullaniciAyar(path, read) || read.isim != saved.isim || read.sifre != saved.sifre || !read.hatirla)
        __builtin_trap();  // the login written is not the login read
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const TIniFile after = TIniFile::FromBytes(f.readAll());
    if (after.ReadString(QStringLiteral("ayar"), QStringLiteral("dil")) != other)
        __builtin_trap();  // saving the login changed another key
    return 0;
}
