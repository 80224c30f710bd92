// The settings file "ayar.ini": reading old and new files, the exact bytes written, the modes,
// and files that must not be written over (not read whole, not a regular file).
#include "fiforelease.h"
#include "login/ayarini.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The kind of the file itself (S_IFREG, S_IFIFO, S_IFLNK, ...), links not followed.
mode_t Kind(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

mode_t Mode(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}
} // namespace

class TestAyarIni : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FPath = FDir->path() + "/Tolvar/ayar.ini";
    }

    void noFileGivesDefaults()
    {
        TKullaniciAyar ayar;
        ayar.isim = "X";
        ayar.hatirla = false;
        QVERIFY(!LoadKullaniciAyar(FPath, ayar));
        QCOMPARE(ayar.isim, QString());
        QCOMPARE(ayar.sifre, QString());
        QCOMPARE(ayar.hatirla, true);
    }

    void readsHatirlaValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("hatirla");
        QTest::addColumn<QString>("isim");
        QTest::addColumn<QString>("sifre");
        QTest::newRow("ticked") << QByteArray("[kullanici]\nisim=ALİ\nsifre=GİZLİ\nhatırla=1\n") << true
                                << QString("ALİ") << QString("GİZLİ");
        QTest::newRow("zero keeps the values in the file")
                << QByteArray("[kullanici]\r\nisim=ALİ\r\nsifre=GİZLİ\r\nhatırla=0\r\n") << false
                << QString("ALİ") << QString("GİZLİ");
        QTest::newRow("garbage counts as ticked") << QByteArray("[kullanici]\nisim=A\nhatırla=evet\n") << true
                                                  << QString("A") << QString();
        QTest::newRow("empty value counts as ticked") << QByteArray("[kullanici]\nhatırla=\n") << true
                                                      << QString() << QString();
        QTest::newRow("missing key") << QByteArray("[kullanici]\nisim=A\n") << true << QString("A") << QString();
        QTest::newRow("any other number") << QByteArray("[kullanici]\nhatırla=2\n") << true << QString()
                                          << QString();
        QTest::newRow("names ignore case, values trimmed")
                << QByteArray("; eski dosya\n [KULLANICI] \n ISIM =  VELİ  \nSifre=\"12 3\"\nHatırla= 0 \n")
                << false << QString("VELİ") << QString("12 3");
        QTest::newRow("first occurrence wins")
                << QByteArray("[kullanici]\nisim=A\nisim=B\n[kullanici]\nisim=C\n") << true << QString("A")
                << QString();
        QTest::newRow("byte-order mark skipped") << QByteArray("\xEF\xBB\xBF[kullanici]\nisim=Ş\n") << true
                                                 << QString("Ş") << QString();
        QTest::newRow("section missing") << QByteArray("[baska]\nisim=A\n") << true << QString() << QString();
        QTest::newRow("keys of the next section are not the section's")
                << QByteArray("[kullanici]\nisim=A\n[baska]\nsifre=X\nhatırla=0\n") << true << QString("A")
                << QString();
    }

    void readsHatirlaValues()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        WriteBytes(FPath, content);
        TKullaniciAyar ayar;
        QVERIFY(LoadKullaniciAyar(FPath, ayar));
        QTEST(ayar.hatirla, "hatirla");
        QTEST(ayar.isim, "isim");
        QTEST(ayar.sifre, "sifre");
    }

    void readsWindows1254File()
    {
        // "hatırla" with the dotless ı as 0xFD; ŞĞÜİÖÇ in the name; a password with ğış.
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        WriteBytes(FPath, QByteArray("[kullanici]\r\nisim=\xDE\xD0\xDC\xDD\xD6\xC7\r\nsifre=\xF0\xFD\xFE\x80\r\n"
                                     "hat\xFDrla=1\r\n"));
        TKullaniciAyar ayar;
        QVERIFY(LoadKullaniciAyar(FPath, ayar));
        QCOMPARE(ayar.isim, QString("ŞĞÜİÖÇ"));
        QCOMPARE(ayar.sifre, QString("ğış€"));
        QCOMPARE(ayar.hatirla, true);

        QCOMPARE(DecodeWindows1254(QByteArray("\x8A\x9F\xE7\xFF\x81")), QString("ŠŸçÿ\u0081"));
    }

    void repeatedByteOrderMarks()
    {
        // Two marks before the first section (an editor added one to a file that had one): the
        // section is read, and a save keeps the login where the next start reads it.
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        WriteBytes(FPath, QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[kullanici]\r\nisim=ESK\xC4\xB0\r\nhat\xC4\xB1rla=0\r\n"));
        TKullaniciAyar ayar;
        QVERIFY(LoadKullaniciAyar(FPath, ayar));
        QCOMPARE(ayar.isim, QString("ESKİ"));
        QCOMPARE(ayar.hatirla, false);
        QVERIFY(SaveKullaniciAyar(FPath, {"YENİ", "1234", true}));
        TKullaniciAyar back;
        QVERIFY(LoadKullaniciAyar(FPath, back));
        QCOMPARE(back.isim, QString("YENİ"));
        QCOMPARE(back.sifre, QString("1234"));
        QCOMPARE(ReadBytes(FPath), QByteArray("[kullanici]\r\nisim=YEN\xC4\xB0\r\nhat\xC4\xB1rla=1\r\nsifre=1234\r\n"));
    }

    void saveWritesExactBytesAndModes()
    {
        TKullaniciAyar ayar{"ALİ", "GİZLİ", true};
        QString error;
        QVERIFY2(SaveKullaniciAyar(FPath, ayar, &error), qPrintable(error));
        QCOMPARE(ReadBytes(FPath), QByteArray("[kullanici]\nisim=AL\xC4\xB0\nsifre=G\xC4\xB0ZL\xC4\xB0\n"
                                              "hat\xC4\xB1rla=1\n"));
        QCOMPARE(Mode(FPath), mode_t(0600));
        QCOMPARE(Mode(QFileInfo(FPath).absolutePath()), mode_t(0700));
        // No temporary file is left beside it.
        QCOMPARE(QDir(QFileInfo(FPath).absolutePath()).entryList(QDir::Files), QStringList{"ayar.ini"});

        TKullaniciAyar back;
        QVERIFY(LoadKullaniciAyar(FPath, back));
        QCOMPARE(back.isim, ayar.isim);
        QCOMPARE(back.sifre, ayar.sifre);
        QCOMPARE(back.hatirla, true);
    }

    void passwordNotStoredWhenNotRemembered()
    {
        QVERIFY(SaveKullaniciAyar(FPath, {"ALİ", "GİZLİ", true}));
        QVERIFY(SaveKullaniciAyar(FPath, {"VELİ", "SIR", false}));
        QCOMPARE(ReadBytes(FPath), QByteArray("[kullanici]\nisim=VEL\xC4\xB0\nsifre=\nhat\xC4\xB1rla=0\n"));
    }

    // An older copy of the section, or of the key, further down keeps no password either when
    // "Beni hatırla" is not ticked; every other line stays byte for byte. Ticked, the first
    // section gets the password and the copies stay as they are.
    void passwordClearedInEveryKullaniciSection()
    {
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        const QByteArray before("[kullanici]\r\nisim=ESKİ\r\nsifre=BİR\r\nSIFRE=İKİ\r\nhatırla=1\r\n"
                                "[diğer]\r\nsifre=BAŞKA\r\n[Kullanici]\r\n; eski\r\n sifre = ÜÇ \r\nnot=kalsın\r\n"
                                "[KULLANICI]\r\nsifre=\r\n");
        WriteBytes(FPath, before);
        QVERIFY(SaveKullaniciAyar(FPath, {"YENİ", "DÖRT", true}));
        QByteArray ticked(before);
        ticked.replace("isim=ESKİ\r\nsifre=BİR", "isim=YENİ\r\nsifre=DÖRT");
        QCOMPARE(QString::fromUtf8(ReadBytes(FPath)), QString::fromUtf8(ticked));
        QVERIFY(SaveKullaniciAyar(FPath, {"VELİ", "BEŞ", false}));
        QCOMPARE(QString::fromUtf8(ReadBytes(FPath)),
                 QString::fromUtf8("[kullanici]\r\nisim=VELİ\r\nsifre=\r\nSIFRE=\r\nhatırla=0\r\n"
                                   "[diğer]\r\nsifre=BAŞKA\r\n[Kullanici]\r\n; eski\r\nsifre=\r\nnot=kalsın\r\n"
                                   "[KULLANICI]\r\nsifre=\r\n"));
    }

    void otherSectionsAndKeysSurvive()
    {
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        ::chmod(QFile::encodeName(QFileInfo(FPath).absolutePath()).constData(), 0755);
        WriteBytes(FPath, QByteArray("; yorum\r\n[pencere]\r\ngenislik=1200\r\n\r\n[KULLANICI]\r\n"
                                     "hat\xFDrla=0\r\ntema=koyu\r\nISIM=ESKI\r\n\r\n[son]\r\nx=1\r\nsifre=SON\r\n"));
        ::chmod(QFile::encodeName(FPath).constData(), 0644);
        QVERIFY(SaveKullaniciAyar(FPath, {"YENİ", " ŞİFRE ", true}));
        // Existing keys keep their place, the missing one follows the section's last key (the
        // same-named key of the next section stays as it was); the Windows line ends and the
        // other sections stay; the file becomes UTF-8. A password with blanks at its ends is
        // quoted so that it reads back whole.
        QCOMPARE(QString::fromUtf8(ReadBytes(FPath)),
                 QString("; yorum\r\n[pencere]\r\ngenislik=1200\r\n\r\n[KULLANICI]\r\nhatırla=1\r\n"
                         "tema=koyu\r\nisim=YENİ\r\nsifre=\" ŞİFRE \"\r\n\r\n[son]\r\nx=1\r\nsifre=SON\r\n"));
        QCOMPARE(Mode(FPath), mode_t(0600));
        QCOMPARE(Mode(QFileInfo(FPath).absolutePath()), mode_t(0700));
        TKullaniciAyar back;
        QVERIFY(LoadKullaniciAyar(FPath, back));
        QCOMPARE(back.sifre, QString(" ŞİFRE "));
        QCOMPARE(TIniFile::Load(FPath).ReadInteger("pencere", "genislik", 0), 1200);
    }

    void newSectionAppendedAfterOtherContent()
    {
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        WriteBytes(FPath, QByteArray("[pencere]\ngenislik=1200"));  // no final line end
        QVERIFY(SaveKullaniciAyar(FPath, {"A", "B", true}));
        QCOMPARE(ReadBytes(FPath),
                 QByteArray("[pencere]\ngenislik=1200\n\n[kullanici]\nisim=A\nsifre=B\nhat\xC4\xB1rla=1\n"));
    }

    void unwritablePlaceReportsError()
    {
        // The folder's place is taken by a file: the settings cannot even be read there.
        const QString blocker = FDir->path() + "/dosya";
        WriteBytes(blocker, "x");
        QString error, shown;
        QVERIFY(!SaveKullaniciAyar(blocker + "/ayar.ini", {"A", "B", true}, &error, &shown));
        QVERIFY(!error.isEmpty());
        QCOMPARE(shown, QString("Ayar dosyası okunamıyor: %1/ayar.ini").arg(blocker));
        QCOMPARE(ReadBytes(blocker), QByteArray("x"));
        // The folder cannot be made (a link to nowhere stands in its place): said as it is.
        const QString folder = FDir->path() + "/Tolvar";
        QCOMPARE(::symlink("/nerede/yok", QFile::encodeName(folder).constData()), 0);
        QVERIFY(!SaveKullaniciAyar(FPath, {"A", "B", true}, &error, &shown));
        QCOMPARE(shown, QString("Ayar klasörü oluşturulamadı: %1").arg(folder));
    }

    // The settings file's own sentences: the user did not choose its place, so nothing asks for
    // another folder or name, and a folder that exists is never called missing.
    void saveFailureTexts_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("err");
        QTest::addColumn<QString>("text");
        const QString dir = QDir::toNativeSeparators(QDir::tempPath() + "/Tolvar");
        const QString file = dir + QDir::separator() + "ayar.ini";
        QTest::newRow("no folder") << true << 0 << "Ayar klasörü oluşturulamadı: " + dir;
        QTest::newRow("no permission") << false << EACCES << "Ayar klasörüne yazma izniniz yok: " + dir;
        QTest::newRow("not permitted") << false << EPERM << "Ayar klasörüne yazma izniniz yok: " + dir;
        QTest::newRow("read-only disk") << false << EROFS << "Ayar klasörü yalnızca okunabilen bir diskte: " + dir;
        QTest::newRow("disk full") << false << ENOSPC << "Ayar dosyası için diskte yer kalmadı: " + file;
        QTest::newRow("other") << false << EIO << "Ayar dosyası yazılamadı: " + file;
    }
    void saveFailureTexts()
    {
        QFETCH(bool, folder);
        QFETCH(int, err);
        QFETCH(QString, text);
        QCOMPARE(SettingsSaveErrorText(QDir::tempPath() + "/Tolvar/ayar.ini", {folder, err}), text);
    }

    // A file written in UTF-8 with one stray byte in another section: each line is read as what
    // it is, so "hatırla" = 0 stays unticked, the password is not written, no second key appears
    // and the other lines stay byte for byte.
    void strayByteInAnotherSection()
    {
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        const QByteArray other("[diğer]\nnot=G\xC3\xBCl \xFF son\nşehir=İzmir\n");
        WriteBytes(FPath, "[kullanici]\nisim=AL\xC4\xB0\nsifre=\nhat\xC4\xB1rla=0\n" + other);
        TKullaniciAyar ayar;
        QVERIFY(LoadKullaniciAyar(FPath, ayar));
        QCOMPARE(ayar.hatirla, false);
        QCOMPARE(ayar.isim, QString("ALİ"));
        // The user leaves the box unticked and logs in.
        QVERIFY(SaveKullaniciAyar(FPath, {ayar.isim, "GİZLİ", ayar.hatirla}));
        QCOMPARE(ReadBytes(FPath), "[kullanici]\nisim=AL\xC4\xB0\nsifre=\nhat\xC4\xB1rla=0\n" + other);
    }

    // The whole file is read, also past its first megabyte: a Turkish letter across that mark
    // does not make the file Windows-1254, and nothing after it is lost on saving.
    void fileReadWholePastOneMegabyte()
    {
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        const QByteArray login("[kullanici]\nisim=ESK\xC4\xB0\nhat\xC4\xB1rla=1\n");
        QByteArray other("[diğer]\nson=");
        other += QByteArray((1 << 20) - 1 - login.size() - other.size(), 'x');
        other += "\xC4\xB1\xC4\xB1\xC4\xB1\n";   // the first "ı" across the megabyte mark
        other += QByteArray(300 * 1024, 'y') + "\nuzun=1\n";
        QVERIFY(login.size() + other.size() < TIniFile::kMaxSize);
        WriteBytes(FPath, login + other);
        QVERIFY(SaveKullaniciAyar(FPath, {"YENİ", "ŞİFRE", true}));
        QCOMPARE(ReadBytes(FPath),
                 "[kullanici]\nisim=YEN\xC4\xB0\nhat\xC4\xB1rla=1\nsifre=\xC5\x9E\xC4\xB0" "FRE\n" + other);
        TKullaniciAyar back;
        QVERIFY(LoadKullaniciAyar(FPath, back));
        QCOMPARE(back.sifre, QString("ŞİFRE"));
        QVERIFY(TIniFile::Load(FPath).ReadString("diğer", "son").endsWith(QString("ııı")));
    }

    // A file too large to be read whole is not read, and never written over: the login is not
    // saved, the file keeps every byte.
    void tooLargeFileIsLeftAlone()
    {
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        QByteArray content("[kullanici]\nisim=A\nsifre=B\nhat\xC4\xB1rla=1\n[diğer]\n");
        content += QByteArray(TIniFile::kMaxSize, 'x') + "\nson=1\n";
        WriteBytes(FPath, content);
        TKullaniciAyar ayar;
        QVERIFY(!LoadKullaniciAyar(FPath, ayar));
        QCOMPARE(ayar.isim, QString());
        QCOMPARE(ayar.hatirla, true);
        QString error;
        QVERIFY(!SaveKullaniciAyar(FPath, {"YENİ", "ŞİFRE", true}, &error));
        QVERIFY(error.contains(FPath));
        QCOMPARE(QCryptographicHash::hash(ReadBytes(FPath), QCryptographicHash::Sha1),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha1));
    }

    // Only a regular file is read: a FIFO (which would make the reader wait for a writer for ever),
    // a link to a device that never ends, a folder. None of them is read or replaced on saving.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to /dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(QString, kind);
        QDir().mkpath(QFileInfo(FPath).absolutePath());
        const QByteArray path = QFile::encodeName(FPath);
        if (kind == "fifo")
            QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        else if (kind == "zero")
            QCOMPARE(::symlink("/dev/zero", path.constData()), 0);
        else
            QVERIFY(QDir().mkdir(FPath));
        const mode_t before = Kind(FPath);
        QElapsedTimer clock;
        clock.start();
        bool read = true, saved = true;
        QString error;
        {
            TFifoRelease release(path, std::chrono::seconds(3));
            TKullaniciAyar ayar;
            read = LoadKullaniciAyar(FPath, ayar);
            QCOMPARE(ayar.hatirla, true);
            QCOMPARE(ayar.isim, QString());
            saved = SaveKullaniciAyar(FPath, {"A", "B", true}, &error);
            QVERIFY2(!release.Released(), "the reader waited for a writer");
        }
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY(!read);
        QVERIFY(!saved);
        QVERIFY(error.contains(FPath));
        QCOMPARE(Kind(FPath), before);
        if (kind == "zero")
            QCOMPARE(QFile::symLinkTarget(FPath), QString("/dev/zero"));
    }

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString FPath;
};

QTEST_GUILESS_MAIN(TestAyarIni)
#include "test_ayarini.moc"
