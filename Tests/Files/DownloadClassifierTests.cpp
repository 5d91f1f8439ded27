#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/xattr.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

#include "CorvaneCore/Files/DownloadClassifier.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using std::chrono::seconds;

TEST(DownloadClassifier, FileTypesAgeAndSizeBuckets) {
    const std::vector<std::pair<std::string, DownloadFileType>> types{
        {"SETUP.DMG", DownloadFileType::installer}, {"photo.JPEG", DownloadFileType::image},
        {"backup.tar.gz", DownloadFileType::archive}, {"Tool.app", DownloadFileType::application},
        {"README", DownloadFileType::other},         {"data.csv", DownloadFileType::other},
        {"main.cpp", DownloadFileType::sourceCode},  {"talk.key", DownloadFileType::document},
    };
    for (const auto& [name, type] : types) EXPECT_EQ(DownloadClassifier::fileType("/d/" + name), type) << name;

    const Date now = dateFromUnixSeconds(1'800'000'000);
    const std::vector<std::pair<std::optional<Date>, DownloadAgeBucket>> ages{
        {std::nullopt, DownloadAgeBucket::unknown},           {now + seconds(1), DownloadAgeBucket::today},
        {now - seconds(86'399), DownloadAgeBucket::today},    {now - seconds(86'400), DownloadAgeBucket::last7Days},
        {now - seconds(604'800), DownloadAgeBucket::last30Days}, {now - seconds(7'775'999), DownloadAgeBucket::last90Days},
        {now - seconds(7'776'000), DownloadAgeBucket::olderThan90Days},
    };
    for (const auto& [date, bucket] : ages) EXPECT_EQ(DownloadClassifier::ageBucket(date, now), bucket) << toString(bucket);

    const std::vector<std::pair<std::int64_t, DownloadSizeBucket>> sizes{
        {-5, DownloadSizeBucket::tiny},          {1'048'575, DownloadSizeBucket::tiny},
        {1'048'576, DownloadSizeBucket::small},  {104'857'600, DownloadSizeBucket::medium},
        {1'073'741'824, DownloadSizeBucket::large}, {10'737'418'239, DownloadSizeBucket::large},
        {10'737'418'240, DownloadSizeBucket::huge},
    };
    for (const auto& [bytes, bucket] : sizes) EXPECT_EQ(DownloadClassifier::sizeBucket(bytes), bucket) << bytes;
}

TEST(DownloadClassifier, LowRiskSuggestionsAndReview) {
    struct Case {
        std::string name;
        bool hashed;
        bool lowRiskArchive;
        bool defaultSuggestion;
        bool review;
    };
    const std::vector<Case> cases{
        {"driver-update.zip", true, true, true, false}, {"driver-update.zip", false, false, false, true},
        {"photos.zip", true, false, false, true},       {"App.dmg", true, false, true, false},
        {"App.dmg", false, false, false, false},        {"notes.pdf", true, false, false, true},
    };
    for (const auto& c : cases) {
        DownloadClassification classification;
        classification.fileName = c.name;
        classification.fileType = DownloadClassifier::fileType(c.name);
        if (c.hashed) classification.exactDuplicateHash = "abc";
        EXPECT_EQ(classification.isLowRiskArchiveDuplicate(), c.lowRiskArchive) << c.name << c.hashed;
        EXPECT_EQ(classification.isLowRiskDefaultSuggestion(), c.defaultSuggestion) << c.name << c.hashed;
        EXPECT_EQ(classification.requiresReview(), c.review) << c.name << c.hashed;
    }
}

TEST(DownloadClassifier, SourcesKeysAndHistoryStores) {
    testing::TempDir home;
    ScanContext context;
    context.homeDirectory = home.path();
    context.now = dateFromUnixSeconds(1'800'000'000);
    DownloadClassifier classifier;
    EXPECT_TRUE(classifier.browserHistoryStores(context).empty());
    EXPECT_TRUE(classifier.downloadedFileRoots(context).empty());

    home.write("Library/Application Support/Google/Chrome/Default/History", "x");
    EXPECT_EQ(classifier.browserHistoryStorePaths(context),
              (std::vector<std::string>{"~/Library/Application Support/Google/Chrome/Default/History"}));
    home.write("Library/Safari/Downloads.plist", "x");
    home.mkdir("Library/Application Support/Slack/storage");
    const auto stores = classifier.browserHistoryStores(context);
    ASSERT_EQ(stores.size(), 3u);
    EXPECT_EQ(stores[0].sourceApp, DownloadSourceApp::chrome);
    EXPECT_EQ(stores[1].sourceApp, DownloadSourceApp::slack);
    EXPECT_EQ(stores[2].sourceApp, DownloadSourceApp::safari);
    EXPECT_EQ(Json(stores[1]).get<DownloadHistoryStore>(), stores[1]);
    EXPECT_THROW(Json({{"sourceApp", "Opera"}, {"path", "~"}, {"cleanupHandledByPrivacyModule", true}}).get<DownloadHistoryStore>(),
                 CorvaneError);

    struct Case {
        std::string relative;
        DownloadSourceApp source;
    };
    const std::vector<Case> cases{
        {"Downloads/App.dmg", DownloadSourceApp::finder},
        {"Downloads Old/App.dmg", DownloadSourceApp::finder},
        {"Library/Application Support/Slack/storage/f.png", DownloadSourceApp::slack},
        {"Desktop/App.dmg", DownloadSourceApp::unknown},
    };
    for (const auto& c : cases) {
        FileMetadata file;
        file.url = home.write(c.relative, "x");
        file.allocatedSize = 2'000'000;
        file.contentModificationDate = context.now - seconds(60);
        EXPECT_EQ(classifier.classify(file, context, std::nullopt).sourceApp, c.source) << c.relative;
    }
    EXPECT_EQ(classifier.downloadedFileRoots(context).size(), 2u);

    FileMetadata installer;
    installer.url = home.path() / "Downloads/App.dmg";
    installer.allocatedSize = 2'000'000;
    installer.contentModificationDate = context.now - seconds(60);
    const auto classification = classifier.classify(installer, context, "hash");
    EXPECT_EQ(classification.groupKey(), "download:finder:installer:today:small");
    EXPECT_EQ(classification.groupLabel(), "Finder Downloads installer downloads, today, small");
    EXPECT_EQ(classification.browserHistoryStorePaths.size(), 3u);
    EXPECT_EQ(classification.exactDuplicateHash, "hash");
}

TEST(DownloadClassifier, ALinuxHomeHasItsDownloadsAndChromeHistoryAtTheirOwnPlaces) {
    testing::TempDir home;
    home.write(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    home.mkdir("Téléchargements");
    home.write(".config/google-chrome/Default/History", "x");
    ScanContext context;
    context.homeDirectory = home.path();
    context.now = dateFromUnixSeconds(1'800'000'000);
    context.homeLayout = HomeLayout::freedesktop(home.path(), {});
    const DownloadClassifier classifier;

    EXPECT_EQ(classifier.downloadedFileRoots(context), std::vector<std::filesystem::path>{home / "Téléchargements"});
    EXPECT_EQ(classifier.browserHistoryStorePaths(context),
              (std::vector<std::string>{"~/.config/google-chrome/Default/History"}));
    struct Case {
        std::string relative;
        DownloadSourceApp source;
    };
    const Case cases[] = {
        {"Téléchargements/App.deb", DownloadSourceApp::finder},
        {"Downloads/App.deb", DownloadSourceApp::finder}, // the Mac name still counts in a synced home
        {".config/google-chrome/Default/Cache/f.bin", DownloadSourceApp::chrome},
        {".config/google-chrome-beta/f.bin", DownloadSourceApp::unknown},
        {"Desktop/App.deb", DownloadSourceApp::unknown},
    };
    for (const auto& c : cases) {
        FileMetadata file;
        file.url = home.write(c.relative, "x");
        file.allocatedSize = 2'000'000;
        file.contentModificationDate = context.now - seconds(60);
        EXPECT_EQ(classifier.classify(file, context, std::nullopt).sourceApp, c.source) << c.relative;
    }

    // The layout as named finds neither.
    context.homeLayout = HomeLayout::macOS();
    EXPECT_EQ(classifier.downloadedFileRoots(context), std::vector<std::filesystem::path>{home / "Downloads"});
    EXPECT_TRUE(classifier.browserHistoryStores(context).empty());
}

// Browsers on Linux record the address a download came from, not the program that fetched it. An
// address on a chat or search company's host (or one that merely names a browser) says nothing
// about the program, so the folder the file lies in still decides.
TEST(DownloadClassifier, DownloadAddressNeverNamesTheSource) {
    testing::TempDir home;
    ScanContext context;
    context.homeDirectory = home.path();
    context.now = dateFromUnixSeconds(1'800'000'000);
    struct Case {
        std::string relative;
        const char* attribute;
        std::string address;
        DownloadSourceApp source;
    };
    const std::vector<Case> cases{
        {"Downloads/googlechrome.dmg", "user.xdg.origin.url", "https://dl.google.com/chrome/mac/googlechrome.dmg",
         DownloadSourceApp::finder},
        {"Downloads/Setup.pkg", "user.xdg.origin.url", "https://files.slack.com/files-pri/T01-F02/setup.pkg",
         DownloadSourceApp::finder},
        {"Downloads/safari-notes.pdf", "user.xdg.referrer.url", "https://example.org/safari/notes", DownloadSourceApp::finder},
        {"Desktop/Slack.dmg", "user.xdg.origin.url", "https://downloads.slack-edge.com/desktop/Slack.dmg",
         DownloadSourceApp::unknown},
        {"Desktop/chrome.zip", "user.xdg.referrer.url", "https://www.google.com/chrome/", DownloadSourceApp::unknown},
        {"Library/Application Support/Slack/storage/report.pdf", "user.xdg.origin.url", "https://dl.google.com/chrome/x",
         DownloadSourceApp::slack},
    };
    DownloadClassifier classifier;
    for (const auto& c : cases) {
        FileMetadata file;
        file.url = home.write(c.relative, "x");
        file.allocatedSize = 2'000'000;
        file.contentModificationDate = context.now - seconds(60);
        if (::setxattr(file.url.c_str(), c.attribute, c.address.data(), c.address.size(), 0) != 0) {
            GTEST_SKIP() << "the temporary folder keeps no user extended attributes";
        }
        const auto classification = classifier.classify(file, context, std::nullopt);
        EXPECT_EQ(classification.sourceApp, c.source) << c.relative << " from " << c.address;
        EXPECT_TRUE(classification.groupKey().starts_with("download:" + std::string(slug(c.source)) + ":")) << c.relative;
    }
}

TEST(DownloadClassifier, RawValuesAndJson) {
    const std::vector<std::tuple<DownloadSourceApp, std::string, std::string>> sources{
        {DownloadSourceApp::finder, "Finder Downloads", "finder"}, {DownloadSourceApp::safari, "Safari", "safari"},
        {DownloadSourceApp::chrome, "Google Chrome", "chrome"},    {DownloadSourceApp::slack, "Slack", "slack"},
        {DownloadSourceApp::unknown, "Unknown", "unknown"},
    };
    for (const auto& [source, raw, shortName] : sources) {
        EXPECT_EQ(toString(source), raw);
        EXPECT_EQ(slug(source), shortName);
        EXPECT_EQ(parseDownloadSourceApp(raw), source) << raw;
        EXPECT_EQ(Json(source), raw);
        EXPECT_EQ(Json(raw).get<DownloadSourceApp>(), source) << raw;
    }
    // Slugs and other spellings are not raw values.
    for (const std::string text : {"finder", "Google chrome", "", "Opera"}) {
        EXPECT_FALSE(parseDownloadSourceApp(text)) << text;
        EXPECT_THROW(Json(text).get<DownloadSourceApp>(), CorvaneError) << text;
    }

    for (const auto type : kDownloadFileTypeNames.allCases()) {
        EXPECT_EQ(parseDownloadFileType(toString(type)), type);
        EXPECT_EQ(Json(type).get<DownloadFileType>(), type);
    }
    EXPECT_EQ(Json(DownloadFileType::sourceCode), "sourceCode");
    EXPECT_FALSE(parseDownloadFileType("SourceCode"));
    for (const auto bucket : kDownloadAgeBucketNames.allCases()) {
        EXPECT_EQ(parseDownloadAgeBucket(toString(bucket)), bucket);
        EXPECT_EQ(Json(bucket).get<DownloadAgeBucket>(), bucket);
    }
    EXPECT_EQ(Json(DownloadAgeBucket::olderThan90Days), "olderThan90Days");
    for (const auto bucket : kDownloadSizeBucketNames.allCases()) {
        EXPECT_EQ(parseDownloadSizeBucket(toString(bucket)), bucket);
        EXPECT_EQ(Json(bucket).get<DownloadSizeBucket>(), bucket);
    }
    EXPECT_THROW(Json(7).get<DownloadSizeBucket>(), CorvaneError);

    const DownloadHistoryStore store{DownloadSourceApp::chrome, "~/Library/Application Support/Google/Chrome/Default/History",
                                     true};
    EXPECT_EQ(Json(store), Json::parse(R"({"cleanupHandledByPrivacyModule": true, "path":
        "~/Library/Application Support/Google/Chrome/Default/History", "sourceApp": "Google Chrome"})"));
    // Every key is required; a wrong type or an unknown source makes the record unreadable.
    for (const char* text : {
             R"({"path": "~/x", "cleanupHandledByPrivacyModule": true})",
             R"({"sourceApp": "Safari", "cleanupHandledByPrivacyModule": true})",
             R"({"sourceApp": "Safari", "path": "~/x"})",
             R"({"sourceApp": "Safari", "path": "~/x", "cleanupHandledByPrivacyModule": null})",
             R"({"sourceApp": "Safari", "path": 3, "cleanupHandledByPrivacyModule": true})",
             R"({"sourceApp": "Safari", "path": "~/x", "cleanupHandledByPrivacyModule": "true"})",
             R"({"sourceApp": "safari", "path": "~/x", "cleanupHandledByPrivacyModule": true})",
             R"(["Safari", "~/x", true])",
         }) {
        EXPECT_THROW(Json::parse(text).get<DownloadHistoryStore>(), CorvaneError) << text;
    }
}

} // namespace
} // namespace corvane
