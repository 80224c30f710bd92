/*
 * Runs posted jobs one by one, in the order they were posted, on a single thread. Each job runs
 * with the lock released, so Post never waits for a job to finish.
 */
#include "datathread.h"

namespace standin {

DataThread::DataThread() : FThread([this] { Loop(); }) {}

DataThread::~DataThread()
{
    {
        std::lock_guard lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
}

void DataThread::Post(std::function<void()> job)
{
    {
        std::lock_guard lock(FLock);
        FJobs.push_back(std::move(job));
    }
    FWake.notify_one();
}

void DataThread::Loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(FLock);
            FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
            // Returns only when stopping with nothing queued, so queued jobs finish before the
            // join.
            if (FJobs.empty())
                return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
        }
        job();
    }
}

}  // namespace standin
