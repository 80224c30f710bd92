// What the client learns about its machine: the computer identifier and its sources, names, the
// local address, the folders, and the URL encoder.
#include "errors.h"
#include "utils.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

namespace {
// Creates the parent folders first, so a file deep inside a temporary tree can be written in one
// call. A file that cannot be opened ends the whole run through qFatal.
void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(data);
}

// Builds an adapter named after its index (index 4 gives if4). By default it is up, not loopback
// and has no IPv4 address, so each call below spells out only what differs.
TAdapterInfo Adapter(int index, const QString &hw, bool up = true, bool loopback = false, QStringList ipv4 = {})
{
    TAdapterInfo a;
    a.Index = index;
    a.Name = QStringLiteral("if%1").arg(index);
    a.HardwareAddress = hw;
    a.Up = up;
    a.Loopback = loopback;
    a.Ipv4 = std::move(ipv4);
    return a;
}

// Restores an environment variable when the scope ends.
class TEnvGuard {
public:
    // Records whether the variable was set at all, not only its value. A variable that was absent
    // is then unset again rather than left set to an empty value.
    explicit TEnvGuard(const char *name) : FName(name), FHad(qEnvironmentVariableIsSet(name)), FOld(qgetenv(name)) {}
    ~TEnvGuard()
    {
        if (FHad)
            qputenv(FName, FOld);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    bool FHad;
    QByteArray FOld;
};
}  // namespace

class TestUtilsIdentity : public QObject {
    Q_OBJECT

private slots:
    // The rules of the identifier, with the sources stood in for.
    void computerIdFromSources_data()
    {
        QTest::addColumn<int>("serialMode");   // 0 text, 1 raises
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("macMode");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("expected");
        const QString mac = QStringLiteral("0A-1B-2C-3D-4E-5F");
        QTest::newRow("serial") << 0 << "WD-WX11A" << 0 << mac << "WD-WX11A";
        // Every blank, tab and line break is removed, not only those at the ends, giving WDWX11A.
        QTest::newRow("serial with blanks around and inside") << 0 << "  WD WX 11A \t\r\n" << 0 << mac << "WDWX11A";
        // A serial that trims to nothing counts as absent, so the adapter address is used.
        QTest::newRow("serial of blanks only") << 0 << "    " << 0 << mac << mac;
        QTest::newRow("empty serial") << 0 << "" << 0 << mac << mac;
        // A throwing disk source is caught and treated like an empty one.
        QTest::newRow("failing serial") << 1 << "" << 0 << mac << mac;
        // The adapter address loses its blanks as well: " 0A-1B 2C\n" becomes 0A-1B2C.
        QTest::newRow("adapter with blanks") << 0 << "" << 0 << " 0A-1B 2C\n" << "0A-1B2C";
        QTest::newRow("no serial, no adapter") << 0 << "" << 0 << "" << "";
        // With both sources failing the identifier is an empty text, not an exception.
        QTest::newRow("both failing") << 1 << "" << 1 << "" << "";
        // The adapter is never asked while the serial is usable, so the adapter's failure does not
        // surface.
        QTest::newRow("serial wins over a failing adapter") << 0 << "S1" << 1 << "" << "S1";
    }
    void computerIdFromSources()
    {
        QFETCH(int, serialMode);
        QFETCH(QString, serial);
        QFETCH(int, macMode);
        QFETCH(QString, mac);
        QFETCH(QString, expected);
        int macCalls = 0;
        TComputerIdSources src;
        // Captures by reference, so the lambdas see the row's fetched values and update the call
        // counter while ComputerIdFrom runs.
        src.DiskSerial = [&]() -> QString {
            if (serialMode == 1)
                throw Exception(QStringLiteral("disk okunamadı"));
            return serial;
        };
        src.MacAddress = [&]() -> QString {
            ++macCalls;
            if (macMode == 1)
                throw std::runtime_error("no adapters");
            return mac;
        };
        QCOMPARE(ComputerIdFrom(src), expected);
        // The adapter is asked only when the disk gives nothing.
        const bool serialUsable = serialMode == 0 && !serial.trimmed().isEmpty();
        QCOMPARE(macCalls, serialUsable ? 0 : 1);
    }

