#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "CorvaneCore/Files/DownloadClassifier.hpp"
#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "FilesTestSupport.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

class DownloadFindingsTest : public ::testing::Test {
protected:
    TempDir home;
    CorvaneSettings settings;
    ScanContext context = testing::scanContextFor(home.path());
    FileScanner scanner;

    // A file written `age` before the scan's now.
    std::filesystem::path file(const std::string& relative, const std::string& contents,
                               std::chrono::seconds age = 1h) const {
        const auto path = home.write(relative, contents);
        const auto when = std::chrono::file_clock::from_sys(context.now - age);
        std::filesystem::last_write_time(path, when);
        return path;
    }

    std::map<std::string, ScanCandidate> downloadsByPath(const std::vector<ScanCandidate>& candidates) const {
        std::map<std::string, ScanCandidate> found;
        for (const auto& candidate : candidates) {
            if (candidate.kind == CandidateKind::download) found.emplace(candidate.path.value_or("?"), candidate);
        }
        return found;
    }

    std::vector<std::string> pathsOf(const FileCandidateBatch& batch) const {
        std::vector<std::string> paths;
        for (const auto& candidate : batch.candidates) paths.push_back(candidate.path.value_or("?"));
        return paths;
    }
};

TEST_F(DownloadFindingsTest, InstallersAndInstallerLikeArchiveDuplicatesOnly) {
    file("Downloads/setup.dmg", "only copy", 31 * 24h);
    file("Downloads/App.pkg", "installer bytes");
    file("Documents/App.pkg", "installer bytes");
    file("Downloads/driver-update.zip", "driver archive");
    file("Archive/driver-update-copy.zip", "driver archive");
    file("Downloads/photos.zip", "holiday photos");
    file("Pictures/photos.zip", "holiday photos");
    file("Downloads/report.pdf", "old report", 400 * 24h);
    file("Library/Application Support/Google/Chrome/Default/History", "history");

    const auto result = scanner.scan(context, FileScanScope::homeFolder(context), settings, FileScanOptions{});
    const auto found = downloadsByPath(result.candidates);
    ASSERT_EQ(found.size(), 3u);
    ASSERT_EQ(found.count("~/Downloads/setup.dmg"), 1u);
    ASSERT_EQ(found.count("~/Downloads/App.pkg"), 1u);
    ASSERT_EQ(found.count("~/Downloads/driver-update.zip"), 1u);

    const auto& single = found.at("~/Downloads/setup.dmg");
    EXPECT_EQ(single.module, CorvaneModule::files);
    EXPECT_EQ(single.displayName, "setup.dmg");
    EXPECT_EQ(single.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(single.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(single.reason, "Installer downloads are commonly one-time-use files, but this one is not auto-selected "
                             "unless it is an exact duplicate.");
    const Metadata expected{
        {"source", "Downloads"},
        {"sourceApp", "Finder Downloads"},
        {"sourceAppSlug", "finder"},
        {"downloadType", "installer"},
        {"ageBucket", "last90Days"},
        {"sizeBucket", "tiny"},
        {"downloadGroupKey", "download:finder:installer:last90Days:tiny"},
        {"downloadGroupLabel", "Finder Downloads installer downloads, last90Days, tiny"},
        {"browserHistorySeparated", "true"},
        {"browserHistoryAction", "review-download-history-in-privacy-module"},
        {"browserHistoryStoreCount", "1"},
        {"browserHistoryStoreSources", "chrome"},
        {"browserHistoryStores", "~/Library/Application Support/Google/Chrome/Default/History"},
        {"requiresReview", "false"},
        {"isInstaller", "true"},
        {"isArchive", "false"},
        {"lowRiskArchiveDuplicate", "false"},
        {"lowRiskDefaultSuggestion", "false"},
        {"modifiedDate", formatISO8601(context.now - 31 * 24h)},
        {"staleDownload", "true"},
        {"staleCutoffDays", "30"},
        {"oneTimeUseInstaller", "true"},
        {"defaultSuggestionPolicy", "only exact duplicate installers and low-risk installer-like archives are auto-suggested"},
        {"downloadedFilePath", "~/Downloads/setup.dmg"},
        {"browserHistoryCleanupHandledSeparately", "true"},
        {"fileName", "setup.dmg"},
        {"scanScopeKind", "homeFolder"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(single.metadata.count(key) ? single.metadata.at(key) : "<absent>", value) << key;
    EXPECT_EQ(single.metadata.count("exactDuplicateHash"), 0u);

    // Safe by default only for the copy inside Downloads; the other copy is a duplicate finding.
    const auto& installer = found.at("~/Downloads/App.pkg");
    EXPECT_EQ(installer.safety, SafetyClassification::safeDefault);
    EXPECT_EQ(installer.reason, "This is a duplicate installer download. Corvane can suggest it by default because an exact "
                                "duplicate exists and it is not a personal document, photo, video, audio file, source file, "
                                "or general archive.");
    EXPECT_EQ(installer.metadata.at("exactDuplicateHash"), FileSystemUtilities::sha256Hex(home / "Documents/App.pkg").value_or("?"));
    EXPECT_EQ(installer.metadata.at("lowRiskDefaultSuggestion"), "true");
    EXPECT_EQ(installer.metadata.at("staleDownload"), "false");

    const auto& archive = found.at("~/Downloads/driver-update.zip");
    EXPECT_EQ(archive.safety, SafetyClassification::safeDefault);
    EXPECT_EQ(archive.reason, "This is a duplicate installer-like archive download. Corvane can suggest it by default because "
                              "an exact duplicate exists and the archive name matches a one-time-use installer/update "
                              "pattern.");
    EXPECT_EQ(archive.metadata.at("lowRiskArchiveDuplicate"), "true");
    EXPECT_EQ(archive.metadata.at("requiresReview"), "false");
    EXPECT_EQ(archive.metadata.at("oneTimeUseInstaller"), "false");
}

// A Linux desktop's installers are installers there: a year-old package, bundle or store
// reference in Downloads is a finding, a general archive still only as a duplicate; the layout as
// named keeps its own list.
TEST_F(DownloadFindingsTest, FreedesktopCountsTheLinuxInstallers) {
    const char* installers[] = {"Downloads/tool_1.0_amd64.deb", "Downloads/tool-1.0.x86_64.rpm",
                                "Downloads/Tool-1.0.AppImage",  "Downloads/org.example.Tool.flatpakref",
                                "Downloads/tool_1.0.snap",      "Downloads/tool-installer.run"};
    for (const char* name : installers) file(name, name, 396 * 24h);
    file("Downloads/sources-1.0.tar.gz", "sources", 396 * 24h);
    file("Downloads/notes.txt", "notes", 396 * 24h);

    auto desktop = context;
    desktop.homeLayout = HomeLayout::freedesktop(home.path(), {});
    const auto found = downloadsByPath(
        scanner.scan(desktop, FileScanScope::homeFolder(desktop), settings, FileScanOptions{}).candidates);
    std::vector<std::string> paths;
    for (const auto& [path, candidate] : found) {
        paths.push_back(path);
        EXPECT_EQ(candidate.metadata.at("downloadType"), "installer") << path;
        EXPECT_EQ(candidate.metadata.at("staleDownload"), "true") << path;
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"~/Downloads/Tool-1.0.AppImage", "~/Downloads/org.example.Tool.flatpakref",
                                               "~/Downloads/tool-1.0.x86_64.rpm", "~/Downloads/tool-installer.run",
                                               "~/Downloads/tool_1.0.snap", "~/Downloads/tool_1.0_amd64.deb"}));

    EXPECT_TRUE(downloadsByPath(scanner.scan(context, FileScanScope::homeFolder(context), settings, FileScanOptions{})
                                    .candidates)
                    .empty());
    EXPECT_EQ(DownloadClassifier::fileType("/d/Tool.APPIMAGE", HomeLayoutKind::freedesktop), DownloadFileType::installer);
    EXPECT_EQ(DownloadClassifier::fileType("/d/Tool.AppImage", HomeLayoutKind::macOS), DownloadFileType::other);
    EXPECT_EQ(DownloadClassifier::fileType("/d/App.dmg", HomeLayoutKind::freedesktop), DownloadFileType::installer);
}

TEST_F(DownloadFindingsTest, DownloadFoldersOutsideTheIndexAreListedOnlyWhenTheScopeCoversThem) {
    file("Downloads/a.dmg", "a");
    file("Library/Application Support/Slack/storage/files/b.dmg", "b");
    file("Documents/c.dmg", "c");
    const FileScanOptions options;
    const auto indexOf = [&](const FileScanScope& scope) { return scanner.indexScope(context, scope, options).files; };

    // Neither download folder is in a Documents-only scope.
    const auto documents = FileScanScope::selectedFolders({home / "Documents"});
    EXPECT_TRUE(scanner.downloadCandidates(context, indexOf(documents), documents, options).candidates.empty());

    // Downloads in the scope but cut from the index (a budget): listed on its own.
    const auto downloads = FileScanScope::selectedFolders({home / "Downloads"});
    EXPECT_EQ(pathsOf(scanner.downloadCandidates(context, {}, downloads, options)),
              (std::vector<std::string>{"~/Downloads/a.dmg"}));

    // The whole home: the chat storage the index missed follows the indexed downloads.
    const auto whole = FileScanScope::homeFolder(context);
    const auto onlyDownloads = indexOf(downloads);
    const auto batch = scanner.downloadCandidates(context, onlyDownloads, whole, options);
    EXPECT_EQ(pathsOf(batch), (std::vector<std::string>{"~/Downloads/a.dmg",
                                                        "~/Library/Application Support/Slack/storage/files/b.dmg"}));
    EXPECT_EQ(batch.candidates[1].metadata.at("sourceAppSlug"), "slack");
}

TEST_F(DownloadFindingsTest, FindingLimitAndUnknownDates) {
    home.mkdir("Downloads");
    const auto scope = FileScanScope::homeFolder(context);
    std::vector<FileMetadata> installers;
    for (int i = 0; i < 81; ++i) {
        installers.push_back(FileMetadata{home / ("Downloads/i" + std::to_string(i) + ".dmg"), false, 4096, 10, {}, {}, {}});
    }
    FileScanOptions options;
    options.maximumDownloadCandidates = 80;
    auto limited = scanner.downloadCandidates(context, installers, scope, options);
    EXPECT_EQ(limited.candidates.size(), 80u);
    EXPECT_TRUE(limited.limitReached);
    installers.pop_back();
    auto exact = scanner.downloadCandidates(context, installers, scope, options);
    EXPECT_EQ(exact.candidates.size(), 80u);
    EXPECT_FALSE(exact.limitReached);
    EXPECT_EQ(exact.candidates[0].metadata.at("staleDownload"), "false");
    EXPECT_EQ(exact.candidates[0].metadata.count("modifiedDate"), 0u);
    EXPECT_EQ(exact.candidates[0].metadata.at("ageBucket"), "unknown");

    // The whole scan says when the list was cut.
    for (int i = 0; i < 3; ++i) file("Downloads/real" + std::to_string(i) + ".pkg", "pkg " + std::to_string(i));
    options.maximumDownloadCandidates = 2;
    const auto result = scanner.scan(context, scope, settings, options);
    ASSERT_FALSE(result.issues.empty());
    EXPECT_EQ(result.issues.back().message, "Download results were limited to 2 surfaced item(s).");
}

} // namespace
} // namespace corvane
