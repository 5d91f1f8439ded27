#include "CorvaneCore/Foundation/ParallelWork.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace corvane {

unsigned usableProcessorCount() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        if (const int count = CPU_COUNT(&allowed); count > 0) return static_cast<unsigned>(count);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

void lowerCurrentThreadBelowMainThread(int steps) {
    // On Linux a nice value belongs to each thread; the process's own identifier names its main
    // thread, and 0 names the calling one.
    errno = 0;
    const int main = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (errno != 0) return;
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, 0);
    if (errno != 0) return;
    const int wanted = std::min(main + steps, 19);
    if (current < wanted) (void)::setpriority(PRIO_PROCESS, 0, wanted);
}

unsigned boundedWorkerCount(std::size_t tasks, unsigned maximumThreads) {
    unsigned limit = usableProcessorCount();
    if (maximumThreads > 0) limit = std::min(limit, maximumThreads);
    return static_cast<unsigned>(std::clamp<std::size_t>(tasks, 1, limit));
}

void runInParallel(std::size_t count, const std::function<void(std::size_t)>& work,
                   const std::function<void(std::size_t, std::size_t)>& finished, unsigned maximumThreads) {
    if (count == 0) return;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable progressed;
    std::vector<std::size_t> done;
    done.reserve(count);

    auto worker = [&] {
        for (std::size_t index = next.fetch_add(1); index < count; index = next.fetch_add(1)) {
            work(index);
            {
                std::lock_guard lock(mutex);
                done.push_back(index);
            }
            progressed.notify_one();
        }
    };
    const unsigned workerCount = boundedWorkerCount(count, maximumThreads);
    std::vector<std::thread> workers;
    workers.reserve(workerCount);
    for (unsigned i = 0; i < workerCount; ++i) workers.emplace_back(worker);

    std::size_t reported = 0;
    std::unique_lock lock(mutex);
    while (reported < count) {
        progressed.wait(lock, [&] { return done.size() > reported; });
        while (reported < done.size()) {
            const std::size_t index = done[reported++];
            if (finished) {
                lock.unlock();
                finished(index, reported);
                lock.lock();
            }
        }
    }
    lock.unlock();
    for (auto& thread : workers) thread.join();
}

} // namespace corvane
