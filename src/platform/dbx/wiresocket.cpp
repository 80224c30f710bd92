#include "wiresocket.h"

#include "errors.h"
#include "wireframe.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <system_error>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace wire {

namespace {

// Why a socket operation failed, in plain words for the user.
QString ErrnoText(int err)
{
    switch (err) {
    case ECONNREFUSED: return QStringLiteral("bağlantı reddedildi");
    case ETIMEDOUT: return QStringLiteral("sunucu yanıt vermedi");
    case EHOSTUNREACH:
    case EHOSTDOWN: return QStringLiteral("sunucuya ulaşılamıyor");
    case ENETUNREACH: return QStringLiteral("ağa ulaşılamıyor");
    case ENETDOWN: return QStringLiteral("ağ bağlantısı yok");
    case ECONNRESET: return QStringLiteral("bağlantı sunucu tarafından kesildi");
    case ECONNABORTED:
    case EPIPE: return QStringLiteral("bağlantı kesildi");
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT: return QStringLiteral("sunucunun adresi kullanılamıyor");
    case EACCES:
    case EPERM: return QStringLiteral("bağlantıya izin verilmedi");
    case EMFILE:
    case ENFILE: return QStringLiteral("açık bağlantı sayısı sınırda");
    case ENOMEM:
    case ENOBUFS: return QStringLiteral("bellek yetersiz");
    default: return QStringLiteral("sistem hatası %1").arg(err);
    }
}

// Why the server's name could not be resolved, in plain words.
QString LookupErrorText(int rc)
{
    switch (rc) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
        return QStringLiteral("sunucunun adı bulunamadı");
    case EAI_AGAIN: return QStringLiteral("sunucunun adı şu an çözülemiyor");
    case EAI_MEMORY: return QStringLiteral("bellek yetersiz");
    default: return QStringLiteral("sunucunun adı çözülemedi");
    }
}

struct Address {
    sockaddr_storage Storage;
    socklen_t Length;
    int Family;
};

std::vector<Address> CopyAddresses(const addrinfo *list)
{
    std::vector<Address> out;
    for (const addrinfo *ai = list; ai; ai = ai->ai_next) {
        if (ai->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        Address a{};
        std::memcpy(&a.Storage, ai->ai_addr, ai->ai_addrlen);
        a.Length = ai->ai_addrlen;
        a.Family = ai->ai_family;
        out.push_back(a);
    }
    return out;
}

// Name lookup bounded by the deadline: numeric addresses are resolved at once; a host name is
// looked up on a helper thread, which is left to finish on its own when the deadline passes.
std::vector<Address> Resolve(const QString &host, int port, const Deadline &deadline)
{
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo *res = nullptr;
    if (getaddrinfo(name.constData(), service.constData(), &hints, &res) == 0) {
        std::vector<Address> out = CopyAddresses(res);
        freeaddrinfo(res);
        return out;
    }

    struct Lookup {
        std::mutex Mutex;
        std::condition_variable Done;
        bool Finished = false;
        int Result = 0;
        std::vector<Address> Addresses;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, name, service] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
        addrinfo *res = nullptr;
        const int rc = getaddrinfo(name.constData(), service.constData(), &hints, &res);
        std::vector<Address> found = rc == 0 ? CopyAddresses(res) : std::vector<Address>{};
        if (res)
            freeaddrinfo(res);
        std::lock_guard lock(lookup->Mutex);
        lookup->Result = rc;
        lookup->Addresses = std::move(found);
        lookup->Finished = true;
        lookup->Done.notify_all();
    }).detach();

    std::unique_lock lock(lookup->Mutex);
    if (!lookup->Done.wait_until(lock, deadline.At, [&] { return lookup->Finished; }))
        throw EConnectionError(deadline.TimeoutMessage);
    if (lookup->Result != 0)
        throw EConnectionError(QStringLiteral("Sunucuya bağlanılamadı: ") + LookupErrorText(lookup->Result));
    return lookup->Addresses;
}

