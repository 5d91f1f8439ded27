#include "CorvaneCore/Protection/GuardScanner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "Protection/GuardScannerFixture.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class GuardPrivacyTraces : public testing::GuardScannerFixture {
protected:
    static std::vector<std::string> displayNames(const std::vector<ScanCandidate>& candidates) {
        std::vector<std::string> names;
        for (const auto& candidate : candidates) names.push_back(candidate.displayName);
        return names;
    }
};

TEST_F(GuardPrivacyTraces, AnEmptyHomeHasNoTracesAndOnlyTheFixedExtensionRoots) {
    EXPECT_TRUE(GuardScanner::privacyCandidates(context()).empty());
    EXPECT_TRUE(GuardScanner::recentItemCandidates(context()).empty());
    EXPECT_EQ(GuardScanner::browserExtensionRoots(context()),
              (std::vector<fs::path>{home / "Library/Safari/Extensions",
                                     home / "Library/Application Support/Google/Chrome/Default/Extensions"}));
}

TEST_F(GuardPrivacyTraces, StoreRowsCarryTheirLabelsSafetyAndMetadata) {
    write("Library/Keychains/login.keychain-db", std::string(5000, 'k'));
    write("Library/Application Support/Google/Chrome/Default/Cookies", "c");
    write("Library/Safari/History.db", "h");
    const auto candidates = GuardScanner::privacyCandidates(context());
    ASSERT_EQ(displayNames(candidates),
              (std::vector<std::string>{"Safari browsing history", "Chrome cookies", "Saved passwords"}));

    const auto& keychain = candidates[2];
    EXPECT_EQ(keychain.safety, SafetyClassification::highRisk);
    EXPECT_EQ(keychain.behavior, RemovalBehavior::revealOnly);
    EXPECT_EQ(keychain.kind, CandidateKind::privacyItem);
    EXPECT_EQ(keychain.path, "~/Library/Keychains/login.keychain-db");
    EXPECT_EQ(keychain.sizeBytes, FileSystemUtilities::metadata(home / "Library/Keychains/login.keychain-db")->allocatedSize);
    EXPECT_EQ(keychain.reason, "Saved-password stores are high-risk privacy data. Corvane never auto-selects them and "
                               "only guides manual review.");
    EXPECT_EQ(keychain.metadata, (Metadata{{"browser", "Keychain"},
                                           {"profile", "login"},
                                           {"privacyType", "Saved passwords"},
                                           {"downloadsPreserved", "true"},
                                           {"requiresBrowserClosePrompt", "false"}}));
    const auto& cookies = candidates[1];
    EXPECT_EQ(cookies.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(cookies.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(cookies.reason, "Privacy traces should be reviewed by browser/profile before cleanup. Downloaded files "
                              "are not removed by privacy cleanup.");
    EXPECT_EQ(cookies.metadata.at("browser"), "Google Chrome");
    EXPECT_EQ(cookies.metadata.at("requiresBrowserClosePrompt"), "true");
}

TEST_F(GuardPrivacyTraces, FirefoxProfilesAreFoldersOnlyWithTheirStoresInTableOrder) {
    const std::string profiles = "Library/Application Support/Firefox/Profiles/";
    write(profiles + "abcd1234.default-release/cookies.sqlite", "c");
    write(profiles + "plain-file", "not a profile");
    write(profiles + ".hidden.profile/cookies.sqlite", "c");
    for (const char* file : {"webappsstore.sqlite", "places.sqlite", "formhistory.sqlite", "cookies.sqlite"}) {
        write(profiles + "second/" + file, "x");
    }
    const auto candidates = GuardScanner::firefoxPrivacyCandidates(context());
    ASSERT_EQ(candidates.size(), 5u);
    // Profiles come in listing order; within one, the table's order.
    const auto first = candidates[0].metadata.at("profile") == "second" ? 0 : 1;
    const std::vector<std::string> secondNames(
        {"Firefox browsing history and bookmarks (second)", "Firefox cookies (second)", "Firefox form history (second)",
         "Firefox local web storage (second)"});
    const auto names = displayNames(candidates);
    EXPECT_EQ(std::vector<std::string>(names.begin() + first, names.begin() + first + 4), secondNames);
    const auto& single = candidates[first == 0 ? 4 : 0];
    EXPECT_EQ(single.displayName, "Firefox cookies (abcd1234.default-release)");
    EXPECT_EQ(single.metadata, (Metadata{{"browser", "Firefox"},
                                         {"profile", "abcd1234.default-release"},
                                         {"privacyType", "Firefox cookies (abcd1234.default-release)"},
                                         {"downloadsPreserved", "true"},
                                         {"requiresBrowserClosePrompt", "true"}}));
    EXPECT_EQ(single.path, "~/" + profiles + "abcd1234.default-release/cookies.sqlite");

    // Each profile folder adds its extensions folder, whether it exists or not.
    const auto roots = GuardScanner::browserExtensionRoots(context());
    ASSERT_EQ(roots.size(), 4u);
    EXPECT_EQ(std::count(roots.begin(), roots.end(), home / (profiles + "second/extensions")), 1);
    EXPECT_EQ(std::count(roots.begin(), roots.end(), home / (profiles + "abcd1234.default-release/extensions")), 1);
}

TEST_F(GuardPrivacyTraces, RecentItemListsAreToldApartByPath) {
    write("Library/Application Support/com.apple.sharedfilelist/list.sfl", std::string(9000, 'x'));
    write("Library/Preferences/com.apple.recentitems.plist", "x");
    const auto candidates = GuardScanner::recentItemCandidates(context());
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].displayName, "Recent items list");
    EXPECT_EQ(candidates[1].displayName, "Recent items list");
    EXPECT_EQ(candidates[0].path, "~/Library/Application Support/com.apple.sharedfilelist");
    EXPECT_EQ(candidates[1].path, "~/Library/Preferences/com.apple.recentitems.plist");
    EXPECT_GE(candidates[0].sizeBytes, 9000); // a folder counts with its contents
    EXPECT_EQ(candidates[0].metadata, (Metadata{{"privacyType", "recent-items"}}));
    EXPECT_EQ(candidates[0].reason,
              "Recent item lists reveal local activity and can be cleared without deleting the files they reference.");
}

