#pragma once

// The one way the system starts an external tool: by path, with the argument list unchanged,
// never through a shell. Output goes to two files in a private run folder (never pipes, so a
// chatty tool can't block on a full pipe), read back once the tool has ended, at most 4 MiB per
// stream. A run never throws: a launch failure and a time-out are reported in the result.
//
// Holders keep a ProcessRunning (the real ProcessRunner, or ScriptedProcessRunner in tests).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct ProcessOutput {
    // The tool's exit status; the signal number when a signal ended it; -2 after a time-out;
    // -1 when it could not be started.
    std::int32_t terminationStatus = 0;
    std::string standardOutput;
    std::string standardError;

    bool operator==(const ProcessOutput&) const = default;
};

class ProcessRunning {
public:
    virtual ~ProcessRunning() = default;

    // Runs the executable at `executablePath` (a file path, not searched on PATH) with
    // `arguments`, waits at most `timeoutSeconds` (none: until it exits; negative counts as 0).
    // Blocks the calling thread; safe to call from many threads at once.
    virtual ProcessOutput run(const std::string& executablePath, const std::vector<std::string>& arguments,
                              std::optional<double> timeoutSeconds) const = 0;
};

class ProcessRunner final : public ProcessRunning {
public:
    static constexpr std::int32_t launchFailureTerminationStatus = -1;
    static constexpr std::int32_t timeoutTerminationStatus = -2;
    static constexpr std::size_t maxCapturedOutputBytes = 4'194'304;
    // Prefix of every private run folder made under the temporary folder.
    static constexpr const char* temporaryFolderName = "CorvaneProcessRunner";

    // Run folders go below the system's temporary folder ($TMPDIR, else /tmp).
    ProcessRunner();
    // Run folders go below `temporaryFolder` (tests pass their own folder).
    explicit ProcessRunner(std::filesystem::path temporaryFolder);

    ProcessOutput run(const std::string& executablePath, const std::vector<std::string>& arguments,
                      std::optional<double> timeoutSeconds) const override;

    // Starts the executable without waiting for it (a browser, a file manager): no shell, its own
    // process group, standard input, output and error on /dev/null. A background thread reaps it
    // when it ends; it is never signalled. False when it could not be started.
    static bool startWithoutWaiting(const std::string& executablePath, const std::vector<std::string>& arguments);
    // The same, with exactly `environment` ("NAME=value" entries) instead of this process's own.
    static bool startWithoutWaiting(const std::string& executablePath, const std::vector<std::string>& arguments,
                                    const std::vector<std::string>& environment);

    // "Process timed out after 1.0 second(s): /bin/sleep 5", after the tool's own standard
    // error and a line feed when it wrote any.
    static std::string timeoutMessage(const std::string& executablePath, const std::vector<std::string>& arguments,
                                      double timeoutSeconds, const std::string& existingError);

    // What a capture file's bytes read back as: the first 4 MiB decoded as UTF-8 (invalid
    // sequences replaced), plus a truncation line when more arrived.
    static std::string capturedText(const std::string& bytes);

private:
    std::filesystem::path temporaryFolder_;
};

} // namespace corvane
