/*
 * Turns a review action on a found file into a command for the Linux desktop, and runs it.
 * Planning expands the candidate's path and builds the program, arguments and display name without
 * starting anything. Execution takes such a plan, checks the path again, and then either describes
 * the command for a dry run or hands it to the process runner. Skips, failures and successes all
 * come back as a result that carries the plan, so callers can show what was attempted.
 */
#include "CorvaneCore/Files/FileReviewActions.hpp"

#include <nlohmann/json.hpp>
#include <system_error>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"

namespace corvane {

namespace fs = std::filesystem;

std::string_view toString(FileReviewAction action) { return kFileReviewActionNames.name(action); }

std::optional<FileReviewAction> parseFileReviewAction(std::string_view rawValue) {
    return kFileReviewActionNames.parse(rawValue);
}

// The array is a compile-time constant with static storage, so the reference remains valid after
// the call.
const std::array<FileReviewAction, 3>& allFileReviewActions() {
    static constexpr auto all = kFileReviewActionNames.allCases();
    return all;
}

void to_json(nlohmann::json& json, const FileReviewActionPlan& plan) {
    json = nlohmann::json{
        {"action", plan.action},
        {"displayName", plan.displayName},
        {"command", plan.command},
        {"arguments", plan.arguments},
        {"path", plan.path},
    };
}

// Decoding goes through a local value, so plan is replaced only once every member has been read.
void from_json(const nlohmann::json& json, FileReviewActionPlan& plan) {
    FileReviewActionPlan decoded;
    decoded.action = requireMember<FileReviewAction>(json, "action");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.command = requireMember<std::string>(json, "command");
    decoded.arguments = requireMember<std::vector<std::string>>(json, "arguments");
    decoded.path = requireMember<std::string>(json, "path");
    plan = std::move(decoded);
}

void to_json(nlohmann::json& json, const FileReviewActionResult& result) {
    json = nlohmann::json{
        {"plan", result.plan},
        {"status", result.status},
        {"message", result.message},
        {"standardOutput", result.standardOutput},
        {"standardError", result.standardError},
    };
}

// The nested plan is decoded by its own from_json, and result is assigned only after all five
// members succeeded.
void from_json(const nlohmann::json& json, FileReviewActionResult& result) {
    FileReviewActionResult decoded;
    decoded.plan = requireMember<FileReviewActionPlan>(json, "plan");
    decoded.status = requireMember<ActionExecutionStatus>(json, "status");
    decoded.message = requireMember<std::string>(json, "message");
    decoded.standardOutput = requireMember<std::string>(json, "standardOutput");
    decoded.standardError = requireMember<std::string>(json, "standardError");
    result = std::move(decoded);
}

std::string fileURI(std::string_view absolutePath) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : absolutePath) {
        // Without the unsigned conversion, bytes of non-ASCII names could be negative and index
        // outside hex. In UTF-8 "é" is C3 A9 and becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                           byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 0x0F];
        }
    }
    return uri;
}

namespace {

// A call of one org.freedesktop.FileManager1 method with one item. The percent-encoded address
// holds no quote or backslash, so it sits safely inside the GVariant string-array literal.
std::vector<std::string> fileManagerCall(std::string_view method, const std::string& path) {
    // ShowItems and ShowItemProperties both take an array of addresses and a startup id, so one
    // argument list serves both and only the method name differs.
    return {"call",
            "--session",
            "--dest",
            "org.freedesktop.FileManager1",
            "--object-path",
            "/org/freedesktop/FileManager1",
            "--method",
            "org.freedesktop.FileManager1." + std::string(method),
            "['" + fileURI(path) + "']",
            "''"};
}

FileReviewActionResult earlyResult(const FileReviewActionPlan& plan, ActionExecutionStatus status, std::string message) {
    return FileReviewActionResult{plan, status, std::move(message), {}, {}};
}

// The error_code overload keeps this from throwing on a file system error; such a path counts as
// missing. Links are followed, so a link whose target is gone counts as missing too.
bool itemExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// The written path, and the same path with its parent folder's links resolved.
bool isSystemCritical(const fs::path& path) {
    if (FileSystemUtilities::isInSystemCriticalPath(path)) return true;
    std::error_code error;
    // Only the parent is resolved, so a link is judged by where it lies and not by what it points
    // to. If "/home/a/l" links to "/usr", the item "/home/a/l/x" is also checked as "/usr/x".
    const auto parent = fs::weakly_canonical(path.parent_path(), error);
    return !error && FileSystemUtilities::isInSystemCriticalPath(parent / path.filename());
}

} // namespace

