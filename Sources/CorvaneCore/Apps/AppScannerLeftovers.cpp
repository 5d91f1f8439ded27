/*
 * Finds files and folders that apps no longer installed have left in the user's home, and joins
 * them with installer and update candidates into the Apps scan result. Installed identifiers and
 * names are gathered first; then the entries of each support root are sorted, cut to a budget,
 * given an identity read from their names, and dropped if an installed app accounts for them. What
 * remains is measured and kept if it is large enough for its folder's role. That role travels with
 * the root from the table through to the size limit, the review flag and the budget message.
 */
#include "CorvaneCore/Apps/AppScanner.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>

#include <unicode/locid.h>

#include "CorvaneCore/Apps/AppNameText.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

// Serves both as the score given to identifier matches and as the gate they must pass. The gate
// tests with "<", so exactly 0.85 passes, while 0.45 stops before anything is measured.
constexpr double kLeftoverHighScore = 0.85;
constexpr double kLeftoverLowScore = 0.45;
// Both limits are inclusive and in bytes: 5 x 1024 x 1024 for small settings-like roles, 1024 x
// 1024 for data roles.
constexpr std::int64_t kLeftoverSmallRoleMinimumBytes = 5'242'880;
constexpr std::int64_t kLeftoverDataRoleMinimumBytes = 1'048'576;

constexpr const char* kLeftoverReason =
    "This support item appears to belong to an app that is not currently installed. Corvane links leftovers by "
    "bundle identifier or app-name evidence and requires review before removal.";
constexpr const char* kLeftoverBudgetRecovery =
    "Corvane summarized this category to prevent huge manual review lists. Run Deep Scan or open the Apps section "
    "for a narrower app-specific leftover review.";

// "0.85": two decimals, whatever the process locale.
std::string leftoverScoreText(double score) {
    std::array<char, 32> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), score, std::chars_format::fixed, 2);
    // std::to_chars writes no terminating zero, so the length has to come from written.ptr.
    return std::string(buffer.data(), written.ptr);
}

// Characters, not bytes, of UTF-8 text.
std::size_t leftoverCharacterCount(std::string_view text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, and every other byte starts a character.
    // "é" is C3 A9: C3 counts, A9 does not, giving 1.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool leftoverRoleIsOneOf(std::string_view role, std::initializer_list<std::string_view> roles) {
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

} // namespace

// Each pair is a home-relative folder and its role. A role added here must also be listed in
// shouldSurfaceLeftover, which refuses roles it does not know, so items of an unlisted role would
// be measured and then dropped.
const std::vector<std::pair<std::string, std::string>>& AppScanner::leftoverRoots() {
    static const std::vector<std::pair<std::string, std::string>> roots{
        {"Library/Application Support", "application-support"},
        {"Library/Caches", "cache"},
        {"Library/Logs", "logs"},
        {"Library/Preferences", "preferences"},
        {"Library/Saved Application State", "saved-state"},
        {"Library/Containers", "container"},
        {"Library/Application Scripts", "application-scripts"},
        {"Library/WebKit", "webkit-data"},
        {"Library/HTTPStorages", "http-storage"},
        {"Library/LaunchAgents", "launch-agent"},
    };
    return roots;
}

// The pair is rows surfaced, then entries inspected, and both apply to each root folder
// separately. Depth 4 gives 40 and 350, depths 5 to 8 give 90 and 900, and depth 9 gives 180 and
// 2500.
std::pair<std::size_t, std::size_t> AppScanner::leftoverBudgets(int maximumTraversalDepth) {
    if (maximumTraversalDepth < 5) return {40, 350};
    if (maximumTraversalDepth <= 8) return {90, 900};
    return {180, 2500};
}

bool AppScanner::isProtectedLeftoverIdentifier(std::string_view identifier) {
    const auto folded = asciiLowercased(identifier);
    // The bare identifier is tested apart from the dotted prefix, so "com.apple.mail" is protected
    // while "com.applesauce.mail" is not.
    return folded == "com.apple" || folded.starts_with("com.apple.") || folded.starts_with("apple.") ||
           folded.starts_with("system.");
}

