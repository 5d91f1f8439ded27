/*
 * Answers tool calls from memory: run() logs the call, asks the handler, then searches the
 * scripted answers, and failing those reports a launch failure. One mutex guards the answers, the
 * handler and the log, so scripting and running may happen on different threads.
 */
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"

namespace corvane {

void ScriptedProcessRunner::script(const std::string& executablePath, const std::vector<std::string>& arguments,
                                   ProcessOutput output) {
    std::lock_guard lock(mutex_);
    answers_.push_back(Answer{executablePath, arguments, std::move(output)});
}

void ScriptedProcessRunner::scriptAnyArguments(const std::string& executablePath, ProcessOutput output) {
    std::lock_guard lock(mutex_);
    answers_.push_back(Answer{executablePath, std::nullopt, std::move(output)});
}

void ScriptedProcessRunner::setHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

ProcessOutput ScriptedProcessRunner::run(const std::string& executablePath, const std::vector<std::string>& arguments,
                                         std::optional<double> timeoutSeconds) const {
    ProcessInvocation invocation{executablePath, arguments, timeoutSeconds};
    Handler handler;
    {
        std::lock_guard lock(mutex_);
        invocations_.push_back(invocation);
        // Copied under the lock, so a concurrent setHandler() can't replace it mid-call.
        handler = handler_;
    }
    // The handler runs unlocked so it may call back into this runner.
    if (handler) {
        if (auto output = handler(invocation)) return *output;
    }

    // Locked again only now, so an answer the handler has just scripted is found for this same
    // call.
    std::lock_guard lock(mutex_);
    const Answer* anyArguments = nullptr;
    // Newest first. An exact match wins even over a newer any-arguments answer, which is only
    // remembered until the search ends.
    for (auto it = answers_.rbegin(); it != answers_.rend(); ++it) {
        if (it->executablePath != executablePath) continue;
        if (it->arguments && *it->arguments == arguments) return it->output;
        if (!it->arguments && anyArguments == nullptr) anyArguments = &*it;
    }
    if (anyArguments != nullptr) return anyArguments->output;

    std::string command = executablePath;
    for (const auto& argument : arguments) command += " " + argument;
    return ProcessOutput{ProcessRunner::launchFailureTerminationStatus, {},
                         "No scripted answer for the command: " + command};
}

std::vector<ProcessInvocation> ScriptedProcessRunner::invocations() const {
    std::lock_guard lock(mutex_);
    return invocations_;
}

} // namespace corvane
