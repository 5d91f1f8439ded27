// Items whose names are not UTF-8 (any bytes but "/" and NUL make a Linux name): every action
// carries them out, records them in the audit log under their exact bytes, and shows them to
// people with U+FFFD, never as raw bytes or a library's error text.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ActionExecutorFixture.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ExecutorFixture;
using testing::readFile;
using testing::completed;
using testing::skipped;


// "café.txt" in Latin-1: the byte E9 alone is not UTF-8.
const std::string kLatinName = "caf\xE9.txt";
const std::string kShownName = "caf\xEF\xBF\xBD.txt";

// The newest audit event names the candidate exactly, and says what the result said.
void expectRecorded(const ExecutorFixture& fixture, const ScanCandidate& candidate, const ActionExecutionResult& result,
                    const std::string& label) {
    const auto events = fixture.audit();
    ASSERT_FALSE(events.empty()) << label;
    const auto& event = events.front();
    EXPECT_EQ(event.candidateID, candidate.id) << label;
    EXPECT_EQ(event.candidateStableKey, candidate.stableKey()) << label;
    EXPECT_EQ(event.displayName, candidate.displayName) << label;
    EXPECT_EQ(event.status, result.status) << label;
    EXPECT_EQ(event.message, result.message) << label;
    EXPECT_TRUE(isValidUtf8(result.message)) << label;
}

TEST(ActionExecutorByteNames, ANameThatIsNotUtf8IsTrashedDeletedQuarantinedAndRestoredWithItsAuditEvents) {
    ExecutorFixture fixture;
    const auto executor = fixture.executor();
    const auto candidateFor = [](RemovalBehavior behavior) {
        return ExecutorFixture::candidate(kLatinName, "~/Downloads/" + kLatinName, behavior);
    };
    const fs::path item = fixture.home / "Downloads" / kLatinName;

    // Trash: the item lands in the Trash under its own bytes.
    fixture.file("Downloads/" + kLatinName, "trash me");
    const auto trashed = candidateFor(RemovalBehavior::moveToTrash);
    const auto moved = executor.execute(trashed, fixture.confirm(trashed), false, false);
    EXPECT_EQ(moved.status, completed) << moved.message;
    EXPECT_EQ(moved.message, "Moved to Trash.");
    EXPECT_EQ(readFile(fixture.home / ".local/share/Trash/files" / kLatinName), "trash me");
    expectRecorded(fixture, trashed, moved, "trash");

    // Gone: the sentence shows the name with U+FFFD.
    const auto again = candidateFor(RemovalBehavior::moveToTrash);
    const auto gone = executor.execute(again, ExecutorFixture::tokenFor(again), false, false);
    EXPECT_EQ(gone.message, "Already cleaned — " + kShownName + " is no longer present.");
    expectRecorded(fixture, again, gone, "already cleaned");

    // Permanent removal.
    fixture.file("Downloads/" + kLatinName, "delete me");
    const auto removed = candidateFor(RemovalBehavior::removePermanently);
    const auto deleted = executor.execute(removed, fixture.confirm(removed), true, false);
    EXPECT_EQ(deleted.message, "Removed permanently.");
    EXPECT_FALSE(fs::exists(item));
    expectRecorded(fixture, removed, deleted, "delete");

    // Quarantine, then restore to the very bytes it had.
    fixture.file("Downloads/" + kLatinName, "quarantine me");
    const auto quarantined = candidateFor(RemovalBehavior::quarantine);
    const auto isolated = executor.execute(quarantined, fixture.confirm(quarantined), false, false);
    ASSERT_EQ(isolated.status, completed) << isolated.message;
    EXPECT_FALSE(fs::exists(item));
    expectRecorded(fixture, quarantined, isolated, "quarantine");
    const auto records = fixture.catalogue();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().originalPath, "~/Downloads/" + kLatinName);
    EXPECT_EQ(records.front().displayName, kLatinName);
    EXPECT_EQ(QuarantineStore(fixture.paths.defaultQuarantineCatalogURL(), fixture.home).restore(records.front().id), item);
    EXPECT_EQ(readFile(item), "quarantine me");
    EXPECT_TRUE(fixture.catalogue().empty());

    EXPECT_EQ(fixture.audit().size(), 4u);
}

TEST(ActionExecutorByteNames, FailureSentencesShowTheNameWithoutRawBytesOrLibraryText) {
    ExecutorFixture fixture;
    // The catalogue's lock cannot be taken, so no record can be written; the item goes back.
    fs::create_directories(StoreFileLock::lockPathFor(fixture.paths.defaultQuarantineCatalogURL()));
    const fs::path item = fixture.file(kLatinName, "stay");
    const auto candidate = ExecutorFixture::candidate(kLatinName, "~/" + kLatinName, RemovalBehavior::quarantine);
    const auto result = fixture.executor().execute(candidate, fixture.confirm(candidate), false, false);
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_TRUE(isValidUtf8(result.message)) << result.message;
    EXPECT_TRUE(result.message.ends_with(" " + kShownName + " was put back where it was.")) << result.message;
    EXPECT_EQ(result.message.find("[json.exception"), std::string::npos) << result.message;
    EXPECT_EQ(result.message.find("filesystem error"), std::string::npos) << result.message;
    EXPECT_EQ(readFile(item), "stay");
    expectRecorded(fixture, candidate, result, "failed quarantine");
}

TEST(ActionExecutorByteNames, AResultWhoseAuditEventCannotBeWrittenSaysSo) {
    ExecutorFixture fixture;
    fixture.file("a.txt", "a");
    // The audit log's lock cannot be taken: nothing can be appended.
    fs::create_directories(StoreFileLock::lockPathFor(fixture.paths.defaultActionAuditURL()));
    const auto candidate = ExecutorFixture::candidate("a.txt", "~/a.txt");
    const auto result = fixture.executor().execute(candidate, fixture.confirm(candidate), false, false);
    EXPECT_EQ(result.status, completed);
    EXPECT_EQ(result.message, std::string("Moved to Trash.") + ActionExecutor::auditNotRecordedSentence);
    EXPECT_FALSE(fs::exists(fixture.home / "a.txt"));
}

} // namespace
} // namespace corvane
