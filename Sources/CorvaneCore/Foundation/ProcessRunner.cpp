#include "CorvaneCore/Foundation/ProcessRunner.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

extern char** environ;

namespace corvane {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr Seconds kShortestPoll{0.005};
constexpr Seconds kLongestPoll{0.05};
constexpr Seconds kStopPoll{0.05};
constexpr Seconds kTerminateGrace{2.0};
constexpr Seconds kKillGrace{1.0};
constexpr Seconds kLongestTimeout{1.0e9};

std::string errorText(int code) { return std::strerror(code); }

// A private folder for one run's capture files: made by mkdtemp, so it is new, ours and 0700;
// nobody else can have prepared it or its files.
class RunFolder {
public:
    explicit RunFolder(const std::filesystem::path& temporaryFolder) {
        std::string pattern = (temporaryFolder / (std::string(ProcessRunner::temporaryFolderName) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "Could not create the folder for the process output in \"" + temporaryFolder.string() +
                     "\": " + errorText(errno) + ".";
            return;
        }
        path_ = pattern;
    }
    ~RunFolder() { remove(); }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool created() const { return !path_.empty(); }
    const std::string& error() const { return error_; }
    std::filesystem::path file(const char* name) const { return path_ / name; }

    // Removal failures change nothing in the result.
    void remove() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        path_.clear();
    }

private:
    std::filesystem::path path_;
    std::string error_;
};

std::string readCapture(const std::filesystem::path& path) {
    UniqueFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!file.valid()) return {};
    std::string bytes(ProcessRunner::maxCapturedOutputBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (count == 0) break;
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return ProcessRunner::capturedText(bytes);
}

struct Exit {
    bool ended = false;
    int status = 0; // raw wait status
};

// Reaps the child if it has ended, without blocking.
Exit pollExit(pid_t pid) {
    int status = 0;
    for (;;) {
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        if (result == pid) return {true, status};
        if (result == 0) return {};
        if (errno == EINTR) continue;
        // ECHILD: someone else reaped it (SIGCHLD ignored by the host program); it has ended.
        return {true, 0};
    }
}

Exit blockUntilExit(pid_t pid) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) return {true, status};
        if (errno != EINTR) return {true, 0};
    }
}

// Polls every `interval` for at most `grace`; checks once more at the end.
Exit pollFor(pid_t pid, Seconds grace) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(grace);
    for (;;) {
        if (Exit exit = pollExit(pid); exit.ended) return exit;
        if (Clock::now() >= deadline) return {};
        std::this_thread::sleep_for(kStopPoll);
    }
}

// Wait with time-out: true (with the status) when the tool ended by itself.
Exit waitUntilExit(pid_t pid, std::optional<double> timeoutSeconds) {
    if (!timeoutSeconds) return blockUntilExit(pid);
    // Negative and NaN count as 0; absurdly long ones are capped so the clock arithmetic stays defined.
    const double timeout = std::min(std::max(0.0, *timeoutSeconds), kLongestTimeout.count());
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(Seconds(timeout));
    for (;;) {
        if (Exit exit = pollExit(pid); exit.ended) return exit;
        const auto now = Clock::now();
        if (now >= deadline) return {};
        const Seconds left = deadline - now;
        std::this_thread::sleep_for(std::clamp(left, kShortestPoll, kLongestPoll));
    }
}

// SIGTERM to the tool's process group, then SIGKILL. The leader is not reaped before we signal,
// so its process-group id can't have been handed to anyone else.
void stop(pid_t pid) {
    if (pollExit(pid).ended) return;
    ::kill(-pid, SIGTERM);
    if (pollFor(pid, kTerminateGrace).ended) return;
    ::kill(-pid, SIGKILL);
    if (pollFor(pid, kKillGrace).ended) return;
    // Stuck in the kernel: the result reports the time-out regardless; reap it when it goes.
    std::thread([pid] { blockUntilExit(pid); }).detach();
}

int terminationStatus(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return WTERMSIG(waitStatus);
    return waitStatus;
}

ProcessOutput launchFailure(std::string description) {
    return ProcessOutput{ProcessRunner::launchFailureTerminationStatus, {}, std::move(description)};
}

// The attributes every tool starts with: its own process group (so a stop reaches its children
// too), no blocked signals, and default handling of the signals a host program often changes.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool actionsReady = false;
    bool attributesReady = false;
    int error = 0;

    SpawnSetup(int outputFd, int errorFd) {
        if ((error = posix_spawn_file_actions_init(&actions)) != 0) return;
        actionsReady = true;
        if ((error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0)) != 0) return;
        if ((error = posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO)) != 0) return;
        if ((error = posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO)) != 0) return;

        if ((error = posix_spawnattr_init(&attributes)) != 0) return;
        attributesReady = true;
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGTERM, SIGINT, SIGQUIT, SIGHUP, SIGPIPE, SIGCHLD}) sigaddset(&defaults, signal);
        if ((error = posix_spawnattr_setsigmask(&attributes, &none)) != 0) return;
        if ((error = posix_spawnattr_setsigdefault(&attributes, &defaults)) != 0) return;
        if ((error = posix_spawnattr_setpgroup(&attributes, 0)) != 0) return;
        error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                          POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup() {
        if (actionsReady) posix_spawn_file_actions_destroy(&actions);
        if (attributesReady) posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

std::string commandText(const std::string& executablePath, const std::vector<std::string>& arguments) {
    std::string text = executablePath;
    for (const auto& argument : arguments) {
        text += ' ';
        text += argument;
    }
    return text;
}

} // namespace