TEST_F(GuardPrivacyTraces, StoresExaminedAfterCancellingAreStillReportedWithSizeZero) {
    write("Library/Safari/History.db", std::string(5000, 'h'));
    auto cancelled = context();
    cancelled.cancellationToken = std::make_shared<ScanCancellationToken>();
    cancelled.cancellationToken->cancel();
    const auto candidates = GuardScanner::privacyCandidates(cancelled);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].sizeBytes, 0);
}

TEST_F(GuardPrivacyTraces, ALinuxHomeHasItsBrowserProfilesReadAfterTheMacPlaces) {
    write("Library/Application Support/Google/Chrome/Default/History", "mac");
    write(".config/google-chrome/Default/History", std::string(3000, 'h'));
    write(".config/google-chrome/Default/Cookies", "c");
    write(".config/chromium/Default/History", "h");
    write(".mozilla/firefox/ab12.default-release/places.sqlite", "p");
    write(".mozilla/firefox/ab12.default-release/cookies.sqlite", "c");
    write(".mozilla/firefox/profiles.ini", "[Profile0]");
    write(".local/share/recently-used.xbel", "<xbel/>");
    write(".local/share/keyrings/login.keyring", "k"); // no twin of the login keychain: not a finding
    auto linuxContext = context();
    linuxContext.homeLayout = HomeLayout::freedesktop(home, {});

    struct Expected {
        const char* path;
        const char* name;
        const char* browser;
    };
    const Expected expected[] = {
        {"~/Library/Application Support/Google/Chrome/Default/History", "Chrome browsing history", "Google Chrome"},
        {"~/.config/google-chrome/Default/History", "Chrome browsing history", "Google Chrome"},
        {"~/.config/chromium/Default/History", "Chromium browsing history", "Chromium"},
        {"~/.config/google-chrome/Default/Cookies", "Chrome cookies", "Google Chrome"},
        {"~/.mozilla/firefox/ab12.default-release/places.sqlite",
         "Firefox browsing history and bookmarks (ab12.default-release)", "Firefox"},
        {"~/.mozilla/firefox/ab12.default-release/cookies.sqlite", "Firefox cookies (ab12.default-release)", "Firefox"},
    };
    const auto candidates = GuardScanner::privacyCandidates(linuxContext);
    ASSERT_EQ(candidates.size(), std::size(expected));
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        EXPECT_EQ(candidates[i].path, expected[i].path);
        EXPECT_EQ(candidates[i].displayName, expected[i].name);
        EXPECT_EQ(candidates[i].metadata.at("browser"), expected[i].browser);
        EXPECT_EQ(candidates[i].metadata.at("privacyType"), expected[i].name);
        EXPECT_EQ(candidates[i].metadata.at("requiresBrowserClosePrompt"), "true");
        EXPECT_EQ(candidates[i].safety, SafetyClassification::reviewRecommended);
        EXPECT_EQ(candidates[i].reason, "Privacy traces should be reviewed by browser/profile before cleanup. "
                                        "Downloaded files are not removed by privacy cleanup.");
    }
    EXPECT_GT(candidates[1].sizeBytes, 0); // measured like the Mac row

    const auto recent = GuardScanner::recentItemCandidates(linuxContext);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].path, "~/.local/share/recently-used.xbel");
    EXPECT_EQ(recent[0].displayName, "Recent items list");

    EXPECT_EQ(GuardScanner::browserExtensionRoots(linuxContext),
              (std::vector<fs::path>{home / "Library/Safari/Extensions",
                                     home / "Library/Application Support/Google/Chrome/Default/Extensions",
                                     home / ".config/google-chrome/Default/Extensions",
                                     home / ".config/chromium/Default/Extensions",
                                     home / ".mozilla/firefox/ab12.default-release/extensions"}));

    // The layout as named reads only the Mac places.
    const auto asNamed = GuardScanner::privacyCandidates(context());
    ASSERT_EQ(asNamed.size(), 1u);
    EXPECT_EQ(asNamed[0].path, "~/Library/Application Support/Google/Chrome/Default/History");
    EXPECT_TRUE(GuardScanner::recentItemCandidates(context()).empty());
}

