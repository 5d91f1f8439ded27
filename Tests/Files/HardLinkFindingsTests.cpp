// Names of one file (hard links) are one file: never a copy of itself, listed once, and a name
// whose file keeps another name frees nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include "CorvaneCore/Files/FileScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "FilesTestSupport.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

constexpr std::int64_t kFileBytes = 256 * 1024;

class HardLinkFindingsTest : public ::testing::Test {
protected:
    TempDir home;
    CorvaneSettings settings;

    void link(const std::string& existing, const std::string& name) {
        fs::create_directories((home / name).parent_path());
        ASSERT_EQ(::link((home / existing).c_str(), (home / name).c_str()), 0);
    }
    std::int64_t allocated(const std::string& name) const {
        return FileSystemUtilities::metadata(home / name)->allocatedSize;
    }
    std::vector<ScanCandidate> scan(std::int64_t largeFileThreshold) const {
        auto context = testing::scanContextFor(home.path(), 12, largeFileThreshold);
        const auto scope = FileScanScope::selectedFolders({home / "Documents", home / "Archive", home / "Downloads"});
        return FileScanner().scan(context, scope, settings, FileScanOptions::comprehensive()).candidates;
    }
    static std::vector<const ScanCandidate*> ofKind(const std::vector<ScanCandidate>& candidates, CandidateKind kind) {
        std::vector<const ScanCandidate*> found;
        for (const auto& candidate : candidates) {
            if (candidate.kind == kind) found.push_back(&candidate);
        }
        return found;
    }
};

TEST_F(HardLinkFindingsTest, TwoNamesOfOneFileAreNoDuplicatesAndOnlyTheRealCopyReclaims) {
    home.write("Documents/tax.pdf", std::string(kFileBytes, 't'));
    link("Documents/tax.pdf", "Archive/tax.pdf");
    home.write("Documents/video.bin", std::string(kFileBytes, 'v'));
    home.write("Downloads/video.bin", std::string(kFileBytes, 'v'));

    const auto candidates = scan(std::numeric_limits<std::int64_t>::max());
    const auto duplicates = ofKind(candidates, CandidateKind::duplicateFile);
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(*duplicates[0]->path, "~/Downloads/video.bin");
    ScanReport report;
    report.candidates = candidates;
    EXPECT_EQ(report.totalReclaimableBytes(), allocated("Downloads/video.bin")) << "one real copy, counted once";
}

TEST_F(HardLinkFindingsTest, AFileWithTwoNamesIsKeptAndItsRealCopyOffered) {
    home.write("Downloads/tax.pdf", std::string(kFileBytes, 't'));
    link("Downloads/tax.pdf", "Archive/tax.pdf");
    home.write("Documents/tax.pdf", std::string(kFileBytes, 't'));

    const auto candidates = scan(std::numeric_limits<std::int64_t>::max());
    const auto duplicates = ofKind(candidates, CandidateKind::duplicateFile);
    ASSERT_EQ(duplicates.size(), 1u) << "one name of the linked file and the copy: a group of two files";
    // Removing either name of the linked file would free nothing, so the copy is the one offered.
    EXPECT_EQ(*duplicates[0]->path, "~/Documents/tax.pdf");
    EXPECT_EQ(reclaimableBytes(*duplicates[0]), allocated("Documents/tax.pdf"));
    EXPECT_EQ(duplicates[0]->metadata.at("groupCount"), "2");
    EXPECT_EQ(duplicates[0]->metadata.at("recommendedKeepReason"),
              "it has another name on this disk, so removing it would free no space");
}

TEST_F(HardLinkFindingsTest, TwoLinkedFilesWithTheSameContentOfferNothingBatchSafe) {
    home.write("Documents/a.bin", std::string(kFileBytes, 'a'));
    link("Documents/a.bin", "Archive/a.bin");
    home.write("Downloads/a.bin", std::string(kFileBytes, 'a'));
    link("Downloads/a.bin", "Archive/a-copy.bin");

    const auto candidates = scan(std::numeric_limits<std::int64_t>::max());
    const auto duplicates = ofKind(candidates, CandidateKind::duplicateFile);
    ASSERT_EQ(duplicates.size(), 1u);
    EXPECT_EQ(reclaimableBytes(*duplicates[0]), 0);
    EXPECT_EQ(duplicates[0]->metadata.at("smartSelectionRole"), "review");
    EXPECT_EQ(duplicates[0]->metadata.count("batchCleanupEligible"), 0u);
    EXPECT_EQ(duplicates[0]->metadata.at("groupReclaimableBytes"), "0");
}

TEST_F(HardLinkFindingsTest, LargeFilesListEachFileOnceAndALinkedOneReclaimsNothing) {
    home.write("Documents/tax.pdf", std::string(kFileBytes, 't'));
    link("Documents/tax.pdf", "Archive/tax.pdf");
    home.write("Downloads/movie.mkv", std::string(kFileBytes, 'm'));

    const auto candidates = scan(kFileBytes / 2);
    const auto large = ofKind(candidates, CandidateKind::largeFile);
    ASSERT_EQ(large.size(), 2u);
    std::int64_t listed = 0;
    for (const auto* candidate : large) {
        listed += candidate->sizeBytes;
        if (candidate->path->ends_with("tax.pdf")) EXPECT_EQ(reclaimableBytes(*candidate), 0);
        else EXPECT_EQ(reclaimableBytes(*candidate), candidate->sizeBytes);
    }
    EXPECT_EQ(listed, allocated("Documents/tax.pdf") + allocated("Downloads/movie.mkv")) << "as du counts them";
}

} // namespace
} // namespace corvane
