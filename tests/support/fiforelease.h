#pragma once
// Opening a FIFO for reading waits until a writer opens it. A test that shows that the program
// does not wait holds a TFifoRelease meanwhile: from the given time on, every reader that waits is
// let go (the FIFO is opened for writing and closed again, so the reader sees an empty file), and
// the test fails (Released()) instead of hanging.
#include <QByteArray>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

class TFifoRelease {
public:
    TFifoRelease(const QByteArray &path, std::chrono::milliseconds after)
        : FThread([this, path, after] {
              const auto deadline = std::chrono::steady_clock::now() + after;
              while (!FDone && std::chrono::steady_clock::now() < deadline)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              while (!FDone) {
                  // Fails (ENXIO) while no reader has the FIFO open.
                  const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      ::close(fd);
                      FReleased = true;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~TFifoRelease()
    {
        FDone = true;
        FThread.join();
    }
    bool Released() const { return FReleased; }

private:
    std::atomic<bool> FDone{false};
    std::atomic<bool> FReleased{false};
    std::thread FThread;
};
