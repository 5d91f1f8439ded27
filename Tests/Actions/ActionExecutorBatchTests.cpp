#include <nlohmann/json.hpp>
#include <set>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ActionExecutorFixture.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ExecutorFixture;
using testing::readFile;

std::vector<std::string> names(const std::vector<ScanCandidate>& candidates) {
    std::vector<std::string> out;
    for (const auto& candidate : candidates) out.push_back(candidate.displayName);
    return out;
}

ScanCandidate ranked(const std::string& name, RemovalBehavior behavior,
                     SafetyClassification safety = SafetyClassification::safeDefault,
                     CandidateKind kind = CandidateKind::userCache) {
    auto candidate = ExecutorFixture::candidate(name, "~/" + name, behavior, safety);
    candidate.kind = kind;
    return candidate;
}

TEST(ActionExecutionOrder, RanksByBehaviourWithRiskyItemsLast) {
    using B = RemovalBehavior;
    const struct {
        B behavior;
        SafetyClassification safety;
        CandidateKind kind;
        int rank;
    } cases[] = {
        {B::quarantine, SafetyClassification::safeDefault, CandidateKind::malwareThreat, 10},
        {B::disable, SafetyClassification::reviewRecommended, CandidateKind::userCache, 20},
        {B::revokePermission, SafetyClassification::safeWithAppClosed, CandidateKind::userCache, 30},
        {B::update, SafetyClassification::safeDefault, CandidateKind::userCache, 40},
        {B::providerCommand, SafetyClassification::safeDefault, CandidateKind::userCache, 45},
        {B::terminateProcess, SafetyClassification::safeDefault, CandidateKind::memoryPressure, 46},
        {B::moveToTrash, SafetyClassification::safeDefault, CandidateKind::largeFile, 50},
        {B::moveToTrash, SafetyClassification::safeDefault, CandidateKind::appBundle, 60},
        {B::removePermanently, SafetyClassification::safeDefault, CandidateKind::userCache, 70},
        {B::revealOnly, SafetyClassification::safeDefault, CandidateKind::userCache, 800},
        {B::unsupported, SafetyClassification::safeDefault, CandidateKind::userCache, 850},
        {B::quarantine, SafetyClassification::highRisk, CandidateKind::malwareThreat, 900},
        {B::revealOnly, SafetyClassification::blocked, CandidateKind::userCache, 900},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(ActionExecutor::actionRank(ranked("x", test.behavior, test.safety, test.kind)), test.rank)
            << toString(test.behavior) << " " << toString(test.safety);
    }
}

TEST(ActionExecutionOrder, SortsStablyByRankThenByNameIgnoringCase) {
    using B = RemovalBehavior;
    const std::vector<ScanCandidate> input = {
        ranked("App", B::moveToTrash, SafetyClassification::safeDefault, CandidateKind::appBundle),
        ranked("risky", B::quarantine, SafetyClassification::highRisk),
        ranked("Beta", B::moveToTrash),
        ranked("delete", B::removePermanently),
        ranked("threat", B::quarantine),
        ranked("alpha", B::moveToTrash),
        ranked("blocked", B::moveToTrash, SafetyClassification::blocked),
        ranked("ALPHA", B::moveToTrash),
        ranked("show", B::revealOnly),
    };
    const auto plan = ActionExecutor::executionPlan(input);
    EXPECT_EQ(names(plan), (std::vector<std::string>{"threat", "alpha", "ALPHA", "Beta", "App", "delete", "show", "blocked",
                                                     "risky"}));
    EXPECT_EQ(plan[1].id, input[5].id);  // equal names keep their input order
    EXPECT_TRUE(ActionExecutor::executionPlan({}).empty());
}

// Cancels the control token while the n-th item is being moved, then moves nothing for real.
class CancellingTrash final : public TrashMoving {
public:
    CancellingTrash(ScanCancellationToken& token, int cancelDuringCall) : token_(token), cancelDuringCall_(cancelDuringCall) {}
    TrashedItem moveToTrash(const fs::path& item) override {
        if (++calls_ == cancelDuringCall_) token_.cancel();
        return recording_.moveToTrash(item);
    }
    std::vector<DesktopTrashBin> trashBins() const override { return recording_.trashBins(); }

private:
    ScanCancellationToken& token_;
    int cancelDuringCall_;
    int calls_ = 0;
    RecordingTrash recording_;
};

struct Batch {
    std::vector<ScanCandidate> candidates;
    ConfirmationTokenMap tokens;
};

Batch fiveFiles(const ExecutorFixture& fixture) {
    Batch batch;
    for (const char* name : {"e", "b", "d", "a", "c"}) {
        fixture.file(name);
        batch.candidates.push_back(ExecutorFixture::candidate(name, std::string("~/") + name));
        batch.tokens.emplace(batch.candidates.back().id, ExecutorFixture::tokenFor(batch.candidates.back()));
    }
    return batch;
}

