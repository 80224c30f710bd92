#pragma once
// A scripted application server on loopback for the connection and proxy tests: every request is
// logged and answered by the test's handler, which may also answer late, send raw bytes, drop
// the connection or never answer. Each connection is served on its own thread with plain POSIX
// sockets, so the client under test may block the test's own thread.
#include "errors.h"
#include "jsontext.h"
#include "wireframe.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testwire {

struct Reply {
    QByteArray Bytes;     // sent as they are (use Answer() for a framed payload)
    int DelayMs = 0;      // wait before sending
    bool Close = false;   // close the connection after sending
    bool Hang = false;    // after sending, keep the connection open and send nothing more
    int PieceBytes = 0;   // send in pieces of this size (0: at once) ...
    int PieceDelayMs = 0; // ... with this pause before each piece after the first

    static Reply Answer(const QByteArray &payload, int delayMs = 0) { return {wire::Frame(payload), delayMs}; }
    static Reply Error(const QString &message) { return Answer(wire::ErrorMessage(message)); }
    static Reply Drop() { return {{}, 0, true}; }
    static Reply Silence() { return {{}, 0, false, true}; }
};

// {"result":[ ... ]} with the values that write adds.
inline QByteArray Result(const std::function<void(JsonWriter &)> &write)
{
    JsonWriter w;
    w.BeginObject().Key("result").BeginArray();
    write(w);
    w.EndArray().EndObject();
    return w.Take();
}

class Server {
public:
    using Handler = std::function<Reply(const wire::Request &)>;

    explicit Server(Handler handler) : FHandler(std::move(handler))
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(FListen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(FListen, 16) != 0)
            qFatal("test server: cannot listen");
        socklen_t len = sizeof addr;
        ::getsockname(FListen, reinterpret_cast<sockaddr *>(&addr), &len);
        FPort = ntohs(addr.sin_port);
        FAcceptThread = std::thread([this] { AcceptLoop(); });
    }

    ~Server()
    {
        FStop = true;
        FAcceptThread.join();
        for (std::thread &t : FThreads)
            t.join();
        ::close(FListen);
    }

    int Port() const { return FPort; }

    // Every request received so far (handshakes included), in order.
    QList<wire::Request> Requests() const
    {
        std::lock_guard lock(FMutex);
        return FRequests;
    }
    // The execute requests only.
    QList<wire::Request> Calls() const
    {
        QList<wire::Request> out;
        for (const wire::Request &r : Requests())
            if (r.kind == wire::Request::Execute)
                out.append(r);
        return out;
    }
    int Connections() const { return FConnections; }
    // Connections that the server has seen closed by the client.
    int ClosedByClient() const { return FClosedByClient; }

private:
    bool WaitReadable(int fd)
    {
        while (!FStop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }

    void AcceptLoop()
    {
        while (WaitReadable(FListen)) {
            const int fd = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            ++FConnections;
            FThreads.emplace_back([this, fd] { Serve(fd); });
        }
    }

    void Serve(int fd)
    {
        wire::FrameReader frames;
        char buf[65536];
        bool open = true;
        while (open && WaitReadable(fd)) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                if (n == 0)
                    ++FClosedByClient;
                break;
            }
            try {
                frames.Feed(buf, n);
                QByteArray payload;
                while (open && frames.Next(payload))
                    open = Handle(fd, payload);
            } catch (const Exception &) {
                break;  // a malformed frame or request ends this connection
            }
        }
        ::close(fd);
    }

    bool Handle(int fd, const QByteArray &payload)
    {
        const wire::Request req = wire::ParseRequest(payload);
        {
            std::lock_guard lock(FMutex);
            FRequests.append(req);
        }
        Reply reply = FHandler(req);
        if (reply.DelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.DelayMs));
        const qsizetype piece = reply.PieceBytes > 0 ? reply.PieceBytes : reply.Bytes.size();
        for (qsizetype sent = 0; sent < reply.Bytes.size();) {
            if (sent > 0 && reply.PieceDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(reply.PieceDelayMs));
            const qsizetype end = std::min(reply.Bytes.size(), sent + piece);
            while (sent < end) {
                const ssize_t n = ::send(fd, reply.Bytes.constData() + sent, size_t(end - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                sent += n;
            }
        }
        if (reply.Hang) {
            // Keep the connection open, answering nothing, until the client goes away.
            while (!FStop) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 20) > 0) {
                    char c;
                    if (::recv(fd, &c, 1, MSG_PEEK) <= 0) {
                        ++FClosedByClient;
                        return false;
                    }
                }
            }
            return false;
        }
        return !reply.Close;
    }

    Handler FHandler;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FConnections{0};
    std::atomic<int> FClosedByClient{0};
    std::thread FAcceptThread;
    std::vector<std::thread> FThreads;  // touched by the accept thread only until it is joined
    mutable std::mutex FMutex;
    QList<wire::Request> FRequests;
};

// Answers the handshake and passes execute requests to the handler.
inline Server::Handler Calls(std::function<Reply(const wire::Request &)> onCall)
{
    return [onCall = std::move(onCall)](const wire::Request &r) {
        return r.kind == wire::Request::Connect ? Reply::Answer(wire::ConnectedMessage()) : onCall(r);
    };
}

}  // namespace testwire
