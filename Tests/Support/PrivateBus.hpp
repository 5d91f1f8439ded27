/*
 * Starts a child process with added environment entries and a log file, and builds a private
 * message bus on top of that. The bus writes its configuration, launches the daemon and waits for
 * its socket to appear. Create the bus first, check running(), then hand systemBusEnvironment() to
 * each service that should connect to it. Failed starts do not throw; they show in started() and
 * running().
 */
#pragma once

// A D-Bus message bus of the test's own (dbus-daemon on a socket in a temporary folder, open to
// every local user, as a system bus is), and background services started against it with
// DBUS_SYSTEM_BUS_ADDRESS pointing there. Everything is stopped (SIGTERM, then SIGKILL) and reaped
// when the objects go away.

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::testing {

class BackgroundService {
public:
    // Starts `program` with `arguments`, adding `extraEnvironment` ("NAME=value") to this
    // process's environment; output goes to `log`.
    BackgroundService(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& extraEnvironment, const std::filesystem::path& log) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> argvPointers;
        for (auto& argument : argv) argvPointers.push_back(argument.data());
        argvPointers.push_back(nullptr);
        // The added entries come before the inherited ones, so a lookup that takes the first
        // match, as glibc's getenv does, finds the added value when a name occurs twice.
        std::vector<std::string> environment(extraEnvironment);
        for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
        std::vector<char*> environmentPointers;
        for (auto& entry : environment) environmentPointers.push_back(entry.data());
        environmentPointers.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard error is then duplicated from standard output, so both share one open file and
        // append to what the log already holds.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argvPointers.data(), environmentPointers.data()) != 0) {
            // Marks the failure for started() and keeps stop() from signalling a process that was
            // never made.
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~BackgroundService() { stop(); }
    BackgroundService(const BackgroundService&) = delete;
    BackgroundService& operator=(const BackgroundService&) = delete;

    // Tells that the spawn worked and stop() has not run; it does not ask whether the process is
    // still alive.
    bool started() const { return pid_ > 0; }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Up to 50 polls, 100 ms apart, give the process about 5 seconds to end after SIGTERM.
        for (int waited = 0; waited < 50; ++waited) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

class PrivateBus {
public:
    static constexpr const char* daemon = "/usr/bin/dbus-daemon";

    explicit PrivateBus(const std::filesystem::path& folder)
        : socket_(folder / "bus"), address_("unix:path=" + socket_.string()) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the daemon reads it.
        std::ofstream(folder / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <listen>" << address_ << "</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n    <allow eavesdrop=\"true\"/>\n"
               "  </policy>\n</busconfig>\n";
        // With --nofork the daemon stays the spawned child, so stop() signals and reaps the daemon
        // itself.
        service_.emplace(daemon, std::vector<std::string>{"--config-file=" + (folder / "bus.conf").string(), "--nofork"},
                         std::vector<std::string>{}, folder / "bus.log");
        // Waits at most 100 times 50 ms, about 5 seconds, and then returns either way.
        for (int waited = 0; waited < 100 && !std::filesystem::exists(socket_); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    bool running() const { return service_ && service_->started() && std::filesystem::exists(socket_); }
    const std::string& address() const { return address_; }
    // The environment entry that points a service's system bus here.
    std::string systemBusEnvironment() const { return "DBUS_SYSTEM_BUS_ADDRESS=" + address_; }

private:
    // Must stay declared before address_, whose initializer reads it.
    std::filesystem::path socket_;
    std::string address_;
    std::optional<BackgroundService> service_;
};

} // namespace corvane::testing