// A null runner is replaced by a default ProcessRunner, so execute() can use runner_ without a
// null check. The layout affects only the file manager's name in the texts.
FileReviewActionExecutor::FileReviewActionExecutor(fs::path homeDirectory, std::shared_ptr<const ProcessRunning> runner,
                                                   HomeLayoutKind layout)
    : homeDirectory_(std::move(homeDirectory)),
      runner_(runner ? std::move(runner) : std::make_shared<const ProcessRunner>()),
      layout_(layout) {}

// Returns no plan when the candidate has no path or the expanded path is not absolute. Existence
// is not checked here, since the file may vanish before the plan runs; execute() checks it then.
std::optional<FileReviewActionPlan> FileReviewActionExecutor::plan(FileReviewAction action,
                                                                   const ScanCandidate& candidate) const {
    if (!candidate.path) return std::nullopt;
    const fs::path item = FileSystemUtilities::expandingHomeRelativePath(*candidate.path, homeDirectory_);
    // A relative path would be resolved against whatever folder the app runs in.
    if (!item.is_absolute()) return std::nullopt;
    const std::string path = item.string();
    const std::string& name = candidate.displayName;
    const std::string fileManager{PlatformTerms(layout_)[PlatformTerm::finder]};
    switch (action) {
    case FileReviewAction::revealInFinder:
        return FileReviewActionPlan{action, "Reveal " + name + " in " + fileManager, gdbusPath,
                                    fileManagerCall("ShowItems", path), path};
    case FileReviewAction::getInfo:
        return FileReviewActionPlan{action, "Show " + fileManager + " info for " + name, gdbusPath,
                                    fileManagerCall("ShowItemProperties", path), path};
    case FileReviewAction::quickLook:
        return FileReviewActionPlan{action, "Quick Look " + name, xdgOpenPath, {fileURI(path)}, path};
    }
    // Reached only if action holds a value outside the three enumerators.
    return std::nullopt;
}

// The checks look at plan.path, while the run uses plan.command and plan.arguments, so whoever
// builds a plan must keep them about the same item. A failed check gives a skipped result and
// starts no process.
FileReviewActionResult FileReviewActionExecutor::execute(const FileReviewActionPlan& plan, bool dryRun) const {
    const fs::path item(plan.path);
    if (!item.is_absolute()) {
        return earlyResult(plan, ActionExecutionStatus::skipped, "Skipped because the path is not absolute.");
    }
    if (!itemExists(item)) return earlyResult(plan, ActionExecutionStatus::skipped, "Skipped because the file no longer exists.");
    if (isSystemCritical(item)) {
        return earlyResult(plan, ActionExecutionStatus::skipped, "Skipped because the path is system critical.");
    }
    // Placed after the checks, so a dry run reports the same skips as a real one. The command and
    // its arguments are joined with spaces and not quoted, so the text is for reading only.
    if (dryRun) {
        return earlyResult(plan, ActionExecutionStatus::completed, "Dry run: " + joinedText([&] {
                               auto parts = plan.arguments;
                               parts.insert(parts.begin(), plan.command);
                               return parts;
                           }(), " "));
    }

    ProcessOutput output = runner_->run(plan.command, plan.arguments, timeoutSeconds);
    // Only revealing has this second try, because opening the parent folder still leads the user
    // to the item; it would not show file information or a preview.
    if (output.terminationStatus != 0 && plan.action == FileReviewAction::revealInFinder) {
        // No file manager answers on the session bus: show the folder that holds the item.
        ProcessOutput fallback = runner_->run(xdgOpenPath, {fileURI(item.parent_path().string())}, timeoutSeconds);
        // The first error text is put before the second, with a line break only when both have
        // content.
        if (!output.standardError.empty() && !fallback.standardError.empty()) output.standardError += '\n';
        fallback.standardError = output.standardError + fallback.standardError;
        // From here the second run's exit status decides the outcome. If opening the folder
        // worked, the result is completed, and the first error text is still kept in
        // standardError.
        output = std::move(fallback);
    }

    FileReviewActionResult result{plan, ActionExecutionStatus::completed, plan.displayName + " completed.",
                                  std::move(output.standardOutput), std::move(output.standardError)};
    // Only the two output strings were moved out above, so the exit status can still be read here.
    if (output.terminationStatus != 0) {
        result.status = ActionExecutionStatus::failed;
        result.message = plan.displayName + " failed with exit code " + std::to_string(output.terminationStatus) + ".";
    }
    return result;
}

} // namespace corvane