ProcessRunner::ProcessRunner() {
    std::error_code ec;
    temporaryFolder_ = std::filesystem::temp_directory_path(ec);
    if (ec) temporaryFolder_ = "/tmp";
}

ProcessRunner::ProcessRunner(std::filesystem::path temporaryFolder) : temporaryFolder_(std::move(temporaryFolder)) {}

namespace {

bool startDetached(const std::string& executablePath, const std::vector<std::string>& arguments, char* const* environment) {
    UniqueFileDescriptor nowhere(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    if (!nowhere.valid()) return false;
    pid_t pid = 0;
    {
        SpawnSetup setup(nowhere.get(), nowhere.get());
        if (setup.error != 0) return false;
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        argv.push_back(const_cast<char*>(executablePath.c_str()));
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&pid, executablePath.c_str(), &setup.actions, &setup.attributes, argv.data(), environment) != 0) {
            return false;
        }
    }
    try {
        std::thread([pid] { blockUntilExit(pid); }).detach();
    } catch (const std::system_error&) {
        // No thread for the reaper: the child is left to be reaped when this program ends.
    }
    return true;
}

} // namespace

bool ProcessRunner::startWithoutWaiting(const std::string& executablePath, const std::vector<std::string>& arguments) {
    return startDetached(executablePath, arguments, environ);
}

bool ProcessRunner::startWithoutWaiting(const std::string& executablePath, const std::vector<std::string>& arguments,
                                        const std::vector<std::string>& environment) {
    std::vector<char*> entries;
    entries.reserve(environment.size() + 1);
    for (const auto& entry : environment) entries.push_back(const_cast<char*>(entry.c_str()));
    entries.push_back(nullptr);
    return startDetached(executablePath, arguments, entries.data());
}

ProcessOutput ProcessRunner::run(const std::string& executablePath, const std::vector<std::string>& arguments,
                                 std::optional<double> timeoutSeconds) const {
    RunFolder folder(temporaryFolder_);
    if (!folder.created()) return launchFailure(folder.error());

    const auto outputPath = folder.file("stdout.txt");
    const auto errorPath = folder.file("stderr.txt");
    constexpr int captureFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW;
    UniqueFileDescriptor output(::open(outputPath.c_str(), captureFlags, 0600));
    if (!output.valid()) {
        return launchFailure("Could not create \"" + outputPath.string() + "\": " + errorText(errno) + ".");
    }
    UniqueFileDescriptor error(::open(errorPath.c_str(), captureFlags, 0600));
    if (!error.valid()) {
        return launchFailure("Could not create \"" + errorPath.string() + "\": " + errorText(errno) + ".");
    }

    pid_t pid = 0;
    {
        SpawnSetup setup(output.get(), error.get());
        if (setup.error != 0) {
            return launchFailure("Could not prepare to launch \"" + executablePath + "\": " + errorText(setup.error) + ".");
        }
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 2);
        argv.push_back(const_cast<char*>(executablePath.c_str()));
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int spawnError = ::posix_spawn(&pid, executablePath.c_str(), &setup.actions, &setup.attributes,
                                             argv.data(), environ);
        if (spawnError != 0) {
            return launchFailure("Could not launch \"" + executablePath + "\": " + errorText(spawnError) + ".");
        }
    }
    // The tool holds its own copies now.
    output.reset();
    error.reset();

    const Exit exit = waitUntilExit(pid, timeoutSeconds);
    if (!exit.ended) stop(pid);

    ProcessOutput result;
    result.standardOutput = readCapture(outputPath);
    result.standardError = readCapture(errorPath);
    folder.remove();

    if (exit.ended) {
        result.terminationStatus = terminationStatus(exit.status);
    } else {
        result.terminationStatus = timeoutTerminationStatus;
        result.standardError = timeoutMessage(executablePath, arguments, *timeoutSeconds, result.standardError);
    }
    return result;
}

std::string ProcessRunner::timeoutMessage(const std::string& executablePath, const std::vector<std::string>& arguments,
                                          double timeoutSeconds, const std::string& existingError) {
    char seconds[400];
    std::snprintf(seconds, sizeof seconds, "%.1f", timeoutSeconds);
    std::string message = "Process timed out after " + std::string(seconds) + " second(s): " +
                          commandText(executablePath, arguments);
    if (existingError.empty()) return message;
    return existingError + "\n" + message;
}

std::string ProcessRunner::capturedText(const std::string& bytes) {
    if (bytes.size() <= maxCapturedOutputBytes) return decodeUtf8Replacing(bytes);
    return decodeUtf8Replacing(std::string_view(bytes).substr(0, maxCapturedOutputBytes)) +
           "\n[Corvane truncated process output after " + std::to_string(maxCapturedOutputBytes) + " byte(s)]";
}

} // namespace corvane
