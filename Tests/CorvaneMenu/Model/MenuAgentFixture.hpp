#pragma once

// A temporary home and machine for the agent's refresh: /proc and /sys trees with memory, ticks
// and one network interface, the measured volume, a scripted tool runner, a clock the test moves
// and a notification service that records what it delivers.

#include <chrono>
#include <memory>
#include <string>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneMenu/Model/MenuRefreshPipeline.hpp"
#include "Support/TempDir.hpp"

namespace corvane::menu::testing {

inline const Date kAgentNow = dateFromUnixSeconds(1'900'000'000);

class MenuAgentFixture {
public:
    MenuAgentFixture() : paths_(dir_.path() / "home", HomeLayout::macOS()) {
        std::filesystem::create_directories(paths_.homeDirectory());
        setMemory("MemTotal: 8388608 kB\nMemAvailable: 2097152 kB\nSwapTotal: 1048576 kB\nSwapFree: 524288 kB\n");
        setTicks(100, 0, 100, 800);
        setNetwork(1'000, 2'000);
        dir_.write("sys/class/net/en0/operstate", "up\n");
        dir_.write("sys/class/net/en0/flags", "0x1003\n");
        dir_.mkdir("dev");
        dir_.mkdir("volume");
    }

    const CorvanePaths& paths() const { return paths_; }
    const std::filesystem::path& root() const { return dir_.path(); }

    void setMemory(const std::string& meminfo) { dir_.write("proc/meminfo", meminfo); }
    void setTicks(int user, int nice, int system, int idle) {
        dir_.write("proc/stat", "cpu  " + std::to_string(user) + " " + std::to_string(nice) + " " + std::to_string(system) + " " +
                                    std::to_string(idle) + " 0 0 0 0 0 0\n");
    }
    void setNetwork(long long received, long long sent) {
        dir_.write("proc/net/dev",
                   "Inter-|   Receive                                                |  Transmit\n"
                   " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
                   "  en0: " + std::to_string(received) + " 0 0 0 0 0 0 0 " + std::to_string(sent) + " 0 0 0 0 0 0 0\n");
    }
    // A process of this user in the /proc tree, in the kernel's state letter.
    void writeProcess(int pid, const std::string& state) {
        const auto id = std::to_string(pid);
        dir_.write("proc/" + id + "/stat",
                   id + " (p" + id + ") " + state + " 1 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 500 1000 200\n");
        dir_.write("proc/" + id + "/cmdline", "/usr/bin/p" + id + std::string(1, '\0'));
    }
    void saveSettings(const CorvaneSettings& settings) const { SettingsStore(paths_.defaultSettingsURL()).save(settings); }
    void advance(std::chrono::seconds by) { *now_ += by; }

    MenuRefreshEnvironment environment(std::string_view channel = "direct") const {
        SystemMonitorSources readings;
        readings.procRoot = dir_.path() / "proc";
        readings.sysRoot = dir_.path() / "sys";
        readings.devRoot = dir_.path() / "dev";
        readings.storageFolder = dir_.path() / "volume";
        readings.ipv4Addresses = [] { return std::map<std::string, std::string>{}; };
        auto now = now_;
        return MenuRefreshEnvironment{paths_,
                                      [now] { return *now; },
                                      runner,
                                      readings,
                                      std::nullopt,
                                      notifications,
                                      CorvaneDistributionPolicy(channel),
                                      {},
                                      true,
                                      nullptr};
    }

    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    std::shared_ptr<InMemoryMenuNotificationDeliverer> deliverer = std::make_shared<InMemoryMenuNotificationDeliverer>();

private:
    corvane::testing::TempDir dir_;
    CorvanePaths paths_;
    std::shared_ptr<Date> now_ = std::make_shared<Date>(kAgentNow);

public:
    std::shared_ptr<const MenuNotificationService> notifications = std::make_shared<MenuNotificationService>(
        MenuNotificationStore(paths_.defaultMenuNotificationHistoryURL()), deliverer);
};

} // namespace corvane::menu::testing
