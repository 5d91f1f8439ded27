#pragma once

// A ProcessRunning that starts nothing: it answers from a script keyed by executable path and
// arguments and records every call, so tests of the code that runs tools need none installed.
// An unscripted call answers like a tool that could not be started (status -1), never success.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"

namespace corvane {

struct ProcessInvocation {
    std::string executablePath;
    std::vector<std::string> arguments;
    std::optional<double> timeoutSeconds;

    bool operator==(const ProcessInvocation&) const = default;
};

class ScriptedProcessRunner final : public ProcessRunning {
public:
    using Handler = std::function<std::optional<ProcessOutput>(const ProcessInvocation&)>;

    // Answers this exact path and argument list (the latest answer given wins).
    void script(const std::string& executablePath, const std::vector<std::string>& arguments, ProcessOutput output);
    // Answers this path whatever the arguments, when no exact answer matches.
    void scriptAnyArguments(const std::string& executablePath, ProcessOutput output);
    // Asked first; returning nothing falls through to the scripted answers.
    void setHandler(Handler handler);

    ProcessOutput run(const std::string& executablePath, const std::vector<std::string>& arguments,
                      std::optional<double> timeoutSeconds) const override;

    std::vector<ProcessInvocation> invocations() const;

private:
    struct Answer {
        std::string executablePath;
        std::optional<std::vector<std::string>> arguments; // none: any arguments
        ProcessOutput output;
    };

    mutable std::mutex mutex_;
    std::vector<Answer> answers_;
    Handler handler_;
    mutable std::vector<ProcessInvocation> invocations_;
};

} // namespace corvane