// A case-sensitive prefix test, not a full syntax check. An identifier with another first label,
// such as "de.example.app", is treated as a plain name and so ends with the low score.
bool AppScanner::isReverseDNSIdentifier(std::string_view identifier) {
    for (const auto prefix : {"com.", "org.", "io.", "net.", "dev.", "app."}) {
        if (identifier.starts_with(prefix)) return true;
    }
    return false;
}

// Turns an entry name into an identifier, an app name and a flag telling whether it may be a
// leftover at all. "com.example.Editor.savedState" becomes identifier "com.example.Editor" with
// app name "Editor".
LeftoverIdentity AppScanner::inferredLeftoverIdentity(std::string_view itemName) {
    std::string base(itemName);
    if (base.ends_with(".plist") || base.ends_with(".bom")) {
        base.erase(base.rfind('.'));
    } else if (base.ends_with(".savedState")) {
        // 11 is the length of ".savedState", dot included.
        base.erase(base.size() - 11);
    }
    // Must run before the reverse-DNS test, because "com.apple.mail" would pass that one as well
    // and become a candidate.
    if (isProtectedLeftoverIdentifier(base)) return {base, base, false};
    if (isReverseDNSIdentifier(base)) {
        std::string last;
        // Keeps the last non-empty label. find() returns npos after the final dot, min() clamps it
        // to the size, and start then passes the size and ends the loop. For "com.example." the
        // empty tail is skipped and "example" stays.
        for (std::size_t start = 0; start <= base.size();) {
            const auto end = std::min(base.find('.', start), base.size());
            if (end > start) last = base.substr(start, end - start);
            start = end + 1;
        }
        return {base, last.empty() ? base : last, true};
    }
    if (leftoverCharacterCount(base) < 3 || AppNameText::containsIgnoringCase(base, "Apple") ||
        AppNameText::containsIgnoringCase(base, "macOS") || base.starts_with(".")) {
        return {base, base, false};
    }
    // The "name:" mark keeps a name from being taken for an identifier: the ownership test returns
    // false for it at once, and leftoverConfidence gives it the low score because it has no
    // reverse-DNS prefix.
    return {"name:" + normalizedName(base), base, true};
}

bool AppScanner::isOwnedByInstalledApp(std::string_view identifier, const std::set<std::string>& installedIdentifiers) {
    // Names are matched against installed names, never against identifiers.
    if (identifier.starts_with("name:")) return false;
    for (const auto& installed : installedIdentifiers) {
        if (identifier == installed) return true;
        // The dot must follow the whole installed identifier: "com.example.app" owns
        // "com.example.app.helper" but not "com.example.application". The size test comes first so
        // that the index stays inside the text.
        if (identifier.size() > installed.size() && identifier.starts_with(installed) &&
            identifier[installed.size()] == '.') {
            return true;
        }
        // The same rule the other way round: a vendor folder "com.example" counts as owned while
        // "com.example.app" is installed.
        if (installed.size() > identifier.size() && std::string_view(installed).starts_with(identifier) &&
            installed[identifier.size()] == '.') {
            return true;
        }
    }
    return false;
}

LeftoverConfidence AppScanner::leftoverConfidence(const std::string& identifier) {
    if (isReverseDNSIdentifier(identifier)) return {"high", kLeftoverHighScore, "Exact bundle identifier match."};
    return {"low", kLeftoverLowScore, "Name-only match; user review is required before cleanup."};
}

// Applies the confidence gate first, then the limit for the role. A 3 MiB cache surfaces, while a
// 3 MiB preferences item does not.
bool AppScanner::shouldSurfaceLeftover(std::int64_t sizeBytes, std::string_view role, double confidenceScore) {
    if (confidenceScore < kLeftoverHighScore) return false;
    if (leftoverRoleIsOneOf(role, {"preferences", "saved-state", "application-scripts", "launch-agent", "receipt"})) {
        return sizeBytes >= kLeftoverSmallRoleMinimumBytes;
    }
    if (leftoverRoleIsOneOf(role, {"application-support", "cache", "logs", "container", "webkit-data", "http-storage"})) {
        return sizeBytes >= kLeftoverDataRoleMinimumBytes;
    }
    return false;
}

