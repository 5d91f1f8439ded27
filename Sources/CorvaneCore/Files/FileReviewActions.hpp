#pragma once

// Look-only review actions on a finding: show it in the file manager, open the file manager's
// properties window for it, or preview it with the default application. Nothing changes on disk
// and no confirmation is needed. Each action is planned first (executable, arguments, a sentence
// naming it); a dry run reports the plan, a real run executes it through the process runner.
//
// Items reach the tools only as percent-encoded "file://" addresses, so no path text can ever be
// read as an option or break out of a D-Bus argument. A relative path gets no plan.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

enum class FileReviewAction { revealInFinder, getInfo, quickLook };

inline constexpr EnumTable<FileReviewAction, 3> kFileReviewActionNames{{{
    {FileReviewAction::revealInFinder, "revealInFinder"},
    {FileReviewAction::getInfo, "getInfo"},
    {FileReviewAction::quickLook, "quickLook"},
}}};

std::string_view toString(FileReviewAction action);
std::optional<FileReviewAction> parseFileReviewAction(std::string_view rawValue);
const std::array<FileReviewAction, 3>& allFileReviewActions();
CORVANE_JSON_ENUM(FileReviewAction, kFileReviewActionNames)

struct FileReviewActionPlan {
    FileReviewAction action = FileReviewAction::revealInFinder;
    std::string displayName;
    std::string command;                // absolute path of the executable
    std::vector<std::string> arguments; // passed one by one, no shell
    std::string path;                   // absolute path of the item

    bool operator==(const FileReviewActionPlan&) const = default;
};

struct FileReviewActionResult {
    FileReviewActionPlan plan;
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;
    std::string standardOutput;
    std::string standardError;

    bool operator==(const FileReviewActionResult&) const = default;
};

void to_json(nlohmann::json& json, const FileReviewActionPlan& plan);
void from_json(const nlohmann::json& json, FileReviewActionPlan& plan);
void to_json(nlohmann::json& json, const FileReviewActionResult& result);
void from_json(const nlohmann::json& json, FileReviewActionResult& result);

// "file://" followed by the path with every byte other than letters, digits, "-._~" and "/"
// written as %XX.
std::string fileURI(std::string_view absolutePath);

class FileReviewActionExecutor {
public:
    static constexpr const char* gdbusPath = "/usr/bin/gdbus";
    static constexpr const char* xdgOpenPath = "/usr/bin/xdg-open";
    static constexpr double timeoutSeconds = 60;

    // Without a runner the real process runner is used. `layout` picks the file manager's name in
    // the plans' titles ("Reveal <name> in Finder" as named, "in Files" here).
    explicit FileReviewActionExecutor(std::filesystem::path homeDirectory,
                                      std::shared_ptr<const ProcessRunning> runner = nullptr,
                                      HomeLayoutKind layout = HomeLayoutKind::macOS);

    // Nothing when the candidate has no path or its path is not absolute after "~" expansion.
    std::optional<FileReviewActionPlan> plan(FileReviewAction action, const ScanCandidate& candidate) const;

    // Skips a vanished item, a system-critical or relative path; a dry run starts nothing. A
    // reveal the file manager's D-Bus service refuses falls back to opening the parent folder.
    // Never throws.
    FileReviewActionResult execute(const FileReviewActionPlan& plan, bool dryRun) const;

    const std::filesystem::path& homeDirectory() const { return homeDirectory_; }

private:
    std::filesystem::path homeDirectory_;
    std::shared_ptr<const ProcessRunning> runner_;
    HomeLayoutKind layout_;
};

} // namespace corvane
