/*
 * Runs the cloud scanner over temporary home folders that hold synced provider roots, and checks
 * the findings, summaries and issues it returns. A scan test writes files, sometimes with a
 * metadata file in the root, builds a context whose size threshold decides what counts as large,
 * scans, and compares the result with what is on disk. Two tests lock a folder for the length of a
 * scan and have to unlock it afterwards. The last test needs no disk: it hands made-up roots and
 * findings to the source view builder and checks how they are grouped.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "CorvaneCore/Cloud/CloudScanner.hpp"
#include "CorvaneCore/Cloud/CloudSourceView.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "Support/TempDir.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr const char* kCloudScanDropbox = "Library/CloudStorage/Dropbox";

// The threshold is what the tests vary: 1 lets through any file with content, 4096 the 8192-byte
// bodies, 0 even empty files, and 1,000,000 keeps small files out so that only issues are left to
// check. The depth of 12 is more than any tree built here needs.
ScanContext cloudScanContext(const TempDir& home, std::int64_t threshold) {
    ScanContext context;
    context.homeDirectory = home.path();
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = threshold;
    return context;
}

// Findings for files on disk carry the allocated size, which depends on the file system, so
// expectations read it back instead of using the number of bytes written. The file must exist,
// because the metadata is dereferenced at once.
std::int64_t cloudScanAllocated(const fs::path& file) { return FileSystemUtilities::metadata(file)->allocatedSize; }

// The returned pointers refer into the candidates of the result passed in, so that result has to
// outlive the list and stay unchanged while the list is used.
std::vector<const ScanCandidate*> cloudScanNonSummaries(const CloudScanResult& result) {
    std::vector<const ScanCandidate*> files;
    for (const auto& candidate : result.candidates) {
        if (!hasMetadataValue(candidate, "summarizedCloudGroup", "true")) files.push_back(&candidate);
    }
    return files;
}

TEST(CloudScannerTest, NoSyncRootGivesOnlyTheNoProviderIssue) {
    TempDir home;
    // At a threshold of 1 this file would be listed if the scan looked for large files outside
    // synced roots. The Notes folder sits where provider roots live but its name matches no
    // provider, so being in that place is not enough to count as a root.
    home.write("Movies/film.mov", std::string(8192, 'f'));
    home.mkdir("Library/CloudStorage/Notes");

    const auto result = CloudScanner().scan(cloudScanContext(home, 1));

    EXPECT_TRUE(result.candidates.empty());
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].module, CorvaneModule::cloud);
    EXPECT_EQ(result.issues[0].message, "No locally synced cloud providers were detected.");
    EXPECT_EQ(result.issues[0].recovery, "Connect iCloud Drive, Google Drive, OneDrive, or Dropbox, then scan again.");
}

// 41 large files of distinct sizes: the 40 largest one by one, largest first, then one summary
// holding the smallest.
TEST(CloudScannerTest, ListsFortyLargestFilesThenSummarizesTheRest) {
    TempDir home;
    // Sizes step by 4096 bytes, from 4,096 for file-1 to 167,936 for file-41, so that rounding up
    // to 4096-byte blocks cannot make two allocated sizes equal and the largest-first order has no
    // ties.
    for (int index = 1; index <= 41; ++index) {
        home.write(std::string(kCloudScanDropbox) + "/Projects/file-" + std::to_string(index) + ".bin",
                   std::string(static_cast<std::size_t>(index) * 4096, 'a'));
    }
    const auto result = CloudScanner().scan(cloudScanContext(home, 1));

    EXPECT_TRUE(result.issues.empty());
    ASSERT_EQ(result.candidates.size(), 41u);
    for (int index = 0; index < 40; ++index) {
        SCOPED_TRACE(index);
        const auto& candidate = result.candidates[static_cast<std::size_t>(index)];
        // Position 0 must hold file-41 and position 39 file-2, which leaves just file-1 for the
        // summary.
        EXPECT_EQ(candidate.displayName, "file-" + std::to_string(41 - index) + ".bin");
        EXPECT_FALSE(hasMetadataValue(candidate, "summarizedCloudGroup", "true"));
        if (index > 0) {
            EXPECT_GT(result.candidates[static_cast<std::size_t>(index) - 1].sizeBytes, candidate.sizeBytes);
        }
    }
    const auto& summary = result.candidates.back();
    const fs::path root = home / kCloudScanDropbox;
    EXPECT_EQ(summary.displayName, "Dropbox additional large files");
    // The summary stands for files nobody has looked at one by one, so it points at the root
    // folder and can only be revealed, not removed.
    EXPECT_EQ(summary.path, root.string());
    EXPECT_EQ(summary.sizeBytes, cloudScanAllocated(root / "Projects/file-1.bin"));
    EXPECT_EQ(summary.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(summary.behavior, RemovalBehavior::revealOnly);
    EXPECT_EQ(summary.reason, "Corvane found 1 more large cloud files. They are summarized to avoid hundreds of review rows; "
                              "open the provider folder or Storage Map to inspect them by folder.");
    // The whole map is compared, so an extra key fails as much as a missing one. The account hint
    // is "default" because the root folder is named Dropbox with no suffix; a root named
    // OneDrive-Personal gives "Personal" in a later test.
    const Metadata expected{{"provider", "Dropbox"},
                            {"accountHint", "default"},
                            {"cloudState", "unknown"},
                            {"cloudStateSource", "summarized-large-cloud-files"},
                            {"actionScope", "open-provider-folder"},
                            {"storageMapRootPath", root.string()},
                            {"summarizedCloudGroup", "true"},
                            {"summarizedItemCount", "1"},
                            {"displayPath", "~/Library/CloudStorage/Dropbox"}};
    EXPECT_EQ(summary.metadata, expected);
}

// The indexing budget counts per root: 5,001 files in Dropbox raise its issue, 5,000 in Google
// Drive raise none.
TEST(CloudScannerTest, ReportsTheIndexingBudgetPerRoot) {
    TempDir home;
    // Spreads the files over ten folders by the last digit of their index, so f4999 lands in d9
    // and f5000 in d0. The budget therefore has to add up across folders and cannot be a limit on
    // a single one.
    const auto fill = [&](const std::string& root, int count) {
        for (int index = 0; index < count; ++index) {
            home.write(root + "/d" + std::to_string(index % 10) + "/f" + std::to_string(index));
        }
    };
    // The 5,001st file is what raises the issue, while exactly 5,000 stays silent. The message
    // still gives 5000, the number indexed before the scan stopped. With a budget shared by the
    // roots, the second root would add an issue of its own.
    fill(kCloudScanDropbox, 5001);
    fill("Library/CloudStorage/GoogleDrive-me", 5000);

    const auto result = CloudScanner().scan(cloudScanContext(home, 1'000'000));

    EXPECT_TRUE(result.candidates.empty());
    ASSERT_EQ(result.issues.size(), 1u);
    EXPECT_EQ(result.issues[0].message, "Dropbox scan reached the configured cloud indexing budget after 5000 file(s).");
    EXPECT_EQ(result.issues[0].recovery, "Results are scoped to the indexed portion. Run Deep Scan or choose a narrower "
                                         "cloud folder before local eviction or cleanup.");
}

// A folder in a synced root that cannot be read holds files the scan never saw: it says so.
TEST(CloudScannerTest, AFolderThatCannotBeReadIsNamedInTheNotices) {
    TempDir home;
    home.write(std::string(kCloudScanDropbox) + "/open/a.txt", "a");
    home.write(std::string(kCloudScanDropbox) + "/private/b.txt", "b");
    const auto locked = home / (std::string(kCloudScanDropbox) + "/private");
    fs::permissions(locked, fs::perms::none);
    // A privileged user can read a folder whatever its mode bits say, so the scan has to run
    // without privileges for the lock to have an effect. Joining all issues into one string lets a
    // single comparison also show that there is no second issue.
    const auto outcome = testing::runUnprivileged(home.path(), [&] {
        std::string text;
        for (const auto& issue : CloudScanner().scan(cloudScanContext(home, 1'000'000)).issues) {
            text += issue.message + "|" + issue.recovery + "\n";
        }
        return text;
    });
    // Access comes back before the second scan, whose empty issue list then shows that the notice
    // was caused by the lock alone.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(outcome, "Cloud scan could not read 1 folder(s) or file(s), the first being " + locked.string() +
                           "; sizes there are not counted.|Grant Full Disk Access so that results cover them too.\n");
    EXPECT_TRUE(CloudScanner().scan(cloudScanContext(home, 1'000'000)).issues.empty());
}

// A local folder searched for copies of cloud files that cannot be read may hold such a copy:
// the scan says so, and still finds the copy it could read.
TEST(CloudScannerTest, ALocalFolderThatCannotBeReadIsNamedInTheNotices) {
    const struct {
        std::string locked;
        std::string copies; // the local copies still found
    } cases[] = {
        {"Downloads/private", "~/Documents/film.mov\n~/Downloads/film.mov\n"},
        {"Documents", "~/Downloads/film.mov\n~/Downloads/private/film copy.mov\n"}, // a searched folder itself
    };
    for (const auto& [locked, copies] : cases) {
        // Each case gets a fresh home, so neither the lock nor the files of the case before can
        // affect it.
        TempDir home;
        // The synced file and the three local ones share the same 8192 bytes, which makes the
        // local ones copies and puts them above the threshold of 4096.
        const std::string content(8192, 'c');
        home.write(std::string(kCloudScanDropbox) + "/film.mov", content);
        home.write("Downloads/film.mov", content);
        home.write("Downloads/private/film copy.mov", content);
        home.write("Documents/film.mov", content);
        fs::permissions(home / locked, fs::perms::none);
        const auto outcome = testing::runUnprivileged(home.path(), [&] {
            const auto result = CloudScanner().scan(cloudScanContext(home, 4096));
            std::string text;
            for (const auto& candidate : result.candidates) {
                // The local copies: findings written from the home (the synced root's own are not).
                const auto path = candidate.path.value_or("");
                if (path.starts_with("~/")) text += path + "\n";
            }
            // Issues follow the copies in the same text, so one comparison checks that the
            // readable copies were found and that exactly one notice was given.
            for (const auto& issue : result.issues) text += issue.message + "\n";
            return text;
        });
        fs::permissions(home / locked, fs::perms::owner_all);
        EXPECT_EQ(outcome, copies + "Cloud scan could not read 1 folder(s) or file(s), the first being " +
                               (home / locked).string() + "; sizes there are not counted.\n")
            << locked;
    }
}

// One expected finding. The path serves twice: joined to the root it finds the candidate, and by
// itself it must equal the relative path in the metadata. The display name differs from it where a
// folder or the .icloud suffix is dropped.
struct CloudScanStateCase {
    std::string path; // below the Dropbox root
    std::string displayName;
    CloudFileState state;
    SafetyClassification safety;
    RemovalBehavior behavior;
    std::string actionScope;
    std::string source;
};

// One Dropbox root whose metadata file, placeholder and plain files cover every state.
TEST(CloudScannerTest, DecidesEachFilesStateAndActionScope) {
    TempDir home;
    const std::string body(8192, 'c');
    for (const char* name : {"Scene.mov.icloud", "plain.bin", "Film/synced.mov", "draft.doc", "cached.bin", "present.mov"}) {
        home.write(std::string(kCloudScanDropbox) + "/" + name, body);
    }
    // Keys are paths relative to the root. Scene.mov.icloud and plain.bin have no entry, so their
    // state must come from the file itself. Away/gone.mov and small.mov have an entry but no file
    // on disk: the first, at 70,000 bytes, passes the threshold of 4096 and is listed, the second,
    // at 10 bytes, is not.
    home.write(std::string(kCloudScanDropbox) + "/.corvane-cloud-metadata.json", R"({"files": {
        "Film/synced.mov": {"state": "fullySynced", "source": "provider-api-cache", "providerItemID": "id:7",
                            "evictionSupported": true, "providerTrashSupported": true},
        "draft.doc": {"state": "localOnly", "source": "provider-sync-log", "evictionSupported": false,
                      "providerTrashSupported": false},
        "cached.bin": {"state": "locallyCached", "source": "provider-sync-log", "evictionSupported": true,
                       "providerTrashSupported": true},
        "present.mov": {"state": "cloudOnly", "source": "provider-sync-log", "sizeBytes": 999999999,
                        "evictionSupported": false, "providerTrashSupported": true},
        "Away/gone.mov": {"state": "cloudOnly", "source": "provider-api-cache", "providerItemID": "id:9", "sizeBytes": 70000,
                          "evictionSupported": false, "providerTrashSupported": true},
        "small.mov": {"state": "cloudOnly", "source": "provider-api-cache", "sizeBytes": 10,
                      "evictionSupported": false, "providerTrashSupported": true}
    }})");
    const auto result = CloudScanner().scan(cloudScanContext(home, 4096));
    EXPECT_TRUE(result.issues.empty());

    // The state decides the rest of the row. A file known to be synced, cached or local only may
    // go to the trash, and the scope tells whether the cloud copy goes with it. A cloud-only file
    // can just be revealed, since there is no local content to trash. With no evidence about the
    // cloud side, as for plain.bin, the file is blocked.
    const std::vector<CloudScanStateCase> cases{
        {"Scene.mov.icloud", "Scene.mov", CloudFileState::cloudOnly, SafetyClassification::reviewRecommended,
         RemovalBehavior::revealOnly, "cloud-only-provider-delete", "icloud-file-provider-marker"},
        {"plain.bin", "plain.bin", CloudFileState::unknown, SafetyClassification::blocked, RemovalBehavior::unsupported,
         "blocked-unknown-state", "readable-local-file-fallback"},
        {"Film/synced.mov", "synced.mov", CloudFileState::fullySynced, SafetyClassification::reviewRecommended,
         RemovalBehavior::moveToTrash, "cloud-and-local-delete", "provider-api-cache"},
        {"draft.doc", "draft.doc", CloudFileState::localOnly, SafetyClassification::reviewRecommended,
         RemovalBehavior::moveToTrash, "local-only-delete", "provider-sync-log"},
        {"cached.bin", "cached.bin", CloudFileState::locallyCached, SafetyClassification::reviewRecommended,
         RemovalBehavior::moveToTrash, "cloud-and-local-delete", "provider-sync-log"},
        // Listed on disk, so a large file and not a provider-only one.
        {"present.mov", "present.mov", CloudFileState::cloudOnly, SafetyClassification::reviewRecommended,
         RemovalBehavior::revealOnly, "cloud-only-provider-delete", "provider-sync-log"},
        {"Away/gone.mov", "gone.mov", CloudFileState::cloudOnly, SafetyClassification::reviewRecommended,
         RemovalBehavior::revealOnly, "cloud-only-provider-delete", "provider-api-cache"},
    };
    const fs::path root = home / kCloudScanDropbox;
    // Seven findings: the six files written above and gone.mov. An exact count is needed because
    // the loop looks up expected paths and would not notice an extra finding, such as small.mov or
    // the metadata file.
    ASSERT_EQ(result.candidates.size(), cases.size());
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.path);
        const auto found = std::find_if(result.candidates.begin(), result.candidates.end(), [&](const ScanCandidate& c) {
            // Matching on the full path makes the check independent of the order of the findings,
            // and a candidate without a path matches no row.
            return c.path == (root / expected.path).string();
        });
        ASSERT_NE(found, result.candidates.end());
        EXPECT_EQ(found->module, CorvaneModule::cloud);
        EXPECT_EQ(found->kind, CandidateKind::cloudFile);
        EXPECT_EQ(found->displayName, expected.displayName);
        EXPECT_EQ(found->safety, expected.safety);
        EXPECT_EQ(found->behavior, expected.behavior);
        EXPECT_EQ(found->reason, "Large cloud-synced files require clear local/cloud state before local eviction or cloud deletion.");
        EXPECT_EQ(*metadataValue(*found, "cloudState"), toString(expected.state));
        EXPECT_EQ(*metadataValue(*found, "actionScope"), expected.actionScope);
        EXPECT_EQ(*metadataValue(*found, "cloudStateSource"), expected.source);
        EXPECT_EQ(*metadataValue(*found, "cloudRelativePath"), expected.path);
        EXPECT_EQ(*metadataValue(*found, "displayPath"), "~/" + std::string(kCloudScanDropbox) + "/" + expected.path);
    }
    // The provider-only file takes its size from the metadata; files on disk their allocated size.
    const auto byName = [&](const std::string& name) {
        // Returns a copy, which as a temporary lives until the end of the statement and so covers
        // the metadata reads below. The lookup is dereferenced unchecked and relies on the loop
        // above having found every file.
        return *std::find_if(result.candidates.begin(), result.candidates.end(),
                             [&](const ScanCandidate& c) { return c.displayName == name; });
    };
    EXPECT_EQ(byName("gone.mov").sizeBytes, 70000);
    // The metadata claims 999,999,999 bytes for this file, but it is on disk, so the claim is
    // ignored.
    EXPECT_EQ(byName("present.mov").sizeBytes, cloudScanAllocated(root / "present.mov"));
    const Metadata syncedMetadata{{"provider", "Dropbox"},
                                  {"accountHint", "default"},
                                  {"cloudState", "fullySynced"},
                                  {"cloudStateSource", "provider-api-cache"},
                                  {"providerItemID", "id:7"},
                                  {"providerAPIAvailable", "true"},
                                  {"evictionSupported", "true"},
                                  {"providerTrashSupported", "true"},
                                  {"requiresDestructiveConfirmation", "true"},
                                  {"actionScope", "cloud-and-local-delete"},
                                  {"storageMapRootPath", root.string()},
                                  {"largeOldViewEligible", "true"},
                                  {"cloudRelativePath", "Film/synced.mov"},
                                  {"displayPath", "~/Library/CloudStorage/Dropbox/Film/synced.mov"}};
    EXPECT_EQ(byName("synced.mov").metadata, syncedMetadata);
    // This entry has no item ID and comes from a sync log, not from the provider's API. Both keys
    // are still written, so readers find them on files with weaker evidence too.
    EXPECT_EQ(*metadataValue(byName("draft.doc"), "providerItemID"), "");
    EXPECT_EQ(*metadataValue(byName("draft.doc"), "providerAPIAvailable"), "false");
}

// With a threshold of 0: empty large files beyond the first 40 sum to 0 bytes and give no summary,
// while provider-only entries beyond the first 40 give one even at 0 bytes.
TEST(CloudScannerTest, SummarizesProviderOnlyEntriesEvenAtZeroBytes) {
    TempDir home;
    const std::string root = "Library/CloudStorage/OneDrive-Personal";
    std::string entries;
    // Each round adds one empty file on disk and one entry for a file that is not there, giving
    // both groups more than the 40 that are listed singly. The entries have no sizeBytes and so
    // count as 0 bytes, which a threshold of 0 still accepts. The comma goes before every entry
    // but the first, to keep the JSON valid.
    for (int index = 0; index < 42; ++index) {
        home.write(root + "/empty-" + std::to_string(index));
        entries += std::string(index ? "," : "") + "\"remote-" + std::to_string(index) +
                   ".mov\": {\"state\": \"cloudOnly\", \"source\": \"provider-api-cache\", "
                   "\"evictionSupported\": false, \"providerTrashSupported\": false}";
    }
    home.write(root + "/.corvane-cloud-metadata.json", "{\"files\": {" + entries + "}}");

    const auto result = CloudScanner().scan(cloudScanContext(home, 0));

    std::vector<const ScanCandidate*> summaries;
    for (const auto& candidate : result.candidates) {
        if (hasMetadataValue(candidate, "summarizedCloudGroup", "true")) summaries.push_back(&candidate);
    }
    // 40 files on disk, 40 provider-only files and one summary make 81. The provider-only group
    // keeps its summary because those files would otherwise disappear from the result without a
    // trace; its reason gives 42 - 40 = 2.
    EXPECT_EQ(result.candidates.size(), 40u + 40u + 1u);
    ASSERT_EQ(summaries.size(), 1u);
    EXPECT_EQ(summaries[0]->displayName, "Microsoft OneDrive cloud-only files");
    EXPECT_EQ(summaries[0]->sizeBytes, 0);
    EXPECT_EQ(summaries[0]->reason,
              "Corvane found 2 additional provider-only files. They are summarized to keep review actionable.");
    EXPECT_EQ(*metadataValue(*summaries[0], "cloudState"), "cloudOnly");
    EXPECT_EQ(*metadataValue(*summaries[0], "cloudStateSource"), "summarized-provider-metadata");
    EXPECT_EQ(*metadataValue(*summaries[0], "accountHint"), "Personal");
    EXPECT_EQ(cloudScanNonSummaries(result).size(), 80u);
}

TEST(CloudSourceViewBuilderTest, GroupsFindingsUnderTheirRootOnly) {
    const CloudRoot dropbox{CloudProvider::dropbox, "/h/Library/CloudStorage/Dropbox", std::nullopt};
    // The trailing "/./" checks that roots are normalized before they are compared and reported.
    // The name also begins with the other root's name, so a plain text prefix test would wrongly
    // place the team's files under Dropbox.
    const CloudRoot team{CloudProvider::dropbox, "/h/Library/CloudStorage/Dropbox-Team/./", "Team"};
    const auto finding = [](std::string path, std::int64_t size, CorvaneModule module = CorvaneModule::cloud) {
        ScanCandidate candidate;
        candidate.module = module;
        candidate.kind = CandidateKind::cloudFile;
        candidate.path = std::move(path);
        candidate.sizeBytes = size;
        return candidate;
    };
    // The sizes are chosen so that the total shows which findings were counted. Dropbox must reach
    // 10 + 5 + 1 = 16: b.mov, a.mov once "sub/.." is resolved, and the root itself. The 100
    // belongs to the team root, the 1000 is a local copy whose path starts at "~", and the 10000
    // comes from another module.
    const std::vector<ScanCandidate> candidates{
        finding("/h/Library/CloudStorage/Dropbox/b.mov", 10),
        finding("/h/Library/CloudStorage/Dropbox-Team/t.mov", 100),
        finding("/h/Library/CloudStorage/Dropbox/sub/../a.mov", 5),
        finding("/h/Library/CloudStorage/Dropbox", 1),
        finding("~/Library/CloudStorage/Dropbox/copy.mov", 1000),
        finding("/h/Library/CloudStorage/Dropbox/other-module.mov", 10000, CorvaneModule::files),
    };

    const auto views = CloudSourceViewBuilder().views({dropbox, team}, candidates);

    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].root, dropbox);
    EXPECT_EQ(views[0].storageMapRootPath, "/h/Library/CloudStorage/Dropbox");
    std::vector<std::string> keys{candidates[0].stableKey(), candidates[2].stableKey(), candidates[3].stableKey()};
    // The view lists its keys in sorted order, not in the order of the findings, so the expected
    // keys are sorted as well.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(views[0].largeOldCandidateKeys, keys);
    EXPECT_EQ(views[0].totalLargeOldBytes, 16);
    EXPECT_EQ(views[1].storageMapRootPath, "/h/Library/CloudStorage/Dropbox-Team");
    EXPECT_EQ(views[1].largeOldCandidateKeys, std::vector<std::string>{candidates[1].stableKey()});
    EXPECT_EQ(views[1].totalLargeOldBytes, 100);

    const Json json = views[1];
    EXPECT_EQ(json.at("storageMapRootPath"), "/h/Library/CloudStorage/Dropbox-Team");
    EXPECT_EQ(json.at("totalLargeOldBytes"), 100);
    EXPECT_EQ(json.get<CloudSourceViewModel>(), views[1]);
    // The list of keys is required: leaving it out must throw and not read as a root without
    // findings.
    Json missing = json;
    missing.erase("largeOldCandidateKeys");
    EXPECT_ANY_THROW((void)missing.get<CloudSourceViewModel>());
}

} // namespace
} // namespace corvane
