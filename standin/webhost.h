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

class WebHost : public QObject {
    Q_OBJECT
public:
    WebHost(DataThread &data, Database &db, QObject *parent = nullptr);
    bool Listen(quint16 port, QString &error);
    quint16 Port() const { return FServer.serverPort(); }
    void Close();

    struct Response {
        int Status = 200;
        QByteArray ContentType;
        QByteArray Body;
    };
    // The answer to one request (method and request target as they arrived).
    Response Serve(const QByteArray &method, const QByteArray &target);

private:
    void Accept();
    Response Picture(const QString &id);
    static Response Page(int status, const QString &title, const QString &bodyHtml);

    DataThread &FData;
    Database &FDb;
    QTcpServer FServer;
};

}  // namespace standin