bool AppScanner::leftoverRoleHoldsUserData(std::string_view role) {
    return leftoverRoleIsOneOf(role, {"application-support", "container", "webkit-data", "http-storage"});
}

AppScanResult AppScanner::leftoverCandidates(const std::vector<AppRecord>& installedApps, const ScanContext& context,
                                             fsu::UnreadableTally* unreadable) const {
    std::set<std::string> installedIdentifiers;
    std::set<std::string> installedNames;
    for (const auto& app : installedApps) {
        if (app.bundleIdentifier) installedIdentifiers.insert(*app.bundleIdentifier);
        installedNames.insert(normalizedName(app.name));
    }
    const auto [rowBudget, inspectionBudget] = leftoverBudgets(context.maximumTraversalDepth);
    // Measuring uses a depth of at most 4 however deep the scan is set, so a scan depth of 9 still
    // measures with 4.
    const int sizeDepth = std::min(context.maximumTraversalDepth, 4);
    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);

    AppScanResult result;
    // Shared by all roots, so a folder reached through two of them is handled once, under the role
    // of the root that comes first.
    std::set<std::string> seen;
    // The roots as named, and under the freedesktop layout their twins: support folders
    // (~/.config, ~/.local/share, ~/.local/state), the XDG cache folder, and Flatpak's per-app
    // data folders (~/.var/app), which are what containers are there.
    std::vector<std::pair<std::filesystem::path, std::string>> roots;
    const bool freedesktop = context.homeLayout.kind() == HomeLayoutKind::freedesktop;
    for (const auto& [relative, role] : leftoverRoots()) {
        roots.emplace_back(context.homeDirectory / relative, role);
        if (!freedesktop) continue;
        if (role == "application-support") {
            for (auto& folder : context.homeLayout.programSupportFolders(context.homeDirectory)) {
                roots.emplace_back(std::move(folder), role);
            }
            if (auto stateHome = context.homeLayout.freedesktopStateHome()) roots.emplace_back(std::move(*stateHome), role);
        } else if (role == "cache") {
            if (auto cacheHome = context.homeLayout.freedesktopCacheHome()) roots.emplace_back(std::move(*cacheHome), role);
        } else if (role == "container") {
            roots.emplace_back(context.homeDirectory / ".var/app", role);
        }
    }
    // Names of installed applications include, here, their packages' and programs' names, so a
    // folder named after either is never taken for a leftover.
    for (const auto& app : installedApps) {
        for (const char* key : {"package", "snapName"}) {
            if (const auto found = app.metadata.find(key); found != app.metadata.end()) {
                installedNames.insert(normalizedName(found->second));
            }
        }
        if (const auto found = app.metadata.find("executable"); found != app.metadata.end()) {
            installedNames.insert(normalizedName(std::filesystem::path(found->second).filename().string()));
        }
    }
    for (const auto& [folder, role] : roots) {
        std::vector<std::string> names;
        if (const auto entries = fsu::folderEntries(folder, {.includeHidden = false, .typeEveryEntry = false})) {
            for (const auto& entry : *entries) names.push_back(entry.name);
        } else {
            fsu::noteIfUnlistable(folder, unreadable);
        }
        // Sorting comes before the budget cut, so the order of names, not the order the folder was
        // listed in, decides which entries are inspected.
        std::stable_sort(names.begin(), names.end(),
                         [&](const std::string& a, const std::string& b) { return collator.compare(a, b) < 0; });
        bool overBudget = names.size() > inspectionBudget;
        const auto inspected = std::min(names.size(), inspectionBudget);

        std::size_t surfaced = 0;
        for (std::size_t index = 0; index < inspected; ++index) {
            const auto& name = names[index];
            const auto item = fsu::standardizedPath(folder / name);
            if (!seen.insert(item.string()).second) continue;
            // Tested after the duplicate check and before any identity work. Once the rows are
            // full, one more unseen entry is enough to set the flag, whether or not it is a
            // leftover; if the last row is filled by the last entry, no issue is raised.
            if (surfaced >= rowBudget) {
                overBudget = true;
                continue;
            }
            const auto identity = inferredLeftoverIdentity(name);
            if (!identity.isCandidate) continue;
            if (isOwnedByInstalledApp(identity.identifier, installedIdentifiers)) continue;
            // The name test catches what the identifier test lets through: "com.other.Editor" is
            // dropped when an installed app's normalized name equals that of "Editor".
            if (installedNames.contains(normalizedName(identity.appName))) continue;
            const auto confidence = leftoverConfidence(identity.identifier);
            // A name-only match never surfaces, so it is not measured.
            if (confidence.score < kLeftoverHighScore) continue;
            fsu::WalkOptions walk;
            walk.maximumDepth = sizeDepth;
            walk.cancellationToken = context.cancellationToken.get();
            walk.unreadable = unreadable;
            // Noted before the size test, so that an item dropped as too small can still be
            // counted as unreadable.
            fsu::noteIfUnlistable(item, unreadable);
            const auto size = fsu::directorySize(item, walk);
            if (!shouldSurfaceLeftover(size, role, confidence.score)) continue;

            ScanCandidate candidate;
            candidate.module = CorvaneModule::apps;
            candidate.kind = CandidateKind::appLeftover;
            candidate.displayName = name;
            candidate.path = fsu::pathRelativeToHome(item, context.homeDirectory);
            candidate.sizeBytes = size;
            candidate.safety = SafetyClassification::reviewRecommended;
            candidate.behavior = RemovalBehavior::moveToTrash;
            candidate.reason = kLeftoverReason;
            candidate.metadata = {
                {"inferredBundleIdentifier", identity.identifier},
                {"inferredAppName", identity.appName},
                {"leftoverRole", role},
                {"confidence", confidence.level},
                {"confidenceScore", leftoverScoreText(confidence.score)},
                {"confidenceReason", confidence.reason},
                // Support data, containers and web storage hold what the user made: each is reviewed
                // on its own, never in a batch.
                {"manualReviewRequired", leftoverRoleHoldsUserData(role) ? "true" : "false"},
            };
            candidate.detectedAt = std::chrono::system_clock::now();
            result.candidates.push_back(std::move(candidate));
            ++surfaced;
        }
        // Raised per root folder, so a role with several folders can produce several issues. Rows
        // already found in the folder are kept.
        if (overBudget) {
            ScanIssue issue;
            issue.module = CorvaneModule::apps;
            issue.message = "App leftovers scan reached the " + role + " review budget after inspecting " +
                            std::to_string(inspected) + " item(s).";
            issue.recovery = kLeftoverBudgetRecovery;
            result.issues.push_back(std::move(issue));
        }
    }
    return result;
}

AppScanResult AppScanner::scan(const ScanContext& context) const {
    const auto inventory = appInventory(context, false);
    fsu::UnreadableTally unreadable;
    // One tally is passed through the leftover and installer searches, so the issue about
    // unreadable items must be appended after both have run.
    auto result = leftoverCandidates(inventory, context, &unreadable);
    auto installers = installerCandidates(context, &unreadable);
    for (auto& candidate : installers.candidates) result.candidates.push_back(std::move(candidate));
    for (auto& issue : installers.issues) result.issues.push_back(std::move(issue));
    for (auto& candidate : appUpdateCandidates(inventory, context)) result.candidates.push_back(std::move(candidate));
    // Installed programs are measured where the system keeps them, which is not the user's to read;
    // the places read here are the user's own.
    appendUnreadableItemsIssue(result.issues, CorvaneModule::apps, "Apps scan", unreadable, context.homeLayout.kind());
    return result;
}

} // namespace corvane
