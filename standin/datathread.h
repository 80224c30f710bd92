#pragma once
// One thread that owns the database connection. Every operation and web page that touches the
// data runs here, one after another, so SQLite sees a single connection on a single thread and
// the data the clients change stays consistent; the connection threads only wait for their
// results, so a slow or faulty client never holds the data.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <memory>
#include <thread>
#include <type_traits>

namespace standin {

class DataThread {
public:
    DataThread();
    ~DataThread();  // finishes the queued work, then joins the thread
    DataThread(const DataThread &) = delete;
    DataThread &operator=(const DataThread &) = delete;

    // Runs f on the data thread and waits for its value; an exception thrown by f is rethrown here.
    template <class F>
    auto Run(F f) -> std::invoke_result_t<F>
    {
        using R = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(f));
        std::future<R> result = task->get_future();
        Post([task] { (*task)(); });
        return result.get();
    }

private:
    void Post(std::function<void()> job);
    void Loop();

    std::mutex FLock;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    bool FStop = false;
    std::thread FThread;  // joinable: once joined, the thread has fully ended
};

}  // namespace standin
