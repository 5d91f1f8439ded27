#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CloudSyncRoots.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

struct ExpectedRoot {
    CloudProvider provider;
    std::string relativePath;
    std::optional<std::string> hint;
};

struct RootsCase {
    std::string name;
    std::vector<std::string> folders; // below the home folder
    std::vector<std::string> files;   // below the home folder
    std::vector<ExpectedRoot> expected;
};

class CloudSyncRootsTest : public ::testing::TestWithParam<RootsCase> {};

TEST_P(CloudSyncRootsTest, FindsAndSortsRoots) {
    const auto& param = GetParam();
    TempDir home;
    for (const auto& folder : param.folders) home.mkdir(folder);
    for (const auto& file : param.files) home.write(file, "x");
    ScanContext context;
    context.homeDirectory = home.path();

    auto roots = detectCloudRoots(context);

    ASSERT_EQ(roots.size(), param.expected.size());
    for (std::size_t i = 0; i < roots.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(roots[i].provider, param.expected[i].provider);
        EXPECT_EQ(roots[i].url, home.path() / param.expected[i].relativePath);
        EXPECT_EQ(roots[i].accountHint, param.expected[i].hint);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Homes, CloudSyncRootsTest,
    ::testing::Values(
        RootsCase{"nothing", {"Documents", "Library/Caches"}, {}, {}},
        RootsCase{"providerFolders",
                  {"Library/CloudStorage/GoogleDrive-work", "Library/CloudStorage/OneDrive-Personal",
                   "Library/CloudStorage/Dropbox", "Library/CloudStorage/Notes"},
                  {},
                  {{CloudProvider::dropbox, "Library/CloudStorage/Dropbox", std::nullopt},
                   {CloudProvider::googleDrive, "Library/CloudStorage/GoogleDrive-work", "work"},
                   {CloudProvider::oneDrive, "Library/CloudStorage/OneDrive-Personal", "Personal"}}},
        RootsCase{"caseInsensitiveMatchCaseSensitiveHint",
                  {"Library/CloudStorage/googledrive-work"},
                  {},
                  {{CloudProvider::googleDrive, "Library/CloudStorage/googledrive-work", std::nullopt}}},
        RootsCase{"spacedGoogleName",
                  {"Library/CloudStorage/My Google Drive"},
                  {},
                  {{CloudProvider::googleDrive, "Library/CloudStorage/My Google Drive", std::nullopt}}},
        RootsCase{"emptyHintAndFirstRuleWins",
                  {"Library/CloudStorage/Dropbox-", "Library/CloudStorage/OneDrive-Dropbox"},
                  {},
                  {{CloudProvider::dropbox, "Library/CloudStorage/Dropbox-", std::nullopt},
                   {CloudProvider::oneDrive, "Library/CloudStorage/OneDrive-Dropbox", "Dropbox"}}},
        RootsCase{"legacyDropboxFollowsCloudStorage",
                  {"Library/CloudStorage/Dropbox-Team", "Dropbox"},
                  {},
                  {{CloudProvider::dropbox, "Library/CloudStorage/Dropbox-Team", "Team"},
                   {CloudProvider::dropbox, "Dropbox", "legacy"}}},
        RootsCase{"plainFileCountsHiddenDoesNot",
                  {"Library/CloudStorage/.Dropbox"},
                  {"Library/CloudStorage/OneDrive-Notes"},
                  {{CloudProvider::oneDrive, "Library/CloudStorage/OneDrive-Notes", "Notes"}}},
        RootsCase{"iCloudComesLast",
                  {"Library/Mobile Documents/com~apple~CloudDocs", "Library/CloudStorage/GoogleDrive-a", "Dropbox"},
                  {},
                  {{CloudProvider::dropbox, "Dropbox", "legacy"},
                   {CloudProvider::googleDrive, "Library/CloudStorage/GoogleDrive-a", "a"},
                   {CloudProvider::iCloudDrive, "Library/Mobile Documents/com~apple~CloudDocs", std::nullopt}}}),
    [](const auto& info) { return info.param.name; });

TEST(CloudRootJson, WritesProviderTitleAndOmitsAbsentHint) {
    CloudRoot root{CloudProvider::oneDrive, "/home/ann/OneDrive", std::nullopt};
    Json json = root;
    EXPECT_EQ(json, Json::parse(R"({"provider":"Microsoft OneDrive","url":"/home/ann/OneDrive"})"));
    EXPECT_EQ(json.get<CloudRoot>(), root);

    root.accountHint = "work";
    EXPECT_EQ(Json(root).get<CloudRoot>(), root);
    EXPECT_THROW(Json::parse(R"({"provider":"oneDrive","url":"/x"})").get<CloudRoot>(), CorvaneError);
}

} // namespace
} // namespace corvane
