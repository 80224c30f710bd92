/*
 * Keeps the server connection's settings as "Key=Value" lines in Params, and leaves the socket to
 * the owned TDBXConnection. Param and SetParam look keys up case-insensitively through FindParam.
 * Open reads HostName and Port from those lines and checks them before FDBX opens. Connected, Busy
 * and DBXConnection all report FDBX's state. The default host and port come from ServerHost and
 * ServerPort once, when the component is constructed.
 */
#include "sqlconnection.h"

#include "dbxconnection.h"
#include "errors.h"
#include "tolvarconfig.h"

TSQLConnection::TSQLConnection()
    : ConnectionName(QStringLiteral("DataSnapCONNECTION")),
      DriverName(QStringLiteral("DataSnap")),
      Params({QStringLiteral("DriverUnit=Data.DBXDataSnap"),
              QStringLiteral("DatasnapContext=datasnap/"),
              QStringLiteral("DriverName=DataSnap"),
              QStringLiteral("Port=%1").arg(ServerPort()),
              QStringLiteral("CommunicationProtocol=tcp/ip"),
              QStringLiteral("Filters={}"),
              QStringLiteral("DSProxyPort=8090"),
              QStringLiteral("HostName=") + ServerHost()}),
      FDBX(std::make_unique<TDBXConnection>())
{
}

TSQLConnection::~TSQLConnection() = default;

static qsizetype FindParam(const QStringList &params, const QString &key)
{
    for (qsizetype i = 0; i < params.size(); ++i) {
        const QString &line = params[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the text before the first '=' is compared, so key "Port" finds "port=8080", and a
        // line without '=' never matches.
        if (eq >= 0 && QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TSQLConnection::Param(const QString &key) const
{
    const qsizetype i = FindParam(Params, key);
    // The value is everything after the first '=', so "A=b=c" yields "b=c".
    return i < 0 ? QString() : Params[i].mid(Params[i].indexOf(QLatin1Char('=')) + 1);
}

void TSQLConnection::SetParam(const QString &key, const QString &value)
{
    const qsizetype i = FindParam(Params, key);
    const QString line = key + QLatin1Char('=') + value;
    // A replaced line takes the key's spelling as passed, not the old line's case.
    if (i < 0)
        Params.append(line);
    else
        Params[i] = line;
}

void TSQLConnection::Open()
{
    // An open connection returns here before Params is read, so edits take effect only after Close
    // and Open.
    if (Connected())
        return;
    const QString host = Param(QStringLiteral("HostName")).trimmed();
    bool ok = false;
    const int port = Param(QStringLiteral("Port")).trimmed().toInt(&ok);
    if (host.isEmpty())
        throw EConnectionError(QStringLiteral("Sunucu adresi belirtilmemiş"));
    // For example, " 9090 " trims to 9090 and passes, while "0", "70000" or "abc" throw.
    if (!ok || port <= 0 || port > 65535)
        throw EConnectionError(QStringLiteral("Sunucunun bağlantı noktası geçersiz: \"%1\"").arg(Param(QStringLiteral("Port"))));
    FDBX->Open(host, port);
}

void TSQLConnection::Close()
{
    FDBX->Close();
}

bool TSQLConnection::Connected() const
{
    return FDBX->IsOpen();
}

std::unique_ptr<TSQLConnection> TSQLConnection::CloneConnection() const
{
    // FDBX is not copied: the constructor gives the clone its own closed TDBXConnection.
    auto clone = std::make_unique<TSQLConnection>();
    clone->ConnectionName = ConnectionName;
    clone->DriverName = DriverName;
    clone->LoginPrompt = LoginPrompt;
    clone->Params = Params;
    return clone;
}

bool TSQLConnection::Busy() const
{
    return FDBX && FDBX->Busy();
}

TDBXConnection *TSQLConnection::DBXConnection() const
{
    return Connected() ? FDBX.get() : nullptr;
}
