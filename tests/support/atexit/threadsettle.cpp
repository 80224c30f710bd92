// At a sanitizer build's exit, LeakSanitizer stops every thread of the process to look through
// their stacks. A thread that is ending just then (a thread pool's worker whose wait has already
// returned, a helper being joined) can make its tracer crash ("Tracer caught signal 11") after
// every test case has passed. This waits, after the program's own static objects are gone and
// before the leak check, until the process's thread count has settled (in this suite 2 to 5
// threads are still ending at that point in many tests, for a millisecond or two).
#if defined(__SANITIZE_ADDRESS__)
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <thread>

namespace {

int ThreadCount()
{
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent *e = readdir(dir))
        if (e->d_name[0] != '.')
            ++n;
    closedir(dir);
    return n;
}

void SettleThreads()
{
    using namespace std::chrono;
    const auto end = steady_clock::now() + seconds(2);
    int last = ThreadCount();
    auto stableSince = steady_clock::now();
    while (last > 1 && steady_clock::now() < end && steady_clock::now() - stableSince < milliseconds(100)) {
        std::this_thread::sleep_for(milliseconds(1));
        const int n = ThreadCount();
        if (n != last) {
            last = n;
            stableSince = steady_clock::now();
        }
    }
}

// Registered before main, after the sanitizer's own exit handler: handlers run in reverse order,
// so this one runs after the static objects made later (Qt's global ones among them) are gone,
// and before the leak check.
const int kRegistered = std::atexit(SettleThreads);

}  // namespace
#endif