int RemainingMs(const Deadline &deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.At - Clock::now()).count();
    if (left <= 0)
        return 0;
    return left > 1000000 ? 1000000 : int(left);
}

}  // namespace

WireSocket::~WireSocket()
{
    Close();
}

void WireSocket::Close()
{
    if (FFd >= 0) {
        ::close(FFd);
        FFd = -1;
    }
}

void WireSocket::Adopt(int fd)
{
    Close();
    if (fd < 0)
        throw EConnectionError(QStringLiteral("Sunucu bağlantısı açık değil"));
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        const int err = errno;
        ::close(fd);
        throw EConnectionError(QStringLiteral("Sunucu bağlantısı kurulamadı: %1").arg(ErrnoText(err)));
    }
    FFd = fd;
}

void WireSocket::Wait(short events, const Deadline &deadline)
{
    for (;;) {
        const int ms = RemainingMs(deadline);
        if (ms == 0)
            throw EConnectionError(deadline.TimeoutMessage);
        pollfd p{FFd, events, 0};
        const int rc = ::poll(&p, 1, ms);
        if (rc > 0)
            return;  // ready, or an error/hang-up that the next read or write reports
        if (rc < 0 && errno != EINTR)
            throw EConnectionError(QStringLiteral("Sunucu bağlantısında hata: %1").arg(ErrnoText(errno)));
    }
}

void WireSocket::Connect(const QString &host, int port, const Deadline &deadline)
{
    Close();
    const std::vector<Address> addresses = Resolve(host, port, deadline);
    if (addresses.empty())
        throw EConnectionError(QStringLiteral("Sunucuya bağlanılamadı: sunucunun adresi bulunamadı"));
    QString lastError;
    for (const Address &a : addresses) {
        FFd = ::socket(a.Family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (FFd < 0) {
            lastError = ErrnoText(errno);
            continue;
        }
        int rc = ::connect(FFd, reinterpret_cast<const sockaddr *>(&a.Storage), a.Length);
        if (rc < 0 && errno == EINPROGRESS) {
            try {
                Wait(POLLOUT, deadline);
            } catch (...) {
                Close();
                throw;
            }
            int err = 0;
            socklen_t len = sizeof err;
            ::getsockopt(FFd, SOL_SOCKET, SO_ERROR, &err, &len);
            rc = err == 0 ? 0 : -1;
            errno = err;
        }
        if (rc == 0) {
            const int one = 1;
            ::setsockopt(FFd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return;
        }
        lastError = ErrnoText(errno);
        Close();
    }
    throw EConnectionError(QStringLiteral("Sunucuya bağlanılamadı: %1").arg(lastError));
}

void WireSocket::SendAll(const QByteArray &bytes, const Deadline &deadline)
{
    if (FFd < 0)
        throw EConnectionError(QStringLiteral("Sunucu bağlantısı açık değil"));
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(FFd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Wait(POLLOUT, deadline);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            throw EConnectionError(QStringLiteral("Sunucuya gönderilemedi: %1").arg(ErrnoText(errno)));
        }
    }
}

qsizetype WireSocket::ReadSome(char *data, qsizetype size, const Deadline &deadline, bool midFrame,
                               const std::function<void()> &idle)
{
    for (;;) {
        const ssize_t n = ::recv(FFd, data, size_t(size), 0);
        if (n > 0)
            return n;
        if (n == 0)
            throw EConnectionError(midFrame ? QStringLiteral("Sunucu bağlantısı yanıtın ortasında kesildi")
                                            : QStringLiteral("Sunucu bağlantıyı kapattı"));
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (idle)
                idle();
            Wait(POLLIN, deadline);
        } else if (errno != EINTR) {
            throw EConnectionError(QStringLiteral("Sunucudan okunamadı: %1").arg(ErrnoText(errno)));
        }
    }
}