    // The first real disk by name; its own serial, else the one udev recorded; upper case.
    void diskSerialFromBlockDevices()
    {
        QTemporaryDir tmp;
        const QString sys = tmp.filePath("block"), udev = tmp.filePath("udev");
        // Devices with these names are all passed over, so even with serial files present no disk
        // is found.
        for (const char *skipped : {"loop0", "ram0", "zram0", "dm-0", "md127", "sr0", "nbd0"})
            WriteFile(sys + "/" + skipped + "/device/serial", "SKIPPED");
        QCOMPARE(GetDiskSerial(sys, udev), QString());   // no real disk at all

        WriteFile(sys + "/sdb/device/serial", "SECOND");
        // sda has no serial file, only its number 8:0. That number names the udev record b8:0,
        // whose ID_SERIAL_SHORT line is read and upper-cased; the ID_SERIAL line is not used.
        WriteFile(sys + "/sda/dev", "8:0\n");
        WriteFile(udev + "/b8:0", "S:disk/by-id/x\nE:ID_SERIAL=Samsung_SSD_abc123\nE:ID_SERIAL_SHORT=s3z abc123\n");
        QCOMPARE(GetDiskSerial(sys, udev), QStringLiteral("S3Z ABC123"));   // sda before sdb, from udev

        // nvme0n1 sorts before sda and sdb. Its serial file is trimmed and upper-cased, so "  nv
        // 77x " becomes NV 77X with the inner blank kept.
        WriteFile(sys + "/nvme0n1/device/serial", "  nv 77x \n");
        QCOMPARE(GetDiskSerial(sys, udev), QStringLiteral("NV 77X"));   // nvme0n1 sorts first

        TComputerIdSources src{[&] { return GetDiskSerial(sys, udev); }, [] { return QStringLiteral("AA-BB-CC-DD-EE-FF"); }};
        // GetDiskSerial keeps the inner blank, and ComputerIdFrom then drops it, giving NV77X.
        QCOMPARE(ComputerIdFrom(src), QStringLiteral("NV77X"));

        // The first real disk reports nothing: the adapter address is the identifier.
        QVERIFY(QFile::remove(sys + "/nvme0n1/device/serial"));
        // Once the first real disk by name has no serial, the result is empty, even though sda's
        // udev record still holds one.
        QCOMPARE(GetDiskSerial(sys, udev), QString());
        QCOMPARE(ComputerIdFrom(src), QStringLiteral("AA-BB-CC-DD-EE-FF"));
    }

    void unreadableBlockListRaisesAndFallsBack()
    {
        QTemporaryDir tmp;
        // A missing block folder throws Exception. ComputerIdFrom catches it, and the adapter
        // address takes over.
        QVERIFY_THROWS_EXCEPTION(Exception, GetDiskSerial(tmp.filePath("none"), tmp.filePath("udev")));
        TComputerIdSources src{[&] { return GetDiskSerial(tmp.filePath("none"), tmp.filePath("udev")); },
                               [] { return QStringLiteral("02-42-AC-11-00-02"); }};
        QCOMPARE(ComputerIdFrom(src), QStringLiteral("02-42-AC-11-00-02"));
    }

