// The stand-in server's side of the protocol: one input is what a client sends on one
// connection. The first byte chooses the form of the rest:
//   bit 0 set:   the raw byte stream (length prefixes included), for the frame reader;
//   bit 0 clear: JSON payloads separated by newlines, each sent as one frame, after the opening
//                handshake when bit 1 is clear.
// The connection is served by the real ServeConnection against the demo data, as the demo server
// does, while the answers are read and dropped. Whatever a client sends, the server must answer
// or close that connection, and go on serving: a crash, a hang or a sanitizer report is a fault.
#include "database.h"
#include "datathread.h"
#include "faults.h"
#include "fuzzsupport.h"
#include "operations.h"
#include "protocolserver.h"
#include "registry.h"
#include "wireframe.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <unistd.h>

namespace {

struct Stand {
    standin::DataThread Data;
    standin::Database Db;
    standin::Registry Operations;
    standin::FaultTable Faults;
    standin::ProtocolContext Context;
    int Listener = -1;
    sockaddr_in Address{};
    int Served = 0;

    Stand()
    {
        standin::RegisterAllOperations(Operations, Db);
        Data.Run([this] { Db.Open(QString(), false); });
        Context.Operations = &Operations;
        Context.Data = &Data;
        Context.Faults = &Faults;
        Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof Address;
        if (Listener < 0 || ::bind(Listener, reinterpret_cast<sockaddr *>(&Address), sizeof Address) != 0
            || ::listen(Listener, 4) != 0 || ::getsockname(Listener, reinterpret_cast<sockaddr *>(&Address), &len) != 0)
            std::abort();
    }

    // The demo data changes with the calls (baskets, orders): start afresh now and then, so that
    // a long run does not grow it without bound.
    void Refresh()
    {
        if (++Served % 20000 != 0)
            return;
        Data.Run([this] {
            Db.Close();
            Db.Open(QString(), false);
        });
    }
};

Stand &TheStand()
{
    static Stand *stand = new Stand;
    return *stand;
}

// What the client sends, and how many answers it waits for: one per whole frame before the first
// frame the server must refuse.
struct TClientInput {
    QByteArray Bytes;
    int Answers = 0;
};

TClientInput ClientBytes(const uint8_t *data, size_t size)
{
    TClientInput in;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        in.Bytes = rest;
    } else {
        if (!(data[0] & 2))
            in.Bytes = wire::Frame(wire::ConnectMessage());
        for (const QByteArray &payload : rest.split('\n'))
            if (!payload.isEmpty())
                in.Bytes += wire::Frame(payload);
    }
    qsizetype pos = 0;
    while (pos + 4 <= in.Bytes.size()) {
        const auto *p = reinterpret_cast<const unsigned char *>(in.Bytes.constData() + pos);
        const quint64 n = (quint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        if (n == 0 || n > wire::MaxFrameSize || pos + 4 + qsizetype(n) > in.Bytes.size())
            break;
        ++in.Answers;
        pos += 4 + qsizetype(n);
    }
    return in;
}

// The client's side: one long-lived thread writes an input's bytes and reads the answers until
// the connection ends (a thread per input would make a loaded machine's scheduling part of the
// time an input takes).
class Client {
public:
    Client() : FThread([this] { Loop(); }) {}

    // Starts talking on fd: sends the bytes, reads the answers it expects (or until the server
    // closes), then ends its sending, which tells the server that no more requests come (a
    // client that ends its sending at once would get no answers: the server takes the end of
    // the stream for the end of the connection). Wait() returns once the connection has ended.
    void Start(int fd, TClientInput input)
    {
        std::lock_guard lock(FLock);
        FFd = fd;
        FInput = std::move(input);
        FDone = false;
        FWake.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(FLock);
        FWake.wait(lock, [this] { return FDone; });
    }

private:
    void Loop()
    {
        for (;;) {
            int fd;
            TClientInput in;
            {
                std::unique_lock lock(FLock);
                FWake.wait(lock, [this] { return FFd >= 0; });
                fd = std::exchange(FFd, -1);
                in = std::move(FInput);
            }
            const QByteArray &bytes = in.Bytes;
            qsizetype sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            // Answers: frames of the same form; only their lengths are looked at.
            QByteArray answers;
            char buf[65536];
            int got = 0;
            while (got < in.Answers) {
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                answers.append(buf, n);
                while (answers.size() >= 4) {
                    const auto *p = reinterpret_cast<const unsigned char *>(answers.constData());
                    const qsizetype len = qsizetype((quint64(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]);
                    if (answers.size() < 4 + len)
                        break;
                    answers.remove(0, 4 + len);
                    ++got;
                }
            }
            ::shutdown(fd, SHUT_WR);
            while (::recv(fd, buf, sizeof buf, 0) > 0) {
            }
            std::lock_guard lock(FLock);
            FDone = true;
            FWake.notify_all();
        }
    }

    std::mutex FLock;
    std::condition_variable FWake;
    int FFd = -1;
    TClientInput FInput;
    bool FDone = true;
    std::thread FThread;
};

// Connects within half a second (a lost attempt would otherwise wait for the kernel's retry).
bool Connect(int fd, const sockaddr_in &address)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    int rc = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 500) == 1) {
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
            rc = err == 0 ? 0 : -1;
            errno = err;
        } else {
            errno = ETIMEDOUT;
        }
    }
    ::fcntl(fd, F_SETFL, flags);
    return rc == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzInitGui();  // the pictures and documents are drawn with Qt
    TheStand();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    Stand &stand = TheStand();
    stand.Refresh();
    TClientInput input = ClientBytes(data, size);

    // Both ends close with a reset, so that a long run does not use up the loopback ports with
    // connections waiting out their close.
    const linger reset{1, 0};
    int client = -1;
    for (int attempt = 0; client < 0; ++attempt) {
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client >= 0 && ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0
            && Connect(client, stand.Address))
            break;
        // The machine may be short of loopback ports for a moment (other programs' connections),
        // or a connection attempt may be lost: another port is tried.
        const int err = errno;
        if (client >= 0)
            ::close(client);
        client = -1;
        if (attempt == 50) {
            std::fprintf(stderr, "fuzz_standin: cannot connect: %s\n", std::strerror(err));
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const int served = ::accept4(stand.Listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (served < 0 || ::setsockopt(served, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) != 0)
        std::abort();
    static Client *talker = new Client;
    talker->Start(client, std::move(input));
    standin::ServeConnection(served, stand.Context);
    // The server is done with the connection: its socket must be closed (nothing else opens
    // files meanwhile, so the number cannot have been taken again).
    if (::fcntl(served, F_GETFD) != -1 || errno != EBADF)
        __builtin_trap();
    // The client ends here even when the close has not reached it yet.
    ::shutdown(client, SHUT_RDWR);
    talker->Wait();
    ::close(client);
    return 0;
}
