#pragma once

// Clears one privacy trace (a `privacyItem` candidate: a browser store, a history file) by moving
// it to the Trash, behind a fixed chain of guards; the first guard that applies ends the call:
//
//   1 not a privacy item            2 high-risk or blocked        3 real run without a token that
//   4 no path                       5 a protected root               validates for the candidate
//   6 a system-critical location    7 not inside the home folder  8 a symbolic link
//   then: the browser named in "browser" still runs while "requiresBrowserClosePrompt" is "true"
//   9 dry run: what would happen   10 nothing there any more     11 moved / 12 the system's error
//
// A path is "~", "~/..." or absolute; any other text is refused with the home-folder sentence.
// Guards 5 to 7 test the path as written ("~" expanded) and with its folders resolved, so a link
// above the item is judged by where it leads. The move never follows a link: the item's folder is
// opened one component at a time without following links, the item is looked at inside that
// opened folder (guard 8 and the existence test) and moved out of it by name, so a link swapped
// in after the checks cannot redirect the move. A store's SQLite companions ("-wal", "-shm",
// "-journal"), which hold recent history too, move with it. A real run redeems its token right
// before the move, so one confirmation clears one item once.
//
// The browser guard runs for dry runs too: a dry run says what a real run would do.
// Nothing is thrown; every refusal changes nothing on disk.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Review/BrowserProcessDetector.hpp"

namespace corvane {

class TrashMoving;

struct PrivacyCleanupResult {
    ScanCandidate candidate;
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;

    bool operator==(const PrivacyCleanupResult&) const = default;
};

void to_json(nlohmann::json& json, const PrivacyCleanupResult& result);
void from_json(const nlohmann::json& json, PrivacyCleanupResult& result);

namespace PrivacyCleanupTexts {
inline constexpr std::string_view notPrivacyItem = "Only privacy items can be cleared by this workflow.";
inline constexpr std::string_view highRisk = "High-risk privacy items are never auto-cleared.";
inline constexpr std::string_view tokenRequired = "Privacy cleanup requires a fresh confirmation token.";
inline constexpr std::string_view pathRequired = "Privacy cleanup requires a file path.";
inline constexpr std::string_view protectedRoot =
    "Privacy cleanup will not touch filesystem, volume, users, or home-directory roots.";
inline constexpr std::string_view keptFolder =
    "Privacy cleanup will not take a folder the desktop keeps for itself and its programs whole.";
inline constexpr std::string_view systemCritical = "Privacy cleanup will not touch system-critical paths.";
// Names where the traces live by the layout's word ("user-library", "home-folder").
std::string outsideHomeFor(HomeLayoutKind layout);
inline constexpr std::string_view symbolicLink = "Privacy cleanup does not operate on symbolic links.";
inline constexpr std::string_view missing = "Privacy trace no longer exists.";
inline constexpr std::string_view moved = "Moved selected privacy trace to Trash.";
inline constexpr std::string_view changed = "Skipped because the item changed after it was confirmed.";
} // namespace PrivacyCleanupTexts

// The suffixes of the files SQLite keeps beside a database.
inline constexpr std::string_view kSQLiteCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

class PrivacyCleanupExecutor {
public:
    // The user's Trash, the live process list and the layout of this process.
    explicit PrivacyCleanupExecutor(std::filesystem::path homeDirectory);
    // `layout` names the places in the texts (PlatformTerms); no default.
    PrivacyCleanupExecutor(std::filesystem::path homeDirectory, std::shared_ptr<TrashMoving> trash,
                           BrowserProcessDetector browserDetector, HomeLayoutKind layout);

    const std::filesystem::path& homeDirectory() const { return homeDirectory_; }

    PrivacyCleanupResult clear(const ScanCandidate& candidate, const ActionConfirmationToken* confirmationToken,
                               bool dryRun) const;

private:
    std::filesystem::path homeDirectory_;
    std::filesystem::path resolvedHome_;
    std::shared_ptr<TrashMoving> trash_;
    BrowserProcessDetector browserDetector_;
    HomeLayoutKind layout_;
};

} // namespace corvane
