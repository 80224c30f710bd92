#pragma once
// The connection component to the application server: stored settings, open and close, clones.
// One TCP connection per opened component; a component and its socket are used by one thread at
// a time (the thread that opened it). Blocking calls are bounded by the connect and call time-outs.
#include <QString>
#include <QStringList>
#include <memory>

class TDBXConnection;

class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection &) = delete;
    TSQLConnection &operator=(const TSQLConnection &) = delete;

    // Stored settings: ConnectionName "DataSnapCONNECTION", DriverName "DataSnap", LoginPrompt false,
    // Params "Key=Value" lines (DriverUnit, DatasnapContext, DriverName, Port, CommunicationProtocol,
    // Filters, DSProxyPort, HostName).
    QString ConnectionName;
    QString DriverName;
    bool LoginPrompt = false;
    QStringList Params;

    QString Param(const QString &key) const;               // value of "key=..." or ""
    void SetParam(const QString &key, const QString &value);  // replaces or appends "key=value"

    // Opens the connection (handshake included). Throws EConnectionError with the socket's or the
    // server's text when it cannot; an open connection is left as it is.
    void Open();
    // Closes the socket; harmless when closed.
    void Close();
    bool Connected() const;
    // A call of this program is waiting on the connection (opening or calling): another may not
    // use it until that one has ended.
    bool Busy() const;

    // A new, closed component with the same settings and its own socket.
    std::unique_ptr<TSQLConnection> CloneConnection() const;

    // The open connection that proxies create their commands on; nullptr while closed.
    TDBXConnection *DBXConnection() const;

private:
    std::unique_ptr<TDBXConnection> FDBX;
};
