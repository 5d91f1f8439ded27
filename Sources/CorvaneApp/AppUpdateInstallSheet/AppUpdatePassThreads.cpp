/*
 * Runs each pass on its own thread, with one stop flag shared by all of them.
 */
#include "CorvaneApp/AppUpdateInstallSheet/AppUpdatePassThreads.hpp"

#include <utility>

namespace corvane::app {

AppUpdatePassThreads::~AppUpdatePassThreads() {
    // Set before the joins, so that the passes being waited for can already see the request.
    stop_->store(true);
    std::vector<Running> running;
    {
        const std::lock_guard guard(lock_);
        running.swap(running_);
    }
    for (auto& pass : running) {
        if (pass.thread.joinable()) pass.thread.join();
    }
}

void AppUpdatePassThreads::start(std::function<void(const AppUpdateStopRequest& stopRequested)> pass) {
    const std::lock_guard guard(lock_);
    // Passes that ended are joined here, so the list holds only running ones.
    for (auto& entry : running_) {
        // The flag is the thread's last step, so this join hardly waits. It must come before the
        // erase, since destroying a joinable std::thread terminates the program.
        if (entry.finished->load() && entry.thread.joinable()) entry.thread.join();
    }
    std::erase_if(running_, [](const Running& entry) { return !entry.thread.joinable(); });
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([pass = std::move(pass), stop = stop_, finished] {
        pass([stop] { return stop->load(); });
        finished->store(true);
    });
    running_.push_back({std::move(thread), std::move(finished)});
}

} // namespace corvane::app
