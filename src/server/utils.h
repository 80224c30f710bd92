#pragma once
// Small operations every window uses: what the client knows about the machine it runs on (the
// computer identifier the server recognises a registered computer by, names, address, folders),
// the message dialog and the connection opener with retries. The data-set helpers (Round2,
// SetFloatDisplayFormats, HasRecords, AnyLineSelected) come with dsutils.h.
#include "dsutils.h"
#include "sqlconnection.h"
#include "uiservices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Removes leading and trailing characters with code points 0 to 32.
QString TrimControls(const QString &s);

// ---- computer identity

// The computer identifier: TOLVAR_COMPUTER_ID when set, else ComputerIdFrom the real sources.
// Never raises; empty when neither a disk serial nor an adapter address can be found.
QString GetComputerId();

// Where the identifier comes from; each source may raise, which counts as "nothing found".
struct TComputerIdSources {
    std::function<QString()> DiskSerial;   // default: GetDiskSerial()
    std::function<QString()> MacAddress;   // default: GetMacAddress()
};
TComputerIdSources DefaultComputerIdSources();
// The disk serial trimmed; when that is empty or fails, the adapter address trimmed; then every
// blank removed.
QString ComputerIdFrom(const TComputerIdSources &sources);

// The serial of the first real disk (by device name, skipping loop, ram, zram, dm-, md, sr and nbd
// devices) in upper case: its device/serial, else ID_SERIAL_SHORT of the udev database; empty when
// there is no real disk or it reports no serial. Raises Exception when the block device list
// cannot be read. The folders are parameters so that tests can give a tree of their own.
QString GetDiskSerial(const QString &sysBlockDir = QStringLiteral("/sys/block"),
                      const QString &udevDataDir = QStringLiteral("/run/udev/data"));

// A network adapter, as far as the identity needs it.
struct TAdapterInfo {
    int Index = 0;              // interface index
    QString Name;
    QString HardwareAddress;    // "aa:bb:cc:dd:ee:ff" or "AA-BB-..." or empty
    bool Up = false;
    bool Loopback = false;
    QStringList Ipv4;           // dotted IPv4 addresses in the adapter's order
};
QList<TAdapterInfo> ReadAdapters();
// The first adapter by index that is not loopback and has a six-byte address other than all
// zeros, as "AA-BB-CC-DD-EE-FF"; empty when there is none.
QString MacAddressFrom(QList<TAdapterInfo> adapters);
QString GetMacAddress();
// The first IPv4 address of an adapter (by index) that is up and not loopback, else "127.0.0.1".
QString LocalIpFrom(QList<TAdapterInfo> adapters);
QString GetLocalIp();

QString ReadComputerName();   // the short host name, or empty
QString ReadUserName();       // the login name of the user running the program, or empty

// ---- folders (created with their parents when missing; no trailing separator)

QString GetDocumentsFolder();   // the user's documents folder, or empty when unknown
QString GetAppDataFolder();     // the user's application-data folder + "/Tolvar" (mode 0700 when created)
QString GetDownloadsFolder();   // the user's downloads folder; the documents folder when it has none

// ---- web helpers

// A Chromium-family browser found on the PATH (google-chrome, google-chrome-stable, chromium,
// chromium-browser), or empty.
QString FindChromePath();
// The major version of Internet Explorer; there is no such browser on this system, so always 0
// (the "not installed" answer).
int GetIEMajorVersion();
// Percent-encodes a whole URL: protocol and host stay, the path and the query are encoded
// (non-ASCII as UTF-8 bytes, blanks, controls, " * < > # % { } | \ ^ [ ] ` and in the path also
// +); a % already followed by two hex digits stays.
QString EncodeUrl(const QString &url);

// ---- message dialog and connection opener

// The opener's loop on any connection-like object (open raises Exception when it cannot).
bool OpenConnectionWith(const std::function<void()> &open, const std::function<void()> &close, int report);

// The message dialog with Turkish title and buttons; returns the modal result (mrYes, mrNo, mrOk,
// ...). Enter answers defaultButton. The last argument is not used (callers pass 0). May be called
// from a worker: the dialog is then shown on the user-interface thread and the worker waits.
int ShowMessageDialog(const QString &msg, TMsgDlgType kind, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                      int helpContext = 0);

// The text every window shows when the server cannot be reached: ConnectionFailedMessage()
// (uiservices.h).

// Closes the connection and opens it again, up to 11 attempts. After each failed attempt the
// error's own text is shown in the program's plain box (the user closes it), the connection is
// closed and the opener waits 500 ms. After the eleventh failure the result is false, and with
// report 1 the error dialog ConnectionFailedMessage() follows. Errors that are not Exception
// objects leave the function. On a worker the boxes are shown on the user-interface thread and
// the worker waits for each.
// A connection that waits for another call of this program (further down the same thread) is
// left as it is: trying again cannot help while that call waits, and the server is not
// unreachable. With report 1 the user reads ConnectionBusyMessage(); the result is false.
bool ConnectionBusy(TSQLConnection *conn, int report);
inline bool OpenConnection(TSQLConnection *conn, int report)
{
    if (ConnectionBusy(conn, report))
        return false;
    return OpenConnectionWith([conn] { conn->Open(); }, [conn] { conn->Close(); }, report);
}
