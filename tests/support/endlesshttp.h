#pragma once
// An HTTP server on loopback, on a thread of its own, that answers the first request with a
// chunked picture body that never ends, as fast as the client takes it or at a set rate. It counts
// what it got out, and notices when the client has gone. Running on its own thread, it goes on
// sending while the test's thread is busy, as a real server does. Header only.
#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

class TEndlessHttp {
public:
    // bytesPerSecond: 0 as fast as the client reads.
    explicit TEndlessHttp(qint64 bytesPerSecond = 0) : FRate(bytesPerSecond)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(FListen, 4);
        socklen_t n = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&a), &n);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { Run(); });
    }
    ~TEndlessHttp()
    {
        FStop = true;
        FThread.join();
        ::close(FListen);
    }

    QString Url(const QString &path = QStringLiteral("/resim.png")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FPort); }
    // Body bytes (with their chunk framing) handed to the connection so far.
    qint64 Written() const { return FWritten; }
    // The client closed or reset the connection.
    bool Gone() const { return FGone; }

private:
    // Waits for the socket to be ready for ev; false once the server stops.
    bool Wait(int fd, short ev)
    {
        pollfd p{fd, ev, 0};
        while (!FStop) {
            if (::poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void Run()
    {
        if (!Wait(FListen, POLLIN))
            return;
        const int s = ::accept(FListen, nullptr, nullptr);
        QByteArray request;
        char buf[4096];
        while (!request.contains("\r\n\r\n") && Wait(s, POLLIN)) {
            const ssize_t got = ::recv(s, buf, sizeof buf, 0);
            if (got <= 0)
                break;
            request.append(buf, got);
        }
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nTransfer-Encoding: chunked\r\n"
                                "Connection: close\r\n\r\n";
        const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, 'x') + "\r\n";
        QByteArray out = head;
        qsizetype sent = 0;
        const auto start = std::chrono::steady_clock::now();
        while (Wait(s, POLLOUT)) {
            if (sent == out.size()) {
                out = chunk;
                sent = 0;
            }
            if (FRate > 0) {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (FWritten > seconds * FRate) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    continue;
                }
            }
            const ssize_t n = ::send(s, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0) {
                FGone = true;
                break;
            }
            sent += n;
            FWritten += n;
            // A client that closed shows as readable with nothing to read.
            pollfd p{s, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0 && ::recv(s, buf, sizeof buf, MSG_DONTWAIT) == 0) {
                FGone = true;
                break;
            }
        }
        ::close(s);
    }

    int FListen = -1;
    quint16 FPort = 0;
    qint64 FRate;
    std::atomic<qint64> FWritten{0};
    std::atomic<bool> FGone{false};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

}  // namespace testsupport