Payload WireSocket::StartFrame(const Deadline &deadline)
{
    if (FFd < 0)
        throw EConnectionError(QStringLiteral("Sunucu bağlantısı açık değil"));
    char prefix[4];
    qsizetype got = 0;
    while (got < 4)
        got += ReadSome(prefix + got, 4 - got, deadline, got > 0);
    return Payload(FrameLength(prefix));
}

Payload WireSocket::ReadFrame(const Deadline &deadline)
{
    Payload payload = StartFrame(deadline);
    qsizetype got = 0;
    while (got < payload.Size())
        got += ReadSome(payload.Data() + got, payload.Size() - got, deadline, true);
    return payload;
}

void WireSocket::ReadFrameWhile(const Deadline &deadline,
                                const std::function<void(Payload &, qsizetype, const ArrivalWait &)> &read)
{
    Payload payload = StartFrame(deadline);
    const qsizetype size = payload.Size();
    // What is already there, without waiting, up to one piece: a small answer is then read
    // whole; a large one is decoded from its first piece on while a helper thread receives the
    // rest. The receiver publishes the count of bytes in the payload (-1 once it has failed);
    // the reader reads no further than that count. Pieces of 64 KB let the reader start soon
    // and see new bytes often.
    constexpr qsizetype piece = 64 * 1024;
    qsizetype got = 0;
    while (got < std::min(size, piece)) {
        const ssize_t n = ::recv(FFd, payload.Data() + got, size_t(std::min(size, piece) - got), MSG_DONTWAIT);
        if (n > 0)
            got += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;  // nothing more yet, or a close or error that the receiving below reports
    }
    if (got == size) {
        read(payload, size, [size](qsizetype) { return size; });
        return;
    }

    std::atomic<qsizetype> received{got};
    std::exception_ptr failure;
    // The pages the reader has left behind are handed back on the receiver's thread, until the
    // reader is done (-1): freeing them costs about as much as reading them. The receiver does it
    // while it waits for the network, between pieces when it is well ahead of the reader (so that
    // the reader does not wait for bytes meanwhile, and the pages kept stay few), and after the
    // last piece.
    constexpr qsizetype ahead = 2 << 20;
    std::atomic<qsizetype> wanted{0};
    qsizetype released = 0;
    const auto releaseNext = [&] {
        const qsizetype to = wanted.load(std::memory_order_acquire);
        if (to > released) {
            payload.ReleaseNow(to);
            released = to;
        }
        return to;
    };
    const std::function<void()> releaseWanted = [&] { releaseNext(); };
    auto receive = [&, at = got]() mutable {
        try {
            while (at < size) {
                at += ReadSome(payload.Data() + at, std::min(size - at, piece), deadline, true, releaseWanted);
                received.store(at, std::memory_order_release);
                received.notify_all();
                if (at - wanted.load(std::memory_order_relaxed) >= ahead)
                    releaseNext();
            }
        } catch (...) {
            failure = std::current_exception();
            received.store(-1, std::memory_order_release);
            received.notify_all();
        }
    };
    std::thread receiver;
    try {
        receiver = std::thread([&] {
            receive();
            for (qsizetype to; (to = releaseNext()) >= 0;)
                wanted.wait(to, std::memory_order_acquire);
        });
        payload.ReleaseVia(&wanted);
    } catch (const std::system_error &) {
        receive();  // no thread to be had: the frame is read whole first, as ReadFrame does
    }
    const auto finish = [&] {
        if (receiver.joinable()) {
            wanted.store(-1, std::memory_order_release);
            wanted.notify_one();
            receiver.join();
            payload.ReleaseVia(nullptr);
        }
    };
    const ArrivalWait more = [&](qsizetype atLeast) {
        atLeast = std::min(atLeast, size);
        for (;;) {
            const qsizetype n = received.load(std::memory_order_acquire);
            if (n < 0)
                std::rethrow_exception(failure);
            if (n >= atLeast)
                return n;
            received.wait(n, std::memory_order_acquire);
        }
    };
    try {
        read(payload, got, more);
    } catch (...) {
        finish();
        if (failure)
            std::rethrow_exception(failure);
        throw;
    }
    finish();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace wire
