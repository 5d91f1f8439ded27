// The privacy traces the protection scan reports: browser histories, cookies and download lists,
// the login keychain, Firefox profile databases and the recent-item lists. They are found by
// presence and measured by size only; no content is read and nothing is changed here.

#include <array>
#include <chrono>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

constexpr char kPrivacyTraceReason[] =
    "Privacy traces should be reviewed by browser/profile before cleanup. Downloaded files are not removed by privacy "
    "cleanup.";
constexpr char kSavedPasswordReason[] =
    "Saved-password stores are high-risk privacy data. Corvane never auto-selects them and only guides manual review.";
constexpr char kRecentItemReason[] =
    "Recent item lists reveal local activity and can be cleared without deleting the files they reference.";
constexpr char kFirefoxProfilesFolder[] = "Library/Application Support/Firefox/Profiles";
constexpr int kPrivacyMeasureDepth = 3;

struct PrivacyStoreRow {
    std::string_view location;
    std::string_view label;
    std::string_view browser;
    std::string_view profile;
    SafetyClassification safety;
    RemovalBehavior behavior;
};

constexpr std::array<PrivacyStoreRow, 5> kPrivacyStoreRows{{
    {"Library/Safari/History.db", "Safari browsing history", "Safari", "Default",
     SafetyClassification::reviewRecommended, RemovalBehavior::moveToTrash},
    {"Library/Safari/Downloads.plist", "Safari downloads history", "Safari", "Default",
     SafetyClassification::reviewRecommended, RemovalBehavior::moveToTrash},
    {"Library/Application Support/Google/Chrome/Default/History", "Chrome browsing history", "Google Chrome", "Default",
     SafetyClassification::reviewRecommended, RemovalBehavior::moveToTrash},
    {"Library/Application Support/Google/Chrome/Default/Cookies", "Chrome cookies", "Google Chrome", "Default",
     SafetyClassification::reviewRecommended, RemovalBehavior::moveToTrash},
    {"Library/Keychains/login.keychain-db", "Saved passwords", "Keychain", "login", SafetyClassification::highRisk,
     RemovalBehavior::revealOnly},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kFirefoxProfileFiles{{
    {"places.sqlite", "Firefox browsing history and bookmarks"},
    {"cookies.sqlite", "Firefox cookies"},
    {"formhistory.sqlite", "Firefox form history"},
    {"webappsstore.sqlite", "Firefox local web storage"},
}};

constexpr std::array<std::string_view, 2> kRecentItemLocations{
    "Library/Application Support/com.apple.sharedfilelist", "Library/Preferences/com.apple.recentitems.plist"};

bool privacyItemExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

ScanCandidate privacyCandidate(const fs::path& location, const ScanContext& context, std::string displayName) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::guardModule;
    candidate.kind = CandidateKind::privacyItem;
    candidate.displayName = std::move(displayName);
    candidate.path = FileSystemUtilities::pathRelativeToHome(location, context.homeDirectory);
    candidate.sizeBytes =
        FileSystemUtilities::directorySize(location, kPrivacyMeasureDepth, context.cancellationToken.get());
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.behavior = RemovalBehavior::moveToTrash;
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

// The folders directly inside the Firefox profiles folder, in listing order (hidden ones and
// links left out); none when it can't be listed.
std::vector<std::string> firefoxProfileFolders(const ScanContext& context) {
    std::vector<std::string> names;
    const auto entries = FileSystemUtilities::folderEntries(context.homeDirectory / kFirefoxProfilesFolder);
    if (!entries) return names;
    for (const auto& entry : *entries) {
        if (entry.kind == FileSystemUtilities::EntryKind::folder) names.push_back(entry.name);
    }
    return names;
}

} // namespace

std::vector<ScanCandidate> GuardScanner::privacyCandidates(const ScanContext& context) {
    std::vector<ScanCandidate> candidates;
    for (const auto& row : kPrivacyStoreRows) {
        const fs::path location = context.homeDirectory / row.location;
        if (!privacyItemExists(location)) continue;
        const bool highRisk = row.safety == SafetyClassification::highRisk;
        ScanCandidate candidate = privacyCandidate(location, context, std::string(row.label));
        candidate.safety = row.safety;
        candidate.behavior = row.behavior;
        candidate.reason = highRisk ? kSavedPasswordReason : kPrivacyTraceReason;
        candidate.metadata = {
            {"browser", std::string(row.browser)},
            {"profile", std::string(row.profile)},
            {"privacyType", std::string(row.label)},
            {"downloadsPreserved", "true"},
            {"requiresBrowserClosePrompt", row.browser == "Keychain" ? "false" : "true"},
        };
        candidates.push_back(std::move(candidate));
    }
    for (auto& candidate : firefoxPrivacyCandidates(context)) candidates.push_back(std::move(candidate));
    return candidates;
}

std::vector<ScanCandidate> GuardScanner::firefoxPrivacyCandidates(const ScanContext& context) {
    std::vector<ScanCandidate> candidates;
    const fs::path profiles = context.homeDirectory / kFirefoxProfilesFolder;
    for (const auto& profile : firefoxProfileFolders(context)) {
        for (const auto& [fileName, label] : kFirefoxProfileFiles) {
            const fs::path location = profiles / profile / fileName;
            if (!privacyItemExists(location)) continue;
            const std::string displayName = std::string(label) + " (" + profile + ")";
            ScanCandidate candidate = privacyCandidate(location, context, displayName);
            candidate.reason = kPrivacyTraceReason;
            candidate.metadata = {
                {"browser", "Firefox"},
                {"profile", profile},
                {"privacyType", displayName},
                {"downloadsPreserved", "true"},
                {"requiresBrowserClosePrompt", "true"},
            };
            candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

std::vector<ScanCandidate> GuardScanner::recentItemCandidates(const ScanContext& context) {
    std::vector<ScanCandidate> candidates;
    for (const auto& relative : kRecentItemLocations) {
        const fs::path location = context.homeDirectory / relative;
        if (!privacyItemExists(location)) continue;
        ScanCandidate candidate = privacyCandidate(location, context, "Recent items list");
        candidate.reason = kRecentItemReason;
        candidate.metadata = {{"privacyType", "recent-items"}};
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::vector<fs::path> GuardScanner::browserExtensionRoots(const ScanContext& context) {
    std::vector<fs::path> roots{context.homeDirectory / "Library/Safari/Extensions",
                                context.homeDirectory / "Library/Application Support/Google/Chrome/Default/Extensions"};
    const fs::path profiles = context.homeDirectory / kFirefoxProfilesFolder;
    for (const auto& profile : firefoxProfileFolders(context)) roots.push_back(profiles / profile / "extensions");
    return roots;
}

} // namespace corvane
