// The cleanup scanner's entry over one fixture home holding something for every finder.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "Cleanup/CleanupFixtures.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

class CleanScannerTest : public ::testing::Test {
protected:
    // Creating the home also creates root above it, so root only needs to be named. The files are
    // given 4000 bytes because most finders drop places without a measured size.
    void SetUp() override {
        home = temp.mkdir("root/Users/ann");
        root = temp / "root";
        auto write = [this](const std::string& relative) {
            return temp.write("root/Users/ann/" + relative, std::string(4000, 'x'));
        };
        write("Library/Caches/com.example.App/cache.db");
        write("Library/Logs/app.log");
        write("Library/Developer/Xcode/DerivedData/App/Build.log");
        write("Library/Application Support/MobileSync/Backup/dev/Manifest.db");
        // Lies next to the home folder, not in it, and stays empty: a remnant is reported even
        // when it measures nothing.
        temp.mkdir("root/Users/Deleted Users/bob");
        write("Library/Autosave Information/Draft.rtf");
        // The path is kept so that both file times can be set years back; a freshly written file
        // would carry the current time.
        auto attachment = write("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/INBOX/a.pdf");
        struct timespec old[2] = {{1600000000, 0}, {1600000000, 0}};
        ::utimensat(AT_FDCWD, attachment.c_str(), old, 0);
        write("Library/Mail/V10/Deleted Messages.mbox/1.emlx");
        write(".Trash/old.zip");
    }

    TempDir temp;
    std::filesystem::path home;
    std::filesystem::path root;
};

// Keeps order and repeats, unlike a set, because the expected list names the trash kind twice.
std::vector<CandidateKind> kindsOf(const std::vector<ScanCandidate>& candidates) {
    std::vector<CandidateKind> kinds;
    for (const auto& candidate : candidates) kinds.push_back(candidate.kind);
    return kinds;
}

TEST_F(CleanScannerTest, RunsTheFindersInOrderAndKeepsTheirOrder) {
    CorvaneSettings settings;
    auto result = scannerSeeing({}).scan(makeContext(home, root, 8), settings);
    EXPECT_EQ(kindsOf(result.candidates),
              (std::vector<CandidateKind>{CandidateKind::userCache, CandidateKind::userLog, CandidateKind::xcodeJunk,
                                          CandidateKind::iOSBackup, CandidateKind::deletedUserRemnant,
                                          CandidateKind::documentVersion, CandidateKind::mailAttachment,
                                          CandidateKind::trash, CandidateKind::trash}));
    // Both trash findings share one kind, so metadata and path tell them apart: the mailbox of
    // deleted messages comes before the home's own trash.
    EXPECT_EQ(result.candidates[7].metadata.at("trashType"), "mail");
    EXPECT_EQ(result.candidates[8].path, "~/.Trash");
    EXPECT_TRUE(result.issues.empty());
    for (const auto& candidate : result.candidates) {
        EXPECT_EQ(candidate.module, CorvaneModule::clean);
        EXPECT_TRUE(isUUID(candidate.id));
    }
    // Every finding gets its own id.
    std::set<std::string> ids;
    for (const auto& candidate : result.candidates) ids.insert(candidate.id);
    EXPECT_EQ(ids.size(), result.candidates.size());
}

TEST_F(CleanScannerTest, AttachmentScanningFollowsTheSetting) {
    CorvaneSettings settings;
    // Switches off the attachment finder alone; the deleted mail must still turn up, so two trash
    // findings remain.
    settings.mailAttachmentScanningEnabled = false;
    auto result = scannerSeeing({}).scan(makeContext(home, root, 8), settings);
    auto kinds = kindsOf(result.candidates);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), CandidateKind::mailAttachment), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), CandidateKind::trash), 2);
}

TEST_F(CleanScannerTest, ACancelledScanFinishesWithoutFindingsFromMeasuredPlaces) {
    CorvaneSettings settings;
    auto context = makeContext(home, root, 8);
    context.cancellationToken = std::make_shared<ScanCancellationToken>();
    // Cancelled before the scan starts, so no place gets measured. The scan must still return
    // normally, and the remnant folder survives because it needs no size.
    context.cancellationToken->cancel();
    auto result = scannerSeeing({}).scan(context, settings);
    // Remnant folders are reported whatever they measure; everything else needs a measured size.
    EXPECT_EQ(kindsOf(result.candidates), std::vector<CandidateKind>{CandidateKind::deletedUserRemnant});
}

} // namespace
} // namespace corvane
