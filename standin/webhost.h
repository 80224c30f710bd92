#pragma once
// The distributor's web host and the maker's download host in one small HTTP server: the site
// root "/", the picture page "resimgoster.ashx?id=N", the request form "formmailgonder.aspx" and
// the set-up program "/exe/TolvarSetup.exe". Event driven on the thread that owns it; every
// answer closes its connection.
#include <QByteArray>
#include <QObject>
#include <QTcpServer>

namespace standin {

class DataThread;
class Database;
class FaultTable;

class WebHost : public QObject {
    Q_OBJECT
public:
    // faults: the pages' faults ("web:" and the path), or none.
    WebHost(DataThread &data, Database &db, FaultTable *faults = nullptr, QObject *parent = nullptr);
    bool Listen(quint16 port, QString &error);
    quint16 Port() const { return FServer.serverPort(); }
    void Close();

    struct Response {
        int Status = 200;
        QByteArray ContentType;
        QByteArray Body;
        bool Endless = false;   // the body never ends: more lines follow it for ever
    };
    // The answer to one request (method and request target as they arrived).
    Response Serve(const QByteArray &method, const QByteArray &target);

private:
    void Accept();
    // The page at path (lower case) of url.
    Response PageAt(const QString &path, const QUrl &url);
    Response Picture(const QString &id);
    static Response Page(int status, const QString &title, const QString &bodyHtml);

    DataThread &FData;
    Database &FDb;
    FaultTable *FFaults;
    QTcpServer FServer;
};

}  // namespace standin
