#pragma once

// A real running process with a chosen executable name, for tests of process detection: a copy
// of /bin/sleep placed at <folder>/<name> and started with a long sleep. The process is killed
// and reaped when the object goes away.

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::testing {

class FixtureProcess {
public:
    FixtureProcess(const std::filesystem::path& folder, const std::string& executableName) {
        std::filesystem::create_directories(folder);
        executable_ = folder / executableName;
        std::filesystem::copy_file("/bin/sleep", executable_, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(executable_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                      std::filesystem::perms::others_exec);
        std::string program = executable_.string();
        std::string duration = "600";
        char* argv[] = {program.data(), duration.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
            throw std::runtime_error("could not start the fixture process " + program);
        }
    }
    ~FixtureProcess() { stop(); }
    FixtureProcess(const FixtureProcess&) = delete;
    FixtureProcess& operator=(const FixtureProcess&) = delete;

    pid_t pid() const { return pid_; }
    const std::filesystem::path& executable() const { return executable_; }

    // Kills and reaps the process (idempotent).
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    std::filesystem::path executable_;
    pid_t pid_ = -1;
};

} // namespace corvane::testing