    void adapterAddressByIndex()
    {
        // Indexes 1 to 4 are ruled out in turn. Of the two entries that qualify, 7 and 5, the one
        // with index 5 is chosen even though it is down. Its address comes back in upper case with
        // dashes.
        const QList<TAdapterInfo> adapters = {
            Adapter(7, "aa:bb:cc:dd:ee:0f"),
            Adapter(1, "00:00:00:00:00:00", true, true),         // loopback
            Adapter(2, ""),                                       // no address (a tunnel)
            Adapter(3, "00:00:00:00:00:00"),                      // all zeros
            Adapter(4, "80:00:02:08:fe:80:00:00:00:00:00:00:00:00:00:00:00:00:00:01"),   // not six bytes
            Adapter(5, "02:42:ac:11:00:02", false),               // down adapters still identify the machine
        };
        QCOMPARE(MacAddressFrom(adapters), QStringLiteral("02-42-AC-11-00-02"));
        // A lone loopback adapter gives an empty text, even though its address is not all zeros.
        QCOMPARE(MacAddressFrom({Adapter(1, "00:11:22:33:44:55", true, true)}), QString());
        QCOMPARE(MacAddressFrom({}), QString());
        // On the real machine the result is either six upper-case hex pairs joined by dashes or an
        // empty text.
        QVERIFY(QRegularExpression("^([0-9A-F]{2}-){5}[0-9A-F]{2}$|^$").match(GetMacAddress()).hasMatch());
    }

    void localAddress()
    {
        QCOMPARE(LocalIpFrom({Adapter(1, "", true, true, {"127.0.0.1"}), Adapter(4, "x", true, false, {}),
                              Adapter(3, "x", false, false, {"10.0.0.9"}), Adapter(6, "x", true, false, {"192.168.1.5", "192.168.1.6"}),
                              Adapter(5, "x", true, false, {"172.17.0.1"})}),
                 QStringLiteral("172.17.0.1"));
        // With only a loopback adapter, or with none at all, the answer is 127.0.0.1.
        QCOMPARE(LocalIpFrom({Adapter(1, "", true, true, {"127.0.0.1"})}), QStringLiteral("127.0.0.1"));
        QCOMPARE(LocalIpFrom({}), QStringLiteral("127.0.0.1"));
        QHostAddress real;
        // The real lookup must give a text that parses as an IPv4 address.
        QVERIFY(real.setAddress(GetLocalIp()));
        QCOMPARE(real.protocol(), QAbstractSocket::IPv4Protocol);
    }

    void configuredIdentifierWins()
    {
        // The guard restores the caller's environment even if a check below fails and leaves the
        // slot early.
        TEnvGuard guard("TOLVAR_COMPUTER_ID");
        qputenv("TOLVAR_COMPUTER_ID", "DEMO-PC-3");
        QCOMPARE(GetComputerId(), QStringLiteral("DEMO-PC-3"));
        qunsetenv("TOLVAR_COMPUTER_ID");
        // Without the variable, the identifier comes from the machine's sources, which strip
        // blanks, so it holds no space.
        QVERIFY(!GetComputerId().contains(QLatin1Char(' ')));
    }

    void namesOfMachineAndUser()
    {
        const QString host = ReadComputerName();
        QVERIFY(!host.isEmpty());
        QVERIFY(!host.contains(QLatin1Char('.')));
        // The user name is compared with the password database entry of the effective user.
        const passwd *pw = getpwuid(geteuid());
        QVERIFY(pw);
        QCOMPARE(ReadUserName(), QString::fromLocal8Bit(pw->pw_name));
    }

