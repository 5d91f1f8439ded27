#pragma once

// The threads of the update sheet's installer passes, owned by the screens' objects rather than by
// one sheet's session: a sheet that closes leaves its pass running (its result then changes
// nothing), while the owner going away (the app quitting) asks every pass still running to stop
// and waits for it. A stopped pass ends at its next step, or within about a second of a download; once it has
// begun replacing the installed app it runs to its end (AppUpdateInstaller).

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "CorvaneCore/Apps/AppUpdateInstallRecords.hpp"

namespace corvane::app {

class AppUpdatePassThreads {
public:
    AppUpdatePassThreads() = default;
    AppUpdatePassThreads(const AppUpdatePassThreads&) = delete;
    AppUpdatePassThreads& operator=(const AppUpdatePassThreads&) = delete;
    // Stops and joins every pass.
    ~AppUpdatePassThreads();

    // Runs `pass` on a thread of its own, handing it the stop request it must honour.
    void start(std::function<void(const AppUpdateStopRequest& stopRequested)> pass);

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::mutex lock_;
    std::vector<Running> running_;
};

} // namespace corvane::app
