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
#include <sys/socket.h>
#include <thread>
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

QByteArray ClientBytes(const uint8_t *data, size_t size)
{
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        return rest;
    QByteArray out;
    if (!(data[0] & 2))
        out = wire::Frame(wire::ConnectMessage());
    for (const QByteArray &payload : rest.split('\n'))
        if (!payload.isEmpty())
            out += wire::Frame(payload);
    return out;
}

void Drain(int fd)
{
    char buf[65536];
    while (::recv(fd, buf, sizeof buf, 0) > 0) {
    }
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
    const QByteArray bytes = ClientBytes(data, size);

    // Both ends close with a reset, so that a long run does not use up the loopback ports with
    // connections waiting out their close.
    const linger reset{1, 0};
    int client = -1;
    for (int attempt = 0; client < 0; ++attempt) {
        client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client >= 0 && ::setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0
            && ::connect(client, reinterpret_cast<sockaddr *>(&stand.Address), sizeof stand.Address) == 0)
            break;
        // The machine may be short of loopback ports for a moment (other programs' connections).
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
    std::thread reader([client, bytes] {
        std::thread drain(Drain, client);
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(client, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        ::shutdown(client, SHUT_WR);
        drain.join();
    });
    standin::ServeConnection(served, stand.Context);
    // The server is done with the connection: its socket must be closed (nothing else opens
    // files meanwhile, so the number cannot have been taken again).
    if (::fcntl(served, F_GETFD) != -1 || errno != EBADF)
        __builtin_trap();
    // The reader ends here even when the close has not reached it yet.
    ::shutdown(client, SHUT_RDWR);
    reader.join();
    ::close(client);
    return 0;
}