    void folders()
    {
        QTemporaryDir home;
        // HOME points at a fresh temporary folder and both XDG variables are unset, so every
        // folder must be built under HOME. The guards put all three variables back afterwards.
        TEnvGuard h("HOME"), d("XDG_DATA_HOME"), c("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_CONFIG_HOME");

        const QString app = GetAppDataFolder();
        QCOMPARE(app, home.path() + "/.local/share/Tolvar");
        QVERIFY(QFileInfo(app).isDir());
        // The data folder must grant no read access to group or others and no write access to
        // others.
        QCOMPARE(QFileInfo(app).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
        QCOMPARE(GetAppDataFolder(), app);   // the second call finds it and gives the same path

        const QString docs = GetDocumentsFolder();
        QCOMPARE(docs, home.path() + "/Documents");
        QVERIFY(QFileInfo(docs).isDir());
        const QString downloads = GetDownloadsFolder();
        QCOMPARE(downloads, home.path() + "/Downloads");
        QVERIFY(QFileInfo(downloads).isDir());

        // A downloads folder that cannot be made falls back to documents.
        QVERIFY(QDir(downloads).removeRecursively());
        WriteFile(downloads, "not a folder");
        // A plain file now sits at the downloads path, so no folder can be made there and the
        // documents folder is returned instead.
        QCOMPARE(GetDownloadsFolder(), docs);
    }

    void chromeOnThePath()
    {
        QTemporaryDir bin;
        TEnvGuard path("PATH");
        // PATH holds only the temporary folder, so nothing installed on the machine can be found.
        qputenv("PATH", QFile::encodeName(bin.path()));
        QCOMPARE(FindChromePath(), QString());
        const QString chromium = bin.filePath("chromium");
        WriteFile(chromium, "#!/bin/sh\n");
        // The file is found only once it is executable.
        QVERIFY(QFile::setPermissions(chromium, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(FindChromePath(), chromium);
        const QString chrome = bin.filePath("google-chrome");
        QVERIFY(QFile::copy(chromium, chrome));
        // Once the second name exists too, it is returned instead of the first, so that name is
        // searched for first.
        QVERIFY(QFile::setPermissions(chrome, QFile::ReadOwner | QFile::ExeOwner));
        QCOMPARE(FindChromePath(), chrome);
        QCOMPARE(GetIEMajorVersion(), 0);
    }

    void encodeUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        // Characters that are already valid in a URL, including ?, & and =, pass unchanged.
        QTest::newRow("plain") << "http://www.tolvar.com.tr/odeme/index.php?a=1&b=2"
                               << "http://www.tolvar.com.tr/odeme/index.php?a=1&b=2";
        // A non-ASCII letter is encoded as its UTF-8 bytes: ş is the two bytes C5 9F.
        QTest::newRow("ş in a query value") << "http://h/p?ad=Ayşe" << "http://h/p?ad=Ay%C5%9Fe";
        QTest::newRow("blank and controls") << "http://h/a b/c d.php?x=1 2\t" << "http://h/a%20b/c%20d.php?x=1%202%09";
        // A plus becomes %2B in the path but is left alone in the query part.
        QTest::newRow("plus in path, not in query") << "http://h/a+b?q=a+b" << "http://h/a%2Bb?q=a+b";
        QTest::newRow("specials") << "http://h/\"*<>#{}|\\^[]`?q=\"*<>#{}|\\^[]`"
                                  << "http://h/%22%2A%3C%3E%23%7B%7D%7C%5C%5E%5B%5D%60?q=%22%2A%3C%3E%23%7B%7D%7C%5C%5E%5B%5D%60";
        // A percent sign followed by two hex digits stays as an escape (%41, %e2). Any other
        // percent sign becomes %25, whether it is followed by non-hex text, by one digit or by
        // nothing.
        QTest::newRow("percent") << "http://h/%41%zz%4?q=%e2%9%" << "http://h/%41%25zz%254?q=%e2%259%25";
        QTest::newRow("host and port untouched") << "https://user@h:8080" << "https://user@h:8080";
        // Only the first question mark starts the query, and later question marks and slashes
        // there are kept.
        QTest::newRow("question marks in the query") << "http://h/?a=?b/c" << "http://h/?a=?b/c";
        QTest::newRow("Turkish path") << "http://h/Ödeme/İade.html" << "http://h/%C3%96deme/%C4%B0ade.html";
        // Without a scheme the whole text is still encoded, and the part after ? keeps ? and =.
        QTest::newRow("no protocol") << "ödeme sayfası?x=ç" << "%C3%B6deme%20sayfas%C4%B1?x=%C3%A7";
        // A character outside the basic plane is encoded from its four UTF-8 bytes, not from its
        // two UTF-16 halves.
        QTest::newRow("non-BMP") << "http://h/?e=😀" << "http://h/?e=%F0%9F%98%80";
    }
    void encodeUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(EncodeUrl(url), expected);
    }
};

QTEST_GUILESS_MAIN(TestUtilsIdentity)
#include "test_utils_identity.moc"
