#pragma once
// A blocking TCP client socket with deadlines: a plain POSIX socket driven by poll(), usable on
// any thread without an event loop. Every failure throws EConnectionError; the caller decides
// whether to close.
#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

#include "wireframe.h"

namespace wire {

using Clock = std::chrono::steady_clock;

// A point in time plus the text to raise when it passes.
struct Deadline {
    Clock::time_point At;
    QString TimeoutMessage;

    static Deadline In(int ms, QString timeoutMessage)
    {
        return {Clock::now() + std::chrono::milliseconds(ms), std::move(timeoutMessage)};
    }
};

class WireSocket {
public:
    WireSocket() = default;
    ~WireSocket();
    WireSocket(const WireSocket &) = delete;
    WireSocket &operator=(const WireSocket &) = delete;

    // Resolves host (the lookup is bounded by the deadline too) and connects to the first
    // address that answers.
    void Connect(const QString &host, int port, const Deadline &deadline);
    // Takes over an already connected stream socket (made non-blocking here); closed with this
    // object. Lets a caller serve the connection itself, e.g. over one end of a socketpair().
    void Adopt(int fd);
    void Close();
    bool IsOpen() const { return FFd >= 0; }

    void SendAll(const QByteArray &bytes, const Deadline &deadline);
    // Reads exactly one frame and returns its payload. Reads nothing beyond the frame. Memory is
    // committed by the bytes that arrive, never ahead of them from the announced length alone.
    Payload ReadFrame(const Deadline &deadline);

    // Waits until at least atLeast bytes of an arriving payload are there (never more than its
    // size) and returns their count; raises what the receiving raised.
    using ArrivalWait = std::function<qsizetype(qsizetype atLeast)>;
    // Reads one frame as ReadFrame does, while read(payload, received, more) reads it: read may
    // use the first received bytes at once and more of them through more. The bytes that are
    // already there are taken first; the rest is received on a helper thread while read goes on.
    // Returns, or raises, once read has ended and the frame has been read whole; a failure of the
    // receiving (cut, time-out) is raised in place of what read raised, as ReadFrame would have
    // raised it before read began.
    void ReadFrameWhile(const Deadline &deadline,
                        const std::function<void(Payload &payload, qsizetype received, const ArrivalWait &more)> &read);

private:
    // Waits until the socket is ready for events (POLLIN/POLLOUT) or the deadline passes.
    void Wait(short events, const Deadline &deadline);
    // Reads up to size bytes; returns the count (> 0). Throws when the peer has closed. Calls
    // idle, when given, each time before it waits for bytes.
    qsizetype ReadSome(char *data, qsizetype size, const Deadline &deadline, bool midFrame,
                       const std::function<void()> &idle = {});
    // The length prefix of the next frame and a payload of that length, nothing read into it yet.
    Payload StartFrame(const Deadline &deadline);

    int FFd = -1;
};

}  // namespace wire
