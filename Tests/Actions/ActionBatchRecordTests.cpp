// A batch's record in the activity log: what it skipped is one summary, and a batch cut short
// (the program killed mid-run) is told once at the next start, with how much of it was not done.

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ActionExecutorFixture.hpp"
#include "CorvaneCore/Actions/ActionBatchRecord.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {
namespace {

using testing::ExecutorFixture;
namespace fs = std::filesystem;

Date batchNow() { return std::chrono::system_clock::now(); }

// Five caches a…e, run in that order; "b" has no confirmation, so it is skipped.
struct BatchFixture : ExecutorFixture {
    std::vector<ScanCandidate> items;
    ConfirmationTokenMap tokens;
    // Built from `paths`, which the base fixture sets up before this member is initialised.
    ActivityStore activity{paths.defaultActivityURL()};

    BatchFixture() {
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            file(std::string(".cache/") + name + "/data.bin");
            items.push_back(candidate(name, std::string("~/.cache/") + name));
            // Tokens are looked up by candidate id, so leaving out the entry for "b" is enough to
            // have it skipped.
            if (std::string(name) != "b") tokens.insert_or_assign(items.back().id, confirm(items.back()));
        }
    }

    // Loads the log again on every call, so the parent process also sees what a forked child
    // wrote. Events without a status are passed over.
    std::vector<ActivityEvent> withStatus(const std::string& status) const {
        std::vector<ActivityEvent> found;
        for (const auto& event : activity.load()) {
            const auto value = event.metadata.find("status");
            if (value != event.metadata.end() && value->second == status) found.push_back(event);
        }
        return found;
    }
};

TEST(ActionBatchRecord, WhatABatchSkippedIsOneSummaryAndWhatItDidIsOneEventEach) {
    BatchFixture fixture;
    // The 5 is the size of the whole batch, given up front; the summary's "1 of the 5" uses it.
    ActionBatchRecorder recorder(fixture.activity, "clean cleanup action(s)", 5, batchNow());
    const auto results = fixture.executor().execute(fixture.items, fixture.tokens, false, false, nullptr,
                                                    [&](const ScanCandidate& candidate, const ActionExecutionResult& result) {
                                                        recorder.itemDecided(candidate, result);
                                                    });
    // Comes before the checks because they expect an ended batch: the skip summary written and no
    // saved progress left.
    recorder.finish(batchNow());
    ASSERT_EQ(results.size(), 5u);

    EXPECT_EQ(fixture.withStatus("completed").size(), 4u);
    const auto skipped = fixture.withStatus("skipped");
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].message,
              "1 of the 5 clean cleanup action(s) was skipped: 1 because a fresh confirmation token is required for "
              "moveToTrash. The action audit keeps each skipped item.");
    EXPECT_EQ(skipped[0].candidateCount, 1);
    // The one skipped item is counted, but it freed nothing, so the summary must claim no bytes.
    EXPECT_EQ(skipped[0].sizeBytes, 0);
    EXPECT_EQ(skipped[0].module, CorvaneModule::clean);
    EXPECT_EQ(skipped[0].metadata.at("summary"), "skippedItems");
    // The batch id ties the summary to the four events of a, c, d and e.
    EXPECT_EQ(skipped[0].metadata.at("batchID"), recorder.batchID());
    for (const auto& event : fixture.withStatus("completed")) EXPECT_EQ(event.metadata.at("batchID"), recorder.batchID());
    EXPECT_EQ(fixture.audit().size(), 5u) << "the audit keeps every item";
    // An ended batch leaves nothing for the next start to report.
    EXPECT_TRUE(ActionBatchProgressStore::besideActivityLog(fixture.activity.url()).load().empty());
}

TEST(ActionBatchRecord, ABatchCutShortIsToldOnceAtTheNextStart) {
    BatchFixture fixture;
    const auto progress = ActionBatchProgressStore::besideActivityLog(fixture.activity.url());

    // The program ends as `kill -9` ends it, after the third item (a, b skipped, c).
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Built in the child, so the process that runs the batch is the one that dies, while the
        // parent lives on to play the next start.
        ActionBatchRecorder recorder(fixture.activity, "clean cleanup action(s)", 5, batchNow());
        int decided = 0;
        fixture.executor().execute(fixture.items, fixture.tokens, false, false, nullptr,
                                   [&](const ScanCandidate& candidate, const ActionExecutionResult& result) {
                                       recorder.itemDecided(candidate, result);
                                       // The kill follows itemDecided, so the third item is
                                       // recorded before the end. SIGKILL cannot be caught: no
                                       // destructor runs and finish is never called.
                                       if (++decided == 3) ::kill(::getpid(), SIGKILL);
                                   });
        ::_exit(0);
    }
    int status = 0;
    // Waits until the child is gone and reaps it, as a dead child otherwise stays in the process
    // table. Its writes are then complete too.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the child run through all its items, it would have left by _exit and this would fail, so
    // the checks below do rest on a killed batch.
    ASSERT_TRUE(WIFSIGNALED(status));

    // What it did is on record already; nothing yet says it stopped.
    EXPECT_EQ(fixture.withStatus("completed").size(), 2u);
    EXPECT_TRUE(fs::exists(fixture.home / ".cache/d/data.bin"));
    EXPECT_TRUE(fixture.withStatus("interrupted").empty());

    // Plays two starts in a row: the first reports the batch and clears its saved progress, so the
    // second finds nothing to tell.
    for (int start = 0; start < 2; ++start) {
        const auto told = progress.reportCutShort(fixture.activity, ProcRunningProcesses());
        EXPECT_EQ(told.size(), start == 0 ? 1u : 0u);
    }
    const auto stopped = fixture.withStatus("interrupted");
    ASSERT_EQ(stopped.size(), 1u) << "told once, whatever the number of starts";
    // Three items were decided, the skipped "b" among them, so 5 - 3 = 2 were not done: d and e.
    EXPECT_EQ(stopped[0].message,
              "A batch of 5 clean cleanup action(s) stopped before it finished: 2 of its 5 items were not done. "
              "The 3 it reached are recorded.");
    EXPECT_EQ(stopped[0].metadata.at("batchNotDoneCount"), "2");
    EXPECT_EQ(stopped[0].sizeBytes, 0);
    const auto skipped = fixture.withStatus("skipped");
    // The child never reached finish, yet its one skip still gets a summary.
    ASSERT_EQ(skipped.size(), 1u) << "what it skipped before it stopped is its summary";
    EXPECT_EQ(skipped[0].metadata.at("skippedCount"), "1");
    EXPECT_EQ(fixture.withStatus("completed").size(), 2u);
    EXPECT_TRUE(progress.load().empty());
}

// A batch still running (here, in this process) is not taken for one cut short.
TEST(ActionBatchRecord, ABatchStillRunningIsNotReported) {
    BatchFixture fixture;
    ActionBatchRecorder recorder(fixture.activity, "clean cleanup action(s)", 5, batchNow());
    const auto progress = ActionBatchProgressStore::besideActivityLog(fixture.activity.url());
    // Creating the recorder already saves an entry, before any item is decided.
    ASSERT_EQ(progress.load().size(), 1u);
    // The batch belongs to this test's own process, which is alive, so the entry is left alone.
    EXPECT_TRUE(progress.reportCutShort(fixture.activity, ProcRunningProcesses()).empty());
    // A started batch adds nothing to the activity log by itself; only its progress is saved.
    EXPECT_TRUE(fixture.activity.load().empty());
    recorder.finish(batchNow());
    EXPECT_TRUE(progress.load().empty());
}

} // namespace
} // namespace corvane
