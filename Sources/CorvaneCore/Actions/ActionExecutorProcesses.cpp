// The executor's two behaviours that act through another program instead of the file system:
// a provider's own removal command and terminating a local AI process. Both run only the plan
// their policy makes immediately before, never anything taken as text from the candidate.

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

namespace {

// The tool's error output, or its standard output when it wrote no error, trimmed.
std::string toolText(const ProcessOutput& output) {
    return trimmedWhitespaceAndNewlines(output.standardError.empty() ? output.standardOutput : output.standardError);
}

} // namespace

ActionExecutionResult ActionExecutor::executeProviderCommand(const ScanCandidate& candidate, const Token& token) const {
    const auto plan = providerCommandPolicy_.plan(candidate);
    if (!plan) {
        const auto recorded = candidate.metadata.find("providerCommand");
        const std::string command = recorded == candidate.metadata.end() ? "provider command" : recorded->second;
        return record(candidate, ActionExecutionStatus::skipped,
                      "Skipped because " + command + " is not a supported or available provider-managed cleanup command.",
                      token);
    }
    const ProcessOutput output =
        services_.processRunner->run(plan->executablePath, plan->arguments, providerCommandTimeoutSeconds);
    if (output.terminationStatus == 0) {
        return record(candidate, ActionExecutionStatus::completed, plan->displayCommand + " completed.", token);
    }
    return record(candidate, ActionExecutionStatus::failed, plan->displayCommand + " failed: " + toolText(output), token);
}

ActionExecutionResult ActionExecutor::terminateProcess(const ScanCandidate& candidate, const Token& token) const {
    const auto plan = processTerminationPolicy_.plan(candidate);
    if (!plan) {
        return record(candidate, ActionExecutionStatus::skipped,
                      "Skipped because this process is not an approved local AI swap-pressure reduction target.", token);
    }
    if (const auto refusal = services_.processSignaller->send(*plan)) {
        return record(candidate, ActionExecutionStatus::failed,
                      "Could not quit " + plan->displayName + ": " + trimmedWhitespaceAndNewlines(*refusal), token);
    }
    return record(candidate, ActionExecutionStatus::completed,
                  "Sent " + plan->signal + " to " + plan->displayName + " to reduce swap pressure.", token);
}

} // namespace corvane
