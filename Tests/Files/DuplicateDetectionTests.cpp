/*
 * Checks how files with identical content are found on disk and how such groups become removal
 * candidates. The tests write real files into a temporary directory, read their metadata back and
 * hand it to FileScanner, which works from those records and the bytes at their paths. The
 * grouping tests compare member names and SHA-256 hashes, and also cover progress calls and
 * cancellation. The candidate tests add a home folder, a scan scope and a selection context, which
 * decide the copy to keep and how the others are reported.
 */
#include <gtest/gtest.h>

#include <random>

#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "FilesTestSupport.hpp"

namespace corvane {
namespace {

DuplicateSelectionContext selectionContextAt(const std::filesystem::path& home) {
    DuplicateSelectionContext context;
    context.homeDirectory = home;
    return context;
}

using testing::TempDir;

// A failed read is recorded with EXPECT because ASSERT macros need a function that returns void.
// The test then goes on with an empty record, so look at the path printed here first when later
// checks fail as well.
FileMetadata metadataOf(const std::filesystem::path& path) {
    auto metadata = FileSystemUtilities::metadata(path);
    EXPECT_TRUE(metadata.has_value()) << path;
    return metadata.value_or(FileMetadata{});
}

// Dates cleared so that keep scores depend only on locations and names.
FileMetadata undated(const std::filesystem::path& path) {
    auto file = metadataOf(path);
    // Files written moments apart can carry different creation dates, and the earliest copy earns
    // extra points. Keeping the dates could shift exact scores such as the 25 and 80 expected for
    // the findings.
    file.contentCreationDate.reset();
    file.contentModificationDate.reset();
    file.contentAccessDate.reset();
    return file;
}

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(generator());
    return bytes;
}

std::vector<std::vector<std::string>> groupNames(const std::vector<DuplicateGroup>& groups) {
    std::vector<std::vector<std::string>> names;
    for (const auto& group : groups) {
        std::vector<std::string> members;
        for (const auto& file : group.files) members.push_back(file.url.filename().string());
        names.push_back(members);
    }
    // Only the outer list is sorted. Members keep the order the scanner gave them, so expecting
    // {"one-a", "one-b"} also pins the order inside the group.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(DuplicateGroups, GroupsOnlyIdenticalContent) {
    TempDir dir;
    std::vector<FileMetadata> files;
    auto add = [&](const std::string& name, const std::string& content) { files.push_back(metadataOf(dir.write(name, content))); };
    add("empty1", "");
    add("empty2", "");
    add("one-a", "x");
    add("one-b", "x");
    add("three-a", "abc");
    add("three-b", "abc");
    add("three-c", "abd");
    dir.mkdir("folder");
    files.push_back(metadataOf(dir / "folder"));
    // The link has the same size and bytes as three-c, so comparing content alone would pair them.
    // Deleting one of the two names would free no space, as the other still holds the data.
    std::filesystem::create_hard_link(dir / "three-c", dir / "three-c-link");
    files.push_back(metadataOf(dir / "three-c-link"));
    // A listed file that can no longer be read joins no group.
    add("gone-a", "gone");
    // The copied record keeps the 4-byte size of gone-a, so the two match by size and the missing
    // file shows only when it is read. That leaves gone-a alone, and one file makes no group.
    auto gone = files.back();
    gone.url = dir / "gone-b";
    files.push_back(gone);

    // Two names of one file (three-c and its hard link) are one file, not a copy of itself.
    auto groups = FileScanner().duplicateGroups(files);
    EXPECT_EQ(groupNames(groups), (std::vector<std::vector<std::string>>{{"one-a", "one-b"}, {"three-a", "three-b"}}));
    for (const auto& group : groups) {
        EXPECT_EQ(group.hash, FileSystemUtilities::sha256Hex(group.files[0].url)) << group.files[0].url;
    }
}

TEST(DuplicateGroups, LargeFilesAreConfirmedByTheirWholeContent) {
    TempDir dir;
    const std::string base = randomBytes(400'000, 7);
    std::string middleChanged = base;
    middleChanged[200'000] ^= 0x5A;
    std::string edgeChanged = base;
    edgeChanged[399'999] ^= 0x5A;
    std::vector<FileMetadata> files;
    // 131,072 is 128 * 1024, so two pairs lie exactly on that size and one byte past it. The
    // just-over files are equally long, but the second starts one byte later in base, so their
    // contents differ and they form no group.
    for (const auto& [name, content] : std::vector<std::pair<std::string, std::string>>{
             {"big-a", base}, {"big-b", base}, {"middle", middleChanged}, {"edge", edgeChanged},
             {"middle-twin", middleChanged}, {"exact-128k-a", base.substr(0, 131'072)},
             {"exact-128k-b", base.substr(0, 131'072)}, {"just-over-a", base.substr(0, 131'073)},
             {"just-over-b", base.substr(1, 131'073)}}) {
        files.push_back(metadataOf(dir.write(name, content)));
    }
    auto groups = FileScanner().duplicateGroups(files);
    EXPECT_EQ(groupNames(groups), (std::vector<std::vector<std::string>>{
                                      {"big-a", "big-b"}, {"exact-128k-a", "exact-128k-b"}, {"middle", "middle-twin"}}));
    for (const auto& group : groups) EXPECT_EQ(group.hash, FileSystemUtilities::sha256Hex(group.files[0].url));
}

// All 73 files are 140,000 bytes long, so size cannot separate them: they must come apart into 70
// copies, 2 look-alikes and 1 file on its own. The look-alikes differ from base in one bit at
// offset 70,000, and the single file in one bit at 70,001.
TEST(DuplicateGroups, ManyCopiesWithLookAlikesAreSplitExactly) {
    TempDir dir;
    const std::string base = randomBytes(140'000, 11);
    std::string lookAlike = base;
    lookAlike[70'000] ^= 0x01;
    std::string other = base;
    other[70'001] ^= 0x01;
    std::vector<FileMetadata> files;
    for (int i = 0; i < 70; ++i) {
        if (i == 3 || i == 40) files.push_back(metadataOf(dir.write("look" + std::to_string(i), lookAlike)));
        if (i == 65) files.push_back(metadataOf(dir.write("other", other)));
        files.push_back(metadataOf(dir.write("copy" + std::to_string(100 + i), base)));
    }
    auto groups = FileScanner().duplicateGroups(files);
    ASSERT_EQ(groups.size(), 2u);
    // The test does not rely on the order of the groups, so the larger one is moved to the front
    // before either is indexed.
    std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.files.size() > b.files.size(); });
    EXPECT_EQ(groups[0].files.size(), 70u);
    EXPECT_EQ(groups[0].hash, FileSystemUtilities::sha256Hex(dir / "copy100"));
    EXPECT_EQ(groupNames({groups[1]}), (std::vector<std::vector<std::string>>{{"look3", "look40"}}));
    EXPECT_EQ(groups[1].hash, FileSystemUtilities::sha256Hex(dir / "look3"));
}

TEST(DuplicateGroups, ReportsProgressAtTheUsualSteps) {
    TempDir dir;
    std::vector<FileMetadata> files;
    // Both texts are 4 bytes long, so all 45 files share a size although their content splits them
    // in two. The file added next has a size of its own, cannot have a duplicate and is not
    // counted, which keeps the total at 45 instead of 46.
    for (int i = 0; i < 45; ++i) files.push_back(metadataOf(dir.write("f" + std::to_string(i), i % 2 ? "odd!" : "even")));
    files.push_back(metadataOf(dir.write("lonely", "a size nobody else has")));
    std::vector<int> calls;
    FileScanner().duplicateGroups(files, nullptr, [&](int processed, int total, const std::optional<std::string>& path) {
        EXPECT_EQ(total, 45);
        EXPECT_TRUE(path.has_value());
        calls.push_back(processed);
    });
    // The first ten files are each reported, then 20 and 40, then the last one. There is no call
    // at 30, and the closing 45 lets a progress display reach its total.
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 40, 45}));
}

TEST(DuplicateGroups, CancelledBeforeStartGivesNothing) {
    TempDir dir;
    std::vector<FileMetadata> files{metadataOf(dir.write("a", "same")), metadataOf(dir.write("b", "same"))};
    ScanCancellationToken token;
    token.cancel();
    EXPECT_TRUE(FileScanner().duplicateGroups(files, &token).empty());

    auto context = testing::scanContextFor(dir.path());
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    context.cancellationToken->cancel();
    auto batch = FileScanner().duplicateCandidates(files, context, FileScanScope::homeFolder(context),
                                                   selectionContextAt(dir.path()), std::nullopt);
    EXPECT_TRUE(batch.candidates.empty());
    // Cancelling differs from reaching a limit, so the flag stays false even though nothing came
    // back.
    EXPECT_FALSE(batch.limitReached);
}

TEST(DuplicateGroups, ReclaimableBytesSkipTheFirstFile) {
    DuplicateGroup group{"h", {FileMetadata{"/a", false, 10, 1, {}, {}, {}}, FileMetadata{"/b", false, 20, 1, {}, {}, {}},
                               FileMetadata{"/c", false, 30, 1, {}, {}, {}}}};
    EXPECT_EQ(group.reclaimableBytes(), 50);
    EXPECT_EQ(DuplicateGroup{}.reclaimableBytes(), 0);
}

// Gives each test a fresh temporary home with a scan context and scope that refer to it. Members
// are initialised in the order they are declared and the later ones use the earlier ones, so home
// must stay first and scope last.
class DuplicateFindings : public ::testing::Test {
protected:
    TempDir home;
    ScanContext context = testing::scanContextFor(home.path());
    FileScanScope scope = FileScanScope::homeFolder(context);

    DuplicateSelectionContext selection(std::set<std::string> rules = {}) const {
        auto context = selectionContextAt(home.path());
        context.protectedPathPrefixes = std::move(rules);
        return context;
    }
};

TEST_F(DuplicateFindings, TwoCopiesGiveOneBatchEligibleFinding) {
    const std::vector<FileMetadata> files{undated(home.write("Downloads/a.pdf", "same pdf")),
                                          undated(home.write("Documents/a.pdf", "same pdf"))};
    // Documents scores 80 and Downloads 25, so the Downloads copy is the only one reported.
    // Passing nullopt sets no limit on the number of candidates.
    auto batch = FileScanner().duplicateCandidates(files, context, scope, selection(), std::nullopt);
    ASSERT_EQ(batch.candidates.size(), 1u);
    EXPECT_FALSE(batch.limitReached);
    const auto& finding = batch.candidates[0];
    const std::string hash = *FileSystemUtilities::sha256Hex(home / "Documents/a.pdf");
    EXPECT_EQ(finding.module, CorvaneModule::files);
    EXPECT_EQ(finding.kind, CandidateKind::duplicateFile);
    EXPECT_EQ(finding.displayName, "a.pdf");
    EXPECT_EQ(finding.path, "~/Downloads/a.pdf");
    EXPECT_EQ(finding.sizeBytes, files[0].allocatedSize);
    EXPECT_EQ(finding.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(finding.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(finding.reason,
              "This file is an exact duplicate by size and SHA-256 hash. Corvane's smart selection recommends this copy "
              "for removal after review because Lower-priority duplicate copy; recommended keeper is a.pdf because it is "
              "in a user workspace.");
    EXPECT_EQ(finding.groupKey(), "duplicate:" + hash);
    const auto& m = finding.metadata;
    EXPECT_EQ(m.at("stableKey"), finding.stableKey());
    // The key joins module, kind, path and hash, and ends with an empty part after the last bar.
    // Ignore lists hold these strings, so a changed format would stop saved ignores from matching.
    EXPECT_EQ(finding.stableKey(), "files|duplicateFile|~/Downloads/a.pdf|" + hash + "|");
    const Metadata expected{
        {"duplicateHash", hash},
        {"duplicateGroupKey", "duplicate:" + hash},
        {"groupCount", "2"},
        {"groupReviewCount", "0"},
        {"groupSelectedCount", "1"},
        {"groupReclaimableBytes", std::to_string(files[0].allocatedSize)},
        {"smartSelectionVersion", "duplicate-smart-selection-v1"},
        {"smartSelectionRole", "remove"},
        {"smartSelectionScore", "25"},
        {"pathPriority", "downloads"},
        {"pathPriorityScore", "25"},
        {"cloudState", "localOnly"},
        {"recommendedKeepName", "a.pdf"},
        {"recommendedKeepPath", "~/Documents/a.pdf"},
        {"recommendedKeepScore", "80"},
        {"recommendedKeepReason", "it is in a user workspace"},
        {"recommendedKeepPathPriority", "userWorkspace"},
        {"recommendedKeepCloudState", "localOnly"},
        {"smartSelectedBytes", std::to_string(files[0].allocatedSize)},
        {"candidatePath", "~/Downloads/a.pdf"},
        {"reviewFields", "name,location,creationDate,size,preview,metadata"},
        {"previewAvailable", "true"},
        {"recommendedKeepPreviewAvailable", "true"},
        {"batchCleanupEligible", "true"},
        {"manualReviewRequired", "false"},
        {"batchCleanupReason", "exact-duplicate-smart-selection"},
        {"location", "~/Downloads"},
        {"recommendedKeepLocation", "~/Documents"},
        {"creationDate", "unknown"},
        {"scanScopeKind", "homeFolder"},
        {"scanRootName", "Home"},
        {"scanRootPath", "~"},
    };
    // Only the listed keys are compared, so further metadata does not fail the test. The count()
    // check turns a missing key into "<absent>", where at() would throw and hide the remaining
    // differences.
    for (const auto& [key, value] : expected) EXPECT_EQ(m.count(key) ? m.at(key) : "<absent>", value) << key;
    EXPECT_FALSE(m.count("cloudProvider"));
    EXPECT_FALSE(m.count("userRule"));

    auto hashes = FileScanner().duplicateHashByPath(files);
    EXPECT_EQ(hashes, (std::map<std::string, std::string>{{(home / "Documents/a.pdf").string(), hash},
                                                          {(home / "Downloads/a.pdf").string(), hash}}));
}

TEST_F(DuplicateFindings, ReviewCopiesBlockBatchCleanupForTheirGroup) {
    const std::vector<FileMetadata> files{undated(home.write("Work/a/report.txt", "report")),
                                          undated(home.write("Work/b/report.txt", "report")),
                                          undated(home.write("Downloads/report.txt", "report"))};
    // Both Work copies are protected: one is kept and the other goes to review, while the
    // Downloads copy is marked for removal. The kept copy gives no candidate, which leaves two.
    auto batch = FileScanner().duplicateCandidates(files, context, scope, selection({"~/Work"}), std::nullopt);
    ASSERT_EQ(batch.candidates.size(), 2u);
    const auto& remove = batch.candidates[0];
    const auto& review = batch.candidates[1];
    EXPECT_EQ(remove.path, "~/Downloads/report.txt");
    EXPECT_EQ(remove.metadata.at("smartSelectionRole"), "remove");
    // One review copy is enough to withdraw batch cleanup from the copy marked for removal. The
    // key is left out here, not set to "false", so code reading it has to allow for its absence.
    EXPECT_FALSE(remove.metadata.count("batchCleanupEligible"));
    EXPECT_FALSE(remove.metadata.count("batchCleanupReason"));
    EXPECT_EQ(remove.metadata.at("manualReviewRequired"), "true");
    EXPECT_EQ(remove.metadata.at("recommendedKeepUserRule"), "protectedPath");
    EXPECT_EQ(remove.metadata.at("groupReviewCount"), "1");
    // The two totals differ: the smart selection counts the remove copy alone, while the group
    // total adds the review copy.
    EXPECT_EQ(remove.metadata.at("smartSelectedBytes"), std::to_string(files[2].allocatedSize));
    EXPECT_EQ(remove.metadata.at("groupReclaimableBytes"), std::to_string(files[1].allocatedSize + files[2].allocatedSize));
    EXPECT_EQ(review.path, "~/Work/b/report.txt");
    EXPECT_EQ(review.metadata.at("smartSelectionRole"), "review");
    EXPECT_EQ(review.metadata.at("userRule"), "protectedPath");
    EXPECT_EQ(review.metadata.at("manualReviewRequired"), "true");
    EXPECT_EQ(review.reason,
              "This file is an exact duplicate by size and SHA-256 hash, but cloud state or user rules require manual "
              "review before removal.");
}

TEST_F(DuplicateFindings, LimitsAndIgnores) {
    const std::vector<FileMetadata> files{
        undated(home.write("Documents/a.txt", "first")), undated(home.write("Downloads/a.txt", "first")),
        undated(home.write("Desktop/b.txt", "second!")), undated(home.write("Downloads/b.txt", "second!")),
        undated(home.write("Downloads/b copy.txt", "second!"))};
    const FileScanner scanner;
    auto all = scanner.duplicateCandidates(files, context, scope, selection(), std::nullopt);
    ASSERT_EQ(all.candidates.size(), 3u);

    auto none = scanner.duplicateCandidates(files, context, scope, selection(), 0);
    EXPECT_TRUE(none.candidates.empty());
    EXPECT_TRUE(none.limitReached);
    // The flag says whether something was left out. The groups give 1 + 2 = 3 candidates, so a
    // limit of 3 fits and leaves it false, while 2 sets it. A limit of 0 is a real limit; nullopt
    // is the way to ask for none.
    auto exact = scanner.duplicateCandidates(files, context, scope, selection(), 3);
    EXPECT_EQ(exact.candidates.size(), 3u);
    EXPECT_FALSE(exact.limitReached);
    auto cut = scanner.duplicateCandidates(files, context, scope, selection(), 2);
    EXPECT_EQ(cut.candidates.size(), 2u);
    EXPECT_TRUE(cut.limitReached);

    auto ignoring = selection();
    ignoring.ignoredGroupKeys = {*all.candidates[0].groupKey()};
    for (const auto& candidate : all.candidates) {
        if (candidate.path == "~/Downloads/b copy.txt") ignoring.ignoredCandidateKeys.insert(candidate.stableKey());
    }
    auto remaining = scanner.duplicateCandidates(files, context, scope, ignoring, std::nullopt);
    std::set<std::string> paths;
    for (const auto& candidate : remaining.candidates) paths.insert(*candidate.path);
    std::set<std::string> expected;
    for (const auto& candidate : all.candidates) {
        if (candidate.groupKey() != all.candidates[0].groupKey() && candidate.path != "~/Downloads/b copy.txt") {
            expected.insert(*candidate.path);
        }
    }
    EXPECT_EQ(paths, expected);
    // One path remains whichever group came first. If that was a.txt, the other group loses "b
    // copy.txt" and keeps b.txt; if it was b.txt, only a.txt is left. The count also stops two
    // empty sets from passing as equal.
    EXPECT_EQ(paths.size(), 1u);
}

} // namespace
} // namespace corvane