TEST(ActionExecutorBatch, CancellingDuringTheSecondItemSkipsTheRestButStillRecordsEveryItem) {
    ExecutorFixture fixture;
    ScanCancellationToken control;
    fixture.trash = std::make_shared<CancellingTrash>(control, 2);
    const Batch batch = fiveFiles(fixture);

    const auto results = fixture.executor().execute(batch.candidates, batch.tokens, false, false, &control);
    ASSERT_EQ(results.size(), 5u);
    const std::vector<std::string> order = {"a", "b", "c", "d", "e"};
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].displayName, order[i]);
        if (i < 2) {
            EXPECT_EQ(results[i].status, ActionExecutionStatus::completed);
            EXPECT_EQ(results[i].message, "Moved to Trash.");
        } else {
            EXPECT_EQ(results[i].status, ActionExecutionStatus::skipped);
            EXPECT_EQ(results[i].message, "Skipped because action execution was cancelled before this item ran.");
        }
    }
    const auto events = fixture.audit();
    ASSERT_EQ(events.size(), 5u);
    for (const auto& event : events) {
        const auto& candidate = *std::find_if(batch.candidates.begin(), batch.candidates.end(),
                                              [&](const ScanCandidate& c) { return c.id == event.candidateID; });
        EXPECT_EQ(event.confirmationTokenID, batch.tokens.at(candidate.id).id);
        EXPECT_EQ(event.candidateStableKey, candidate.stableKey());
    }
}

// Moves into the real Trash and ends the process, as `kill -9` does, when the n-th move begins.
class KilledTrash final : public TrashMoving {
public:
    KilledTrash(const fs::path& home, int killDuringCall) : trash_(home), killDuringCall_(killDuringCall) {}
    TrashedItem moveToTrash(const fs::path& item) override { return trash_.moveToTrash(item); }
    TrashedItem moveEntryToTrash(int folder, const fs::path& item) override {
        if (++calls_ == killDuringCall_) ::kill(::getpid(), SIGKILL);
        return trash_.moveEntryToTrash(folder, item);
    }
    std::vector<DesktopTrashBin> trashBins() const override { return trash_.trashBins(); }

private:
    Trash trash_;
    int killDuringCall_;
    int calls_ = 0;
};

TEST(ActionExecutorBatch, AProcessKilledMidBatchLeavesEveryFinishedItemInTheAuditAndActivityLogs) {
    ExecutorFixture fixture;
    constexpr int killedAt = 8;
    fixture.trash = std::make_shared<KilledTrash>(fixture.home, killedAt);
    Batch batch;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "folder" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        fixture.file(name + "/cache.bin");
        batch.candidates.push_back(ExecutorFixture::candidate(name, "~/" + name));
        batch.tokens.emplace(batch.candidates.back().id, ExecutorFixture::tokenFor(batch.candidates.back()));
    }
    const ActivityStore activity(fixture.paths.defaultActivityURL());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        fixture.executor().execute(batch.candidates, batch.tokens, false, false, nullptr,
                                   [&](const ScanCandidate& candidate, const ActionExecutionResult& result) {
                                       activity.journalAction(candidate, result);
                                   });
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // What the next start finds: the items moved before the kill, each in both logs, and the
    // audit file itself (the form its readers expect) holding them once the journal is folded.
    std::set<std::string> moved;
    for (const auto& entry : fs::directory_iterator(fixture.home / ".local/share/Trash/files")) {
        moved.insert(entry.path().filename().string());
    }
    ASSERT_EQ(moved.size(), static_cast<std::size_t>(killedAt - 1));
    ActionAuditStore(fixture.paths.defaultActionAuditURL()).settle();
    activity.settle();
    const Json audit = Json::parse(readFile(fixture.paths.defaultActionAuditURL()));
    std::set<std::string> audited;
    for (const auto& event : audit) {
        EXPECT_EQ(event["status"], "completed");
        audited.insert(event["displayName"].get<std::string>());
    }
    EXPECT_EQ(audited, moved);
    std::set<std::string> logged;
    for (const auto& event : activity.load()) {
        EXPECT_EQ(event.metadata.at("status"), "completed");
        logged.insert(event.message.substr(0, event.message.find(':')));
    }
    EXPECT_EQ(logged, moved);
}

TEST(ActionExecutorBatch, APausedBatchRunsAfterResumeAndSkipsEverythingAfterCancel) {
    for (const bool cancel : {false, true}) {
        ExecutorFixture fixture;
        fixture.trash = std::make_shared<RecordingTrash>();
        const Batch batch = fiveFiles(fixture);
        ScanCancellationToken control;
        control.pause();

        std::vector<ActionExecutionResult> results;
        std::thread worker([&] { results = fixture.executor().execute(batch.candidates, batch.tokens, false, false, &control); });
        cancel ? control.cancel() : control.resume();
        worker.join();

        ASSERT_EQ(results.size(), 5u);
        for (const auto& result : results) {
            EXPECT_EQ(result.status, cancel ? ActionExecutionStatus::skipped : ActionExecutionStatus::completed)
                << result.message;
        }
    }
}

