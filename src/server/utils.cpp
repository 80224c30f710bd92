/*
 * Gathers what the client reports about its machine, and offers shared helpers for folders, URLs,
 * dialogs and opening a connection. ComputerIdFrom builds the computer identifier from two
 * pluggable sources: first the serial of the first real disk, read under /sys/block with a udev
 * fallback, and then a network adapter address. ReadAdapters feeds both MacAddressFrom and
 * LocalIpFrom. Both sort the adapters by interface index, so the same machine gives the same
 * choice each time. The folder getters resolve Qt standard locations and create them on demand.
 * OpenConnection first turns away a busy connection through ConnectionBusy, then
 * OpenConnectionWith closes, retries and reports, sending each message box through Synchronize.
 */
#include "utils.h"

#include "beklesinu.h"
#include "dbxconnection.h"
#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

QString TrimControls(const QString &s)
{
    // Two indices close in from both ends, and b < e stops them crossing. An all-blank string such
    // as " \t\n" ends with b == e and gives an empty result. Space, tab, CR and LF are all at or
    // below 32, so a trailing newline from a sysfs file goes too.
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

namespace {

QString ReadSmallFile(const QString &path)
{
    // A missing or unreadable file gives an empty string, which every caller here treats as "no
    // value".
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Only the first 4096 bytes are read. That is more than the one-line sysfs files and the udev
    // entries read here normally hold.
    return QString::fromUtf8(f.read(4096));
}

bool IsRealDisk(const QString &name)
{
    // These are prefix tests, so "loop3", "dm-1", "md0" and "sr0" are all skipped, and so is any
    // other name starting with these letters. Names such as "sda" or "nvme0n1" pass.
    static const char *const kSkipped[] = {"loop", "ram", "zram", "dm-", "md", "sr", "nbd"};
    for (const char *prefix : kSkipped)
        if (name.startsWith(QLatin1String(prefix)))
            return false;
    return true;
}

// ID_SERIAL_SHORT of a block device in the udev database ("E:ID_SERIAL_SHORT=..." lines of the
// file b<major>:<minor>).
QString UdevSerial(const QString &udevDataDir, const QString &majorMinor)
{
    // The dev file holds "major:minor", for example "8:0", so the udev file read is b8:0. An empty
    // value would name a file called just "b", so it returns at once.
    if (majorMinor.isEmpty())
        return {};
    const QString data = ReadSmallFile(udevDataDir + QStringLiteral("/b") + majorMinor);
    const QLatin1String key("E:ID_SERIAL_SHORT=");
    for (const QString &line : data.split(QLatin1Char('\n')))
        if (line.startsWith(key))
            return line.mid(key.size());
    return {};
}

QList<TAdapterInfo> ByIndex(QList<TAdapterInfo> adapters)
{
    // A stable sort keeps the enumeration order among adapters with equal index, so ties resolve
    // the same way on every call.
    std::stable_sort(adapters.begin(), adapters.end(),
                     [](const TAdapterInfo &a, const TAdapterInfo &b) { return a.Index < b.Index; });
    return adapters;
}

// "aa:bb:cc:dd:ee:ff" (or with "-") as "AA-BB-CC-DD-EE-FF"; empty unless it is six hexadecimal
// pairs and not all of them zero.
QString AdapterAddressText(const QString &address)
{
    // Upper-casing and turning ':' into '-' first lets one split check both notations. For
    // example, "aa:bb:cc:dd:ee:ff" becomes "AA-BB-CC-DD-EE-FF".
    QString text = address.trimmed().toUpper();
    text.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QStringList pairs = text.split(QLatin1Char('-'));
    if (pairs.size() != 6)
        return {};
    bool allZero = true;
    for (const QString &pair : pairs) {
        bool ok = false;
        const uint v = pair.toUInt(&ok, 16);
        // toUInt alone would accept "A" or "0AB". The size test demands exactly two digits in each
        // of the six pairs.
        if (!ok || pair.size() != 2)
            return {};
        allZero = allZero && v == 0;
    }
    // 00-00-00-00-00-00 is rejected like a malformed address, so MacAddressFrom moves on to the
    // next adapter.
    return allZero ? QString() : text;
}

// A folder path created with its parents when missing; the path as given either way.
QString EnsureFolder(const QString &path)
{
    // mkpath also succeeds when the folder already exists. A failure to create it is not reported;
    // the path is returned either way.
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

QString StandardFolder(QStandardPaths::StandardLocation location)
{
    // cleanPath drops trailing separators and doubled slashes, which keeps the header's rule of no
    // trailing separator.
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

QByteArray PercentEncode(const QByteArray &bytes, bool pathPart)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const auto u = static_cast<unsigned char>(c);
        // An existing escape such as %2F is copied as it is, so encoding an already-encoded URL
        // does not turn it into %252F. A lone %, or a % without two hex digits after it, falls
        // through and becomes %25.
        if (c == '%' && i + 2 < bytes.size() && IsHexDigit(bytes[i + 1]) && IsHexDigit(bytes[i + 2])) {
            out.append(bytes.mid(i, 3));
            i += 2;
            continue;
        }
        // Bytes up to 0x20 and from 0x7F up are escaped; the second range covers every UTF-8 byte
        // of a non-ASCII character. The listed punctuation is escaped too, and '+' only in the
        // path. strchr also matches the string's terminating NUL, but byte 0 is already covered by
        // u <= 0x20.
        const bool encode = u <= 0x20 || u >= 0x7F || std::strchr("\"*<>#%{}|\\^[]`", c) != nullptr
                            || (pathPart && c == '+');
        if (encode) {
            out.append('%');
            // The high nibble comes first, then the low one: 'é' is UTF-8 C3 A9 and becomes
            // %C3%A9.
            out.append(kHex[u >> 4]);
            out.append(kHex[u & 15]);
        } else {
            out.append(c);
        }
    }
    return out;
}
}  // namespace

// ---- computer identity

TComputerIdSources DefaultComputerIdSources()
{
    // Lambdas are used because GetDiskSerial has default arguments, which a plain function pointer
    // could not supply.
    return {[] { return GetDiskSerial(); }, [] { return GetMacAddress(); }};
}

QString ComputerIdFrom(const TComputerIdSources &sources)
{
    QString id;
    // Each source runs in its own try, so a disk source that raises (GetDiskSerial does when
    // /sys/block is unreadable) still lets the adapter address be used.
    try {
        if (sources.DiskSerial)
            id = TrimControls(sources.DiskSerial());
    } catch (...) {
        id.clear();
    }
    if (id.isEmpty()) {
        try {
            if (sources.MacAddress)
                id = TrimControls(sources.MacAddress());
        } catch (...) {
            id.clear();
        }
    }
    // Inner blanks go as well, not just the outer ones TrimControls removed. For example, a disk
    // serial "WD  123\n" ends up as "WD123".
    id.remove(QLatin1Char(' '));
    return id;
}

QString GetComputerId()
{
    // A non-empty TOLVAR_COMPUTER_ID wins and is returned untrimmed; an empty one counts as unset.
    const QString configured = qEnvironmentVariable("TOLVAR_COMPUTER_ID");
    if (!configured.isEmpty())
        return configured;
    return ComputerIdFrom(DefaultComputerIdSources());
}

QString GetDiskSerial(const QString &sysBlockDir, const QString &udevDataDir)
{
    const QDir dir(sysBlockDir);
    if (!dir.exists() || !dir.isReadable())
        throw Exception(QStringLiteral("Disk bilgisi okunamadı: ") + sysBlockDir);
    QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    names.sort();
    // Only the first real disk in name order counts. Its serial is returned even when empty, so a
    // disk without a serial does not make the loop try the next disk.
    for (const QString &name : std::as_const(names)) {
        if (!IsRealDisk(name))
            continue;
        const QString device = sysBlockDir + QLatin1Char('/') + name;
        QString serial = TrimControls(ReadSmallFile(device + QStringLiteral("/device/serial")));
        if (serial.isEmpty())
            serial = UdevSerial(udevDataDir, ReadSmallFile(device + QStringLiteral("/dev")).trimmed());
        return serial.toUpper();
    }
    return {};
}

QList<TAdapterInfo> ReadAdapters()
{
    QList<TAdapterInfo> out;
    for (const QNetworkInterface &ni : QNetworkInterface::allInterfaces()) {
        TAdapterInfo a;
        a.Index = ni.index();
        a.Name = ni.name();
        a.HardwareAddress = ni.hardwareAddress();
        a.Up = ni.flags().testFlag(QNetworkInterface::IsUp);
        // An adapter counts as loopback when either the flag or the interface type says so; both
        // the address and the IP choice skip it.
        a.Loopback = ni.flags().testFlag(QNetworkInterface::IsLoopBack) || ni.type() == QNetworkInterface::Loopback;
        for (const QNetworkAddressEntry &e : ni.addressEntries())
            if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
                a.Ipv4 << e.ip().toString();
        out << a;
    }
    return out;
}

QString MacAddressFrom(QList<TAdapterInfo> adapters)
{
    // The adapters are sorted by index and walked in that order, and the first valid address wins.
    // For example, lo at index 1 is skipped and the address of the adapter at index 2 is returned,
    // even if a later adapter also has one.
    for (const TAdapterInfo &a : ByIndex(std::move(adapters))) {
        if (a.Loopback)
            continue;
        const QString text = AdapterAddressText(a.HardwareAddress);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

QString GetMacAddress() { return MacAddressFrom(ReadAdapters()); }

QString LocalIpFrom(QList<TAdapterInfo> adapters)
{
    // Adapters that are down are skipped here. MacAddressFrom does not look at the Up flag.
    for (const TAdapterInfo &a : ByIndex(std::move(adapters)))
        if (a.Up && !a.Loopback && !a.Ipv4.isEmpty())
            return a.Ipv4.first();
    return QStringLiteral("127.0.0.1");
}

QString GetLocalIp() { return LocalIpFrom(ReadAdapters()); }

QString ReadComputerName()
{
    const QString host = QSysInfo::machineHostName();
    // section keeps the text before the first dot: "pc1.office.local" gives "pc1", and a name
    // without a dot is returned whole.
    return host.section(QLatin1Char('.'), 0, 0);
}

QString ReadUserName()
{
    // sysconf can answer -1 when there is no fixed limit; getpwuid_r's string buffer is then 16384
    // bytes.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    QByteArray buffer(size > 0 ? size : 16384, '\0');
    passwd pw{};
    passwd *found = nullptr;
    // Success needs both a zero return and a non-null result. When the user id has no entry, found
    // stays null and the USER variable is used instead.
    if (getpwuid_r(geteuid(), &pw, buffer.data(), size_t(buffer.size()), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    return qEnvironmentVariable("USER");
}

// ---- folders

QString GetDocumentsFolder() { return EnsureFolder(StandardFolder(QStandardPaths::DocumentsLocation)); }

QString GetAppDataFolder()
{
    QString base = StandardFolder(QStandardPaths::GenericDataLocation);
    // An empty or "." base falls back to the home directory, so the folder never lands relative to
    // the working directory.
    if (base.isEmpty() || base == QLatin1String("."))
        base = QDir::homePath();
    const QString folder = base + QStringLiteral("/Tolvar");
    // Permissions are set only when the folder is created here; an existing folder keeps its mode.
    if (!QFileInfo::exists(folder)) {
        EnsureFolder(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

QString GetDownloadsFolder()
{
    const QString downloads = EnsureFolder(StandardFolder(QStandardPaths::DownloadLocation));
    // EnsureFolder has already tried to create the folder. The isDir check accepts it only if that
    // worked; otherwise the documents folder is used.
    if (!downloads.isEmpty() && downloads != QLatin1String(".") && QFileInfo(downloads).isDir())
        return downloads;
    return GetDocumentsFolder();
}

// ---- web helpers

QString FindChromePath()
{
    // The names are tried in this order, and the first executable found on PATH wins.
    for (const char *name : {"google-chrome", "google-chrome-stable", "chromium", "chromium-browser"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

int GetIEMajorVersion()
{
    // Internet Explorer exists only on Windows; here it is never installed.
    return 0;
}

QString EncodeUrl(const QString &url)
{
    qsizetype pathStart = 0;
    if (const qsizetype scheme = url.indexOf(QStringLiteral("://")); scheme >= 0) {
        pathStart = scheme + 3;
        while (pathStart < url.size() && url[pathStart] != QLatin1Char('/') && url[pathStart] != QLatin1Char('?'))
            ++pathStart;
    }
    const qsizetype query = url.indexOf(QLatin1Char('?'), pathStart);
    const QString path = url.mid(pathStart, query < 0 ? -1 : query - pathStart);
    QString out = url.left(pathStart) + QString::fromLatin1(PercentEncode(path.toUtf8(), true));
    if (query >= 0)
        out += QLatin1Char('?') + QString::fromLatin1(PercentEncode(url.mid(query + 1).toUtf8(), false));
    return out;
}

// ---- message dialog and connection opener

int ShowMessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                      int /*helpContext*/)
{
    int result = mrNone;
    // result is written inside the synchronized call and read only after Synchronize has returned.
    Synchronize([&] { result = MessageSink().MessageDialog(msg, kind, buttons, defaultButton); });
    return result;
}

bool ConnectionBusy(TSQLConnection *conn, int report)
{
    // An idle connection returns false at once, so OpenConnection goes on to the retry loop.
    if (!conn->Busy())
        return false;
    LogErrorDetail(QStringLiteral("Sunucu bağlantısı başka bir çağrıyı bekliyor; açılmadı"));
    // Only report 1 shows the dialog; any other value only logs.
    if (report == 1)
        ShowMessageDialog(ConnectionBusyMessage(), mtWarning, {mbOK}, mbOK, 0);
    return true;
}

bool OpenConnectionWith(const std::function<void()> &open, const std::function<void()> &close, int report)
{
    constexpr int kAttempts = 11;
    // The connection is closed before the first attempt as well, so every Open starts from a
    // closed state.
    close();
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            open();
            return true;
        } catch (const Exception &e) {
            // Each failed attempt shows the error's own text in the plain box; a worker waits
            // until the user has closed it on the user-interface thread.
            const QString text = e.Message();
            Synchronize([&] { ShowMessage(text); });
            close();
            // Each failure costs the user's time with the box plus 500 ms, so eleven failures take
            // at least 5.5 s of pauses.
            RunBlockingStep([] { QThread::msleep(500); });
        }
    }
    if (report == 1)
        ShowMessageDialog(ConnectionFailedMessage(), mtError, {mbOK}, mbOK, 0);
    return false;
}
