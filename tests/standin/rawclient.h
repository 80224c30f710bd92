#pragma once
// A bare protocol client for the stand-in's tests: frames over a blocking socket, nothing else,
// so a test can also send what no real client would.
#include "errors.h"
#include "wireframe.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <optional>

class RawClient {
public:
    bool Connect(quint16 port)
    {
        Socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return Socket.waitForConnected(10000);
    }

    // Connects and performs the opening handshake.
    bool Open(quint16 port)
    {
        if (!Connect(port))
            return false;
        const auto answer = Ask(QByteArrayLiteral(R"({"connect":{"context":"datasnap/","class":"TServerMethods1","protocol":1}})"));
        return answer && *answer == QByteArrayLiteral(R"({"connected":{"protocol":1}})");
    }

    bool SendRaw(const QByteArray &bytes)
    {
        Socket.write(bytes);
        while (Socket.bytesToWrite() > 0)
            if (!Socket.waitForBytesWritten(10000))
                return false;
        return true;
    }

    bool Send(const QByteArray &payload) { return SendRaw(wire::Frame(payload)); }

    // The next whole answer; nullopt when the connection closed or nothing came in time.
    std::optional<QByteArray> Read(int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        QByteArray payload;
        for (;;) {
            if (Reader.Next(payload))
                return payload;
            if (Socket.bytesAvailable() == 0) {
                const int left = int(timeoutMs - t.elapsed());
                if (left <= 0 || !Socket.waitForReadyRead(left)) {
                    if (Socket.bytesAvailable() == 0)
                        return std::nullopt;
                }
            }
            const QByteArray chunk = Socket.readAll();
            Reader.Feed(chunk.constData(), chunk.size());
        }
    }

    std::optional<QByteArray> Ask(const QByteArray &payload, int timeoutMs = 20000)
    {
        if (!Send(payload))
            return std::nullopt;
        return Read(timeoutMs);
    }

    static QByteArray ExecutePayload(const QString &command, const QJsonArray &inputs)
    {
        return QJsonDocument(QJsonObject{{QStringLiteral("execute"), QJsonObject{{command, inputs}}}}).toJson(QJsonDocument::Compact);
    }

    // Calls TServerMethods1.<operation> and returns the answer object ({"result":...} or
    // {"error":...}); an empty object when no answer came.
    QJsonObject Call(const QString &operation, const QJsonArray &inputs = {}, QByteArray *raw = nullptr)
    {
        const auto answer = Ask(ExecutePayload(QStringLiteral("TServerMethods1.") + operation, inputs));
        if (raw)
            *raw = answer.value_or(QByteArray());
        return answer ? QJsonDocument::fromJson(*answer).object() : QJsonObject();
    }

    // True when the server closes the connection within the time (all data read meanwhile).
    bool WaitClosed(int timeoutMs = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (Socket.state() == QAbstractSocket::UnconnectedState)
                return true;
            Socket.waitForReadyRead(50);
            const QByteArray chunk = Socket.readAll();
            try {
                Reader.Feed(chunk.constData(), chunk.size());
            } catch (const Exception &) {
            }
            if (Socket.state() == QAbstractSocket::UnconnectedState)
                return true;
        }
        return false;
    }

    QTcpSocket Socket;
    wire::FrameReader Reader;
};