// XDG_CONFIG_HOME and XDG_DATA_HOME set to other folders: the browsers' profiles and the recent
// items list are read where the desktop keeps them, and nothing at the default places counts.
TEST_F(GuardPrivacyTraces, ALinuxHomeWithItsBaseFoldersElsewhereIsReadThere) {
    write(".xdgconfig/google-chrome/Default/History", std::string(3000, 'h'));
    write(".xdgdata/recently-used.xbel", "<xbel/>");
    auto xdgContext = context();
    xdgContext.homeLayout = HomeLayout::freedesktop(
        home, {{"XDG_CONFIG_HOME", (home / ".xdgconfig").string()}, {"XDG_DATA_HOME", (home / ".xdgdata").string()}});
    const auto candidates = GuardScanner::privacyCandidates(xdgContext);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_EQ(candidates[0].path, "~/.xdgconfig/google-chrome/Default/History");
    EXPECT_EQ(candidates[0].metadata.at("browser"), "Google Chrome");
    const auto recent = GuardScanner::recentItemCandidates(xdgContext);
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].path, "~/.xdgdata/recently-used.xbel");
    const auto roots = GuardScanner::browserExtensionRoots(xdgContext);
    EXPECT_NE(std::find(roots.begin(), roots.end(), home / ".xdgconfig/google-chrome/Default/Extensions"), roots.end());
}

} // namespace
} // namespace corvane
