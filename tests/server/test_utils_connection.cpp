// The connection opener on the real connection component: a server that is down costs eleven
// attempts but only one message, the final dialog with report 1 and none with report 0 (on the
// user-interface thread also from a worker); a server that is up opens at the first attempt
// without a box.
#include "beklesinu.h"
#include "recordingui.h"
#include "testsupport.h"
#include "utils.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>
#include <QtEndian>

#include <atomic>
#include <memory>

namespace {
// Accepts connections on its own thread and answers the opening handshake; keeps the sockets open.
class THandshakeServer : public QThread {
public:
    std::atomic<int> Accepted{0};
    std::atomic<bool> Stop{false};
    int Port = 0;

    void StartListening()
    {
        start();
        FReady.acquire();
    }
    ~THandshakeServer() override
    {
        Stop = true;
        wait();
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        Port = server.serverPort();
        FReady.release();
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        while (!Stop) {
            if (!server.waitForNewConnection(20))
                continue;
            std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
            ++Accepted;
            QByteArray in;
            while (in.size() < 4 || in.size() < 4 + qFromBigEndian<quint32>(in.constData())) {
                if (!s->waitForReadyRead(2000))
                    break;
                in += s->readAll();
            }
            const QByteArray answer = R"({"connected":{"protocol":1}})";
            char length[4];
            qToBigEndian<quint32>(quint32(answer.size()), length);
            s->write(length, 4);
            s->write(answer);
            s->waitForBytesWritten(2000);
            sockets.push_back(std::move(s));
        }
    }

private:
    QSemaphore FReady;
};

void PointAt(TSQLConnection &conn, int port)
{
    conn.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    conn.SetParam(QStringLiteral("Port"), QString::number(port));
}

// One failure, one message: the attempts' technical texts go to the log only.
void CheckOneFailureMessage(const QList<TRecordedMessage> &m, bool finalDialog)
{
    QCOMPARE(m.size(), finalDialog ? 1 : 0);
    if (finalDialog) {
        QCOMPARE(m[0].What, TRecordedMessage::Dialog);
        QCOMPARE(m[0].Kind, mtError);
        QCOMPARE(m[0].Text, QStringLiteral("Bağlantı Kurulamıyor Lütfen Tekrar Deneyin ...!"));
        QVERIFY(m[0].OnUiThread);
    }
}
}  // namespace

class TestUtilsConnection : public QObject {
    Q_OBJECT

private slots:
    void serverUpOpensAtOnce()
    {
        TRecordingUi ui;
        THandshakeServer server;
        server.StartListening();
        TSQLConnection conn;
        PointAt(conn, server.Port);
        QVERIFY(OpenConnection(&conn, 1));
        QVERIFY(conn.Connected());
        QCOMPARE(server.Accepted.load(), 1);
        QVERIFY(ui.Messages().isEmpty());
        // An open connection is closed and opened again.
        QVERIFY(OpenConnection(&conn, 0));
        QVERIFY(conn.Connected());
        QTRY_COMPARE(server.Accepted.load(), 2);
        QVERIFY(ui.Messages().isEmpty());
    }

    void serverDownOnTheUiThread()
    {
        TRecordingUi ui;
        TSQLConnection conn;
        PointAt(conn, testsupport::ClosedPort());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!OpenConnection(&conn, 0));
        QVERIFY(clock.elapsed() >= 11 * 500);   // the attempts are still made
        QVERIFY(!conn.Connected());
        CheckOneFailureMessage(ui.Messages(), false);
        QVERIFY(!OpenConnection(&conn, 1));
        CheckOneFailureMessage(ui.Messages(), true);
    }

    void serverDownFromAWorker()
    {
        TRecordingUi ui;
        const int port = testsupport::ClosedPort();
        std::atomic<int> result{-1};
        CreateAwait([port, &result] {
            TSQLConnection conn;   // created and used on the worker
            PointAt(conn, port);
            result = OpenConnection(&conn, 1) ? 1 : 0;
        })->Await(nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(result.load(), 0, 30000);
        CheckOneFailureMessage(ui.Messages(), true);
    }
};

QTEST_MAIN(TestUtilsConnection)
#include "test_utils_connection.moc"