TEST(ActionExecutorBatch, AnEmptyBatchWritesNothingAndOutcomesDoNotDependOnTheAuditLog) {
    ExecutorFixture fixture;
    EXPECT_TRUE(fixture.executor().execute(std::vector<ScanCandidate>{}, ConfirmationTokenMap{}, true, true).empty());
    EXPECT_FALSE(fs::exists(fixture.paths.defaultActionAuditURL()));

    const auto outcomes = [](ExecutorFixture& f) {
        f.trash = std::make_shared<RecordingTrash>();
        const Batch batch = fiveFiles(f);
        auto candidates = batch.candidates;
        candidates.push_back(ExecutorFixture::candidate("blocked", "~/a", RemovalBehavior::moveToTrash,
                                                        SafetyClassification::blocked));
        std::vector<std::pair<ActionExecutionStatus, std::string>> out;
        for (const auto& result : f.executor().execute(candidates, batch.tokens, false, false)) {
            out.emplace_back(result.status, result.message);
        }
        return out;
    };
    ExecutorFixture withoutAudit;
    withoutAudit.withAudit = false;
    ExecutorFixture brokenAudit;  // a file where the support folder should be
    brokenAudit.temp.write("home/Library/Application Support", "not a folder");
    const auto expected = outcomes(fixture);
    EXPECT_EQ(outcomes(withoutAudit), expected);
    // A log that cannot be written changes no outcome, but each result says it was not recorded.
    auto unrecorded = expected;
    for (auto& outcome : unrecorded) outcome.second += ActionExecutor::auditNotRecordedSentence;
    EXPECT_EQ(outcomes(brokenAudit), unrecorded);
    EXPECT_FALSE(fs::exists(withoutAudit.paths.applicationSupportDirectory()));
    EXPECT_EQ(fixture.audit().size(), 6u);
}

TEST(ActionExecutorBatch, ALargeBatchRecordsEveryItemNewestFirstAsItemByItemRunsDo) {
    // More items than the executor writes to the log at once, so the events arrive in several
    // writes; the log must read as if each item had been appended in turn.
    ExecutorFixture fixture;
    fixture.trash = std::make_shared<RecordingTrash>();
    Batch batch;
    for (int i = 0; i < 1100; ++i) {
        const std::string name = "f" + std::string(i < 10 ? "000" : i < 100 ? "00" : i < 1000 ? "0" : "") + std::to_string(i);
        fixture.file(name);
        batch.candidates.push_back(ExecutorFixture::candidate(name, "~/" + name));
        if (i % 10 != 0) batch.tokens.emplace(batch.candidates.back().id, ExecutorFixture::tokenFor(batch.candidates.back()));
    }
    const auto results = fixture.executor().execute(batch.candidates, batch.tokens, false, false);
    ASSERT_EQ(results.size(), 1100u);
    const auto events = fixture.audit();
    ASSERT_EQ(events.size(), 1100u);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const auto& result = results[results.size() - 1 - i];
        EXPECT_EQ(events[i].candidateID, result.candidateID) << i;
        EXPECT_EQ(events[i].status, result.status) << i;
        EXPECT_EQ(events[i].message, result.message) << i;
    }
}

TEST(ActionExecutorBatch, AFullAuditLogKeepsTheNewest2000WithWholeSecondUtcDates) {
    ExecutorFixture fixture;
    const auto old = ExecutorFixture::candidate("old", "~/old");
    Json events = Json::array();
    for (int i = 0; i < 2000; ++i) {
        events.push_back(ActionAuditEvent(makeUUID(), dateFromUnixSeconds(1'700'000'000 - i), old,
                                          ActionExecutionStatus::completed, "Moved to Trash.", std::nullopt));
    }
    StoreFile::writeAtomically(fixture.paths.defaultActionAuditURL(), encodePrettyJson(events));
    const std::string oldestID = events.back()["id"];

    const auto candidate = ExecutorFixture::candidate("new", "~/new", RemovalBehavior::revealOnly);
    const auto result = fixture.executor().execute(candidate, std::nullopt, false, false);
    const auto stored = fixture.audit();
    ASSERT_EQ(stored.size(), 2000u);
    EXPECT_EQ(stored.front().candidateID, candidate.id);
    EXPECT_EQ(stored.front().message, result.message);
    EXPECT_FALSE(stored.front().confirmationTokenID);
    EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [&](const ActionAuditEvent& e) { return e.id == oldestID; }));

    const Json file = Json::parse(readFile(fixture.paths.defaultActionAuditURL()));
    for (const auto& event : file) {
        const std::string date = event["date"];
        EXPECT_TRUE(date.size() == 20 && date[10] == 'T' && date.back() == 'Z' && parseISO8601(date)) << date;
    }
    EXPECT_FALSE(file.front().contains("confirmationTokenID"));
}

} // namespace
} // namespace corvane
