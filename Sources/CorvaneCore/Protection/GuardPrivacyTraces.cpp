// The privacy traces the protection scan reports: browser histories, cookies and download lists,
// the login keychain, Firefox profile databases and the recent-item lists. They are found by
// presence and measured by size only; no content is read and nothing is changed here.
//
// Browser profiles are found through the browser table (Foundation/BrowserProfileLocations): under
// the freedesktop layout a Chrome store is also looked for in ~/.config/google-chrome and, as its
// Chromium twin, in ~/.config/chromium, and Firefox profiles also in ~/.mozilla/firefox, each right
// after the Mac place; the desktop's recent-file list (recently-used.xbel in the data folder)
// follows the Mac recent-item lists. Labels, reasons and metadata stay those of the Mac rows.

#include <array>
#include <chrono>

#include "CorvaneCore/Foundation/BrowserProfileLocations.hpp"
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

// A Chrome row's store inside the profile root ("Default/History"), or empty for other rows.
std::string_view chromeStoreInProfile(const PrivacyStoreRow& row) {
    const auto* chrome = browserProfileLocation("Google Chrome");
    if (row.browser != chrome->browser || !row.location.starts_with(chrome->macProfileRoot)) return {};
    return row.location.substr(chrome->macProfileRoot.size() + 1);
}

struct PrivacyStorePlace {
    fs::path location;
    std::string label;
    std::string browser;
};

// Where a store row is looked for: as written, then (freedesktop) at the Linux twins of its
// browser's profile; a Chrome store also in Chromium's profile, labelled for Chromium.
std::vector<PrivacyStorePlace> privacyStorePlaces(const PrivacyStoreRow& row, const ScanContext& context) {
    std::vector<PrivacyStorePlace> places{
        {context.homeDirectory / row.location, std::string(row.label), std::string(row.browser)}};
    const auto inProfile = chromeStoreInProfile(row);
    if (inProfile.empty()) return places;
    for (const std::string_view browser : {"Google Chrome", "Chromium"}) {
        const auto* table = browserProfileLocation(browser);
        std::string label(row.label);
        if (browser == "Chromium") label.replace(0, std::string_view("Chrome").size(), "Chromium");
        for (const auto& root : browserProfileRoots(*table, context.homeLayout, context.homeDirectory)) {
            const fs::path location = root / inProfile;
            if (location == places.front().location) continue;
            places.push_back({location, label, std::string(browser)});
        }
    }
    return places;
}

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

// The folders directly inside each Firefox profiles folder the layout looks at (the Mac one
// first), in listing order (hidden ones and links left out); none for a folder that can't be listed.
std::vector<fs::path> firefoxProfileFolders(const ScanContext& context) {
    std::vector<fs::path> folders;
    const auto* firefox = browserProfileLocation("Firefox");
    for (const auto& root : browserProfileRoots(*firefox, context.homeLayout, context.homeDirectory)) {
        const auto entries = FileSystemUtilities::folderEntries(root);
        if (!entries) continue;
        for (const auto& entry : *entries) {
            if (entry.kind == FileSystemUtilities::EntryKind::folder) folders.push_back(root / entry.name);
        }
    }
    return folders;
}

} // namespace

std::vector<ScanCandidate> GuardScanner::privacyCandidates(const ScanContext& context) {
    std::vector<ScanCandidate> candidates;
    for (const auto& row : kPrivacyStoreRows) {
        for (const auto& place : privacyStorePlaces(row, context)) {
            if (!privacyItemExists(place.location)) continue;
            const bool highRisk = row.safety == SafetyClassification::highRisk;
            ScanCandidate candidate = privacyCandidate(place.location, context, place.label);
            candidate.safety = row.safety;
            candidate.behavior = row.behavior;
            candidate.reason = highRisk ? kSavedPasswordReason : kPrivacyTraceReason;
            candidate.metadata = {
                {"browser", place.browser},
                {"profile", std::string(row.profile)},
                {"privacyType", place.label},
                {"downloadsPreserved", "true"},
                {"requiresBrowserClosePrompt", row.browser == "Keychain" ? "false" : "true"},
            };
            candidates.push_back(std::move(candidate));
        }
    }
    for (auto& candidate : firefoxPrivacyCandidates(context)) candidates.push_back(std::move(candidate));
    return candidates;
}

std::vector<ScanCandidate> GuardScanner::firefoxPrivacyCandidates(const ScanContext& context) {
    std::vector<ScanCandidate> candidates;
    for (const auto& folder : firefoxProfileFolders(context)) {
        const std::string profile = folder.filename().string();
        for (const auto& [fileName, label] : kFirefoxProfileFiles) {
            const fs::path location = folder / fileName;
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
    std::vector<fs::path> locations;
    for (const auto& relative : kRecentItemLocations) locations.push_back(context.homeDirectory / relative);
    if (context.homeLayout.kind() == HomeLayoutKind::freedesktop) {
        locations.push_back(context.homeLayout.applicationDataFolder(context.homeDirectory) / "recently-used.xbel");
    }
    for (const auto& location : locations) {
        if (!privacyItemExists(location)) continue;
        ScanCandidate candidate = privacyCandidate(location, context, "Recent items list");
        candidate.reason = kRecentItemReason;
        candidate.metadata = {{"privacyType", "recent-items"}};
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

std::vector<fs::path> GuardScanner::browserExtensionRoots(const ScanContext& context) {
    std::vector<fs::path> roots{context.homeDirectory / "Library/Safari/Extensions"};
    for (const std::string_view browser : {"Google Chrome", "Chromium"}) {
        for (const auto& root : browserProfileRoots(*browserProfileLocation(browser), context.homeLayout,
                                                    context.homeDirectory)) {
            roots.push_back(root / "Default/Extensions");
        }
    }
    for (const auto& folder : firefoxProfileFolders(context)) roots.push_back(folder / "extensions");
    return roots;
}

} // namespace corvane
