#pragma once
// A tiny HTTP responder on loopback for tests: answers every GET with the configured status and
// body, with or without a Content-Length, optionally holding back the rest of the body after a
// first part until Release() is called, or announcing more bytes than it sends.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

class THttpResponder : public QObject {
public:
    struct TRequest {
        QByteArray Method;
        QByteArray Path;
        QHash<QByteArray, QByteArray> Headers;  // names in lower case
    };

    int Status = 200;
    QByteArray Reason = "OK";
    QByteArray Body;
    bool SendLength = true;       // Content-Length header
    qint64 AnnouncedExtra = 0;    // announce this many bytes more than are sent, then close
    qint64 HoldAfter = -1;        // send this many body bytes, then wait for Release()
    QByteArray ExtraHeaders;      // more header lines, each ending in "\r\n"

    THttpResponder()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection())
                Accept(s);
        });
    }

    quint16 Port() const { return FServer.serverPort(); }
    QString Url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(Port()).arg(path);
    }
    const QList<TRequest> &Requests() const { return FRequests; }

    // Sends what was held back and closes the connection (at once, when nothing is held yet).
    void Release()
    {
        FReleased = true;
        if (FHeld) {
            FHeld->write(Body.mid(FTrickled ? HoldAfter : HoldAfter - 1));
            FTrickled = true;
            Finish(FHeld);
            FHeld = nullptr;
        }
    }

private:
    void Accept(QTcpSocket *s)
    {
        auto buffer = std::make_shared<QByteArray>();
        connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
            buffer->append(s->readAll());
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0 || s->property("answered").toBool())
                return;
            s->setProperty("answered", true);
            Answer(s, buffer->left(end));
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

    void Answer(QTcpSocket *s, const QByteArray &head)
    {
        TRequest r;
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.Method = first.value(0);
        r.Path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        FRequests.append(r);

        QByteArray out = "HTTP/1.1 " + QByteArray::number(Status) + ' ' + Reason + "\r\n";
        out += "Content-Type: application/octet-stream\r\nConnection: close\r\n" + ExtraHeaders;
        if (SendLength)
            out += "Content-Length: " + QByteArray::number(Body.size() + AnnouncedExtra) + "\r\n";
        out += "\r\n";
        if (HoldAfter >= 0 && !FReleased) {
            // The last byte before the pause comes a little later, so that a client that reports
            // progress at most every so often reports the count at the pause.
            out += Body.left(HoldAfter - 1);
            s->write(out);
            FHeld = s;
            QTimer::singleShot(250, s, [this, s, last = Body.mid(HoldAfter - 1, 1)] {
                if (!FTrickled)
                    s->write(last);
                FTrickled = true;
            });
            return;
        }
        out += Body;
        s->write(out);
        Finish(s);
    }

    void Finish(QTcpSocket *s)
    {
        s->flush();
        s->disconnectFromHost();
    }

    QTcpServer FServer;
    QList<TRequest> FRequests;
    QPointer<QTcpSocket> FHeld;
    bool FReleased = false;
    bool FTrickled = false;
};
