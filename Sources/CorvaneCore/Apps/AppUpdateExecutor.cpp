/*
 * Carries out chosen update candidates by running Homebrew for casks and a link opener for
 * hand-offs. A request passes a fixed series of gates: update candidates only, confirmation,
 * trust, token form, link form. A single failing candidate stops the whole batch at its gate,
 * before any process starts. After the gates, a dry run only describes the commands, while a real
 * run does Homebrew first, then the links one by one, and ends at the first failure. Separate
 * planner methods give the system updater's hand-off as data without running it.
 */
#include "CorvaneCore/Apps/AppUpdateExecutor.hpp"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

namespace {

std::string updateExecutorJoined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (const auto& part : parts) {
        // The separator depends on the text so far, not on the position, so empty parts at the
        // front add none: "", "a", "b" with ", " gives "a, b".
        if (!joined.empty()) joined += separator;
        joined += part;
    }
    return joined;
}

bool updateExecutorIsRegularFile(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a linked brew counts as present, while a folder of that name
    // does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// A null runner or an empty function is replaced by the real one, so the other methods can use
// both members without testing them. Passing substitutes allows the executor to be run without
// starting processes or looking at the disk.
AppUpdateExecutor::AppUpdateExecutor(std::shared_ptr<const ProcessRunning> processRunner,
                                     std::function<bool(const std::string&)> fileExists)
    : processRunner_(processRunner ? std::move(processRunner) : std::make_shared<ProcessRunner>()),
      fileExists_(fileExists ? std::move(fileExists) : std::function<bool(const std::string&)>(updateExecutorIsRegularFile)) {}

// One match is enough. Medium risk alone does not block: a Homebrew application with an "unknown"
// signature is medium but trusted and goes through. An App Store application with an "invalid"
// signature is also only medium, yet it is stopped by its trust flag and its status.
bool AppUpdateExecutor::isUnsafe(const ScanCandidate& candidate) {
    return hasMetadataValue(candidate, "trustedUpdateSource", "false") || hasMetadataValue(candidate, "riskCategory", "high") ||
           hasMetadataValue(candidate, "riskCategory", "blocked") || hasMetadataValue(candidate, "signatureStatus", "invalid") ||
           hasMetadataValue(candidate, "signatureStatus", "unsigned") ||
           hasMetadataValue(candidate, "downloadSignatureVerified", "false");
}

// The assessment's token is preferred; otherwise the last path component is used without its
// extension. "/Applications/Sample.app/" loses its trailing slash, then becomes "Sample.app" and
// finally "sample". The result is only a guess at a token, so callers must pass it through
// isAcceptableCaskToken; the path "/", for instance, yields an empty name.
std::string AppUpdateExecutor::caskToken(const ScanCandidate& candidate) {
    if (const auto* token = metadataValue(candidate, "caskToken"); token && !token->empty()) return *token;
    std::string source = candidate.path ? *candidate.path : candidate.displayName;
    while (source.size() > 1 && source.back() == '/') source.pop_back();
    std::string name = source.substr(source.find_last_of('/') == std::string::npos ? 0 : source.find_last_of('/') + 1);
    // Only the last extension is cut, and a dot in first place is kept, so ".tool" does not shrink
    // to nothing.
    if (const auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.erase(dot);
    return asciiLowercased(name);
}

// The token becomes an argument of brew, so the allowed set is narrow. The first character must be
// a letter or digit, which keeps something like "--force" from being read as an option; slashes
// and spaces are refused, so neither a path nor a second word fits in.
bool AppUpdateExecutor::isAcceptableCaskToken(std::string_view token) {
    if (token.empty() || token.size() > 128 || token.find("..") != std::string_view::npos) return false;
    const auto alnum = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!alnum(token.front())) return false;
    for (const char c : token) {
        if (!alnum(c) && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

bool AppUpdateExecutor::isAcceptableHandoff(const ScanCandidate& candidate) {
    const auto* link = metadataValue(candidate, "handoffURL");
    // A candidate marked for hand-off without a link is refused, not ignored.
    if (!link) return false;
    // A scheme is a letter followed by letters, digits, "+", "-" or ".", ending at ":".
    const auto colon = link->find(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::string_view scheme(link->data(), colon);
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(scheme.front())) return false;
    for (const char c : scheme) {
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    // Nothing that would read as an option or carry a line break reaches the opener.
    if (link->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return false;
    // Well-formed is not enough: this is the one scheme that is opened, in any letter case. An
    // https link or a System Settings link passes the checks above and is still refused here.
    return asciiLowercased(scheme) == "macappstore";
}

AppUpdateExecutionResult AppUpdateExecutor::update(const ScanCandidate& candidate, bool dryRun, bool confirmed) const {
    return update(std::vector<ScanCandidate>{candidate}, dryRun, confirmed);
}

AppUpdateExecutionResult AppUpdateExecutor::update(const std::vector<ScanCandidate>& candidates, bool dryRun,
                                                   bool confirmed) const {
    AppUpdateExecutionResult result;
    // Candidates with another removal behavior are dropped here and do not appear in the result,
    // except when no update remains and the full selection is handed back.
    std::vector<ScanCandidate> updates;
    for (const auto& candidate : candidates) {
        if (candidate.behavior == RemovalBehavior::update) updates.push_back(candidate);
    }
    if (updates.empty()) {
        result.candidates = candidates;
        result.message = "No app update candidates were selected.";
        return result;
    }
    result.candidates = updates;
    // A dry run needs no confirmation because it starts nothing, but it still goes through the
    // gates below and so shows the same refusals as a real run.
    if (!dryRun && !confirmed) {
        result.message = "App updates require user confirmation.";
        return result;
    }

    // The names are collected before returning, so the message lists all the blocked candidates at
    // once instead of one per attempt.
    std::vector<std::string> unsafe;
    for (const auto& candidate : updates) {
        if (isUnsafe(candidate)) unsafe.push_back(candidate.displayName);
    }
    if (!unsafe.empty()) {
        result.message = "Skipped unsafe app update(s): " + updateExecutorJoined(unsafe, ", ") +
                         ". Review trust and signature warnings before installation.";
        return result;
    }

    std::vector<std::string> tokens;
    std::vector<std::string> badTokens;
    std::vector<std::string> links;
    std::vector<std::string> badLinks;
    for (const auto& candidate : updates) {
        // The text must match the name of homebrewCask in kAppUpdateSourceKindNames, which
        // AppUpdateAssessment::metadata writes under this key.
        if (hasMetadataValue(candidate, "updateSource", "homebrew-cask")) {
            const auto token = caskToken(candidate);
            if (isAcceptableCaskToken(token)) {
                tokens.push_back(token);
            } else {
                badTokens.push_back(candidate.displayName);
            }
        }
    }
    if (!badTokens.empty()) {
        result.message = "Skipped app update(s) with unsupported Homebrew cask token(s): " + updateExecutorJoined(badTokens, ", ") + ".";
        return result;
    }
    for (const auto& candidate : updates) {
        if (!hasMetadataValue(candidate, "requiresExternalHandoff", "true")) continue;
        if (isAcceptableHandoff(candidate)) {
            // isAcceptableHandoff returned true, so the link exists and the pointer is not null.
            links.push_back(*metadataValue(candidate, "handoffURL"));
        } else {
            badLinks.push_back(candidate.displayName);
        }
    }
    if (!badLinks.empty()) {
        result.message = "Skipped app update handoff(s) with unsupported URL(s): " + updateExecutorJoined(badLinks, ", ") + ".";
        return result;
    }
    // Reached when, for example, only Sparkle candidates were chosen: their source is not Homebrew
    // and their metadata asks for no external hand-off.
    if (tokens.empty() && links.empty()) {
        result.message = "Selected updates do not have a supported updater.";
        return result;
    }

    // Chosen before the dry run branches off, so the preview names the same brew that a real run
    // would start.
    const std::string brew = fileExists_(homebrewPreferredPath) ? homebrewPreferredPath : homebrewFallbackPath;
    // All casks go into one command: tokens "a" and "b" give "upgrade --cask a b". They share one
    // time limit and one exit status, so a failure cannot be assigned to a single cask from the
    // status.
    std::vector<std::string> brewArguments = {"upgrade", "--cask"};
    brewArguments.insert(brewArguments.end(), tokens.begin(), tokens.end());

    if (dryRun) {
        std::vector<std::string> commands;
        if (!tokens.empty()) commands.push_back(brew + " " + updateExecutorJoined(brewArguments, " "));
        for (const auto& link : links) commands.push_back(std::string(linkOpenerPath) + " " + link);
        result.status = ActionExecutionStatus::completed;
        // The joined line is for reading only and is not handed to a shell. The "&&" reflects the
        // real run, where a later command starts only if the earlier one succeeded.
        result.message = "Dry run: " + updateExecutorJoined(commands, " && ");
        return result;
    }

    // Empty means no failure so far; otherwise it holds the status of the first command that
    // failed, since nothing more is started after it.
    std::optional<std::int32_t> failure;
    if (!tokens.empty()) {
        const auto output = processRunner_->run(brew, brewArguments, homebrewTimeoutSeconds);
        result.standardOutput += output.standardOutput;
        result.standardError += output.standardError;
        // Output is stored before the status is judged, so the user sees what brew printed in a
        // failed run too.
        if (output.terminationStatus != 0) failure = output.terminationStatus;
    }
    for (const auto& link : links) {
        // Also covers a failed brew run: in that case no link is opened at all.
        if (failure) break;
        // The opener hands the link to its handler and ends; its status says whether it could.
        const auto output = processRunner_->run(linkOpenerPath, {link}, linkOpenerTimeoutSeconds);
        result.standardOutput += output.standardOutput;
        result.standardError += output.standardError;
        if (output.terminationStatus != 0) failure = output.terminationStatus;
    }
    if (failure) {
        result.status = ActionExecutionStatus::failed;
        result.message = "App update command failed with exit code " + std::to_string(*failure) + ".";
    } else {
        result.status = ActionExecutionStatus::completed;
        result.message = "App update command completed.";
    }
    return result;
}

void to_json(Json& json, const AppUpdateExecutionResult& result) {
    json = Json{{"candidates", result.candidates},
                {"status", result.status},
                {"message", result.message},
                {"standardOutput", result.standardOutput},
                {"standardError", result.standardError}};
}

void from_json(const Json& json, AppUpdateExecutionResult& result) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for an update execution result.");
    // Filled separately and moved at the end, so a throwing member leaves the caller's result as
    // it was.
    AppUpdateExecutionResult decoded;
    decoded.candidates = requireMember<std::vector<ScanCandidate>>(json, "candidates");
    decoded.status = requireMember<ActionExecutionStatus>(json, "status");
    decoded.message = requireMember<std::string>(json, "message");
    decoded.standardOutput = requireMember<std::string>(json, "standardOutput");
    decoded.standardError = requireMember<std::string>(json, "standardError");
    result = std::move(decoded);
}

SoftwareUpdateHandoffPlan SoftwareUpdateHandoffPlanner::plan(HomeLayoutKind layout) const {
    if (layout == HomeLayoutKind::freedesktop) {
        // Link and command are empty in this layout, so a caller must check for that before trying
        // to run the plan; only the message is meant for use.
        return {"", {}, "System updates are installed with your system's software updater."};
    }
    return plan();
}

SoftwareUpdateHandoffPlan SoftwareUpdateHandoffPlanner::plan() const {
    const std::string link = "x-apple.systempreferences:com.apple.Software-Update-Settings.extension";
    // The command is a ready argument list, program first. This link takes its own way through the
    // plan, because isAcceptableHandoff accepts only the App Store scheme.
    return {link, {AppUpdateExecutor::linkOpenerPath, link},
            "macOS updates are installed through System Settings / Software Update."};
}

void to_json(Json& json, const SoftwareUpdateHandoffPlan& plan) {
    json = Json{{"handoffURL", plan.handoffURL}, {"command", plan.command}, {"message", plan.message}};
}

void from_json(const Json& json, SoftwareUpdateHandoffPlan& plan) {
    if (!json.is_object()) throw CorvaneError("Expected a JSON object for a hand-off plan.");
    // The values follow the declared order of the plan's fields. All three are read before the
    // assignment happens, so a missing member throws and leaves the old plan unchanged.
    plan = {requireMember<std::string>(json, "handoffURL"), requireMember<std::vector<std::string>>(json, "command"),
            requireMember<std::string>(json, "message")};
}

} // namespace corvane
