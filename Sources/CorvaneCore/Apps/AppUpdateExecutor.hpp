#pragma once

// Runs the updates the user selected among the update findings of the Applications scan:
// Homebrew casks as one "brew upgrade --cask <tokens>", App Store updates by handing the
// "macappstore://showUpdatesPage" link to the desktop's opener ("/usr/bin/xdg-open", no shell,
// waited for up to 60 s: its exit status says whether the hand-off happened). It refuses unconfirmed runs, candidates with trust or signature
// warnings, cask tokens that are not plain names and links of any other scheme; a dry run only
// reports the commands. Never throws: every outcome is a result.
//
// SoftwareUpdateHandoffPlanner gives the fixed plan for the operating system's own updates.
//
// JSON: AppUpdateExecutionResult {"candidates", "status", "message", "standardOutput",
// "standardError"}; SoftwareUpdateHandoffPlan {"handoffURL", "command", "message"}.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct AppUpdateExecutionResult {
    std::vector<ScanCandidate> candidates;
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;
    std::string standardOutput;
    std::string standardError;

    bool operator==(const AppUpdateExecutionResult&) const = default;
};

void to_json(Json& json, const AppUpdateExecutionResult& result);
void from_json(const Json& json, AppUpdateExecutionResult& result);

class AppUpdateExecutor {
public:
    static constexpr const char* homebrewPreferredPath = "/opt/homebrew/bin/brew";
    static constexpr const char* homebrewFallbackPath = "/usr/local/bin/brew";
    static constexpr const char* linkOpenerPath = "/usr/bin/xdg-open";
    static constexpr double homebrewTimeoutSeconds = 600;
    static constexpr double linkOpenerTimeoutSeconds = 60;

    // The real process runner when left empty; `fileExists` decides whether the preferred
    // Homebrew path is there (a regular file test by default).
    explicit AppUpdateExecutor(std::shared_ptr<const ProcessRunning> processRunner = nullptr,
                               std::function<bool(const std::string&)> fileExists = {});

    AppUpdateExecutionResult update(const std::vector<ScanCandidate>& candidates, bool dryRun, bool confirmed) const;
    AppUpdateExecutionResult update(const ScanCandidate& candidate, bool dryRun, bool confirmed) const;

    // "caskToken" when present and not empty, else the path's (or display name's) last component
    // without its extension, lower-cased.
    static std::string caskToken(const ScanCandidate& candidate);
    // 1 to 128 of [A-Za-z0-9._-], starting with a letter or digit, without "..".
    static bool isAcceptableCaskToken(std::string_view token);
    // "handoffURL" present, with a scheme that is "macappstore" in any letter case.
    static bool isAcceptableHandoff(const ScanCandidate& candidate);
    static bool isUnsafe(const ScanCandidate& candidate);

private:
    std::shared_ptr<const ProcessRunning> processRunner_;
    std::function<bool(const std::string&)> fileExists_;
};

struct SoftwareUpdateHandoffPlan {
    std::string handoffURL;
    std::vector<std::string> command; // the opener, then the link
    std::string message;

    bool operator==(const SoftwareUpdateHandoffPlan&) const = default;
};

void to_json(Json& json, const SoftwareUpdateHandoffPlan& plan);
void from_json(const Json& json, SoftwareUpdateHandoffPlan& plan);

struct SoftwareUpdateHandoffPlanner {
    SoftwareUpdateHandoffPlan plan() const;
    // The freedesktop layout has no settings pane to open: no link, no command, and the message
    // names the system's software updater.
    SoftwareUpdateHandoffPlan plan(HomeLayoutKind layout) const;
};

} // namespace corvane
