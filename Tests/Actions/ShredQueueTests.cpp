// The shredder's queue: what adding reports, confirmation tokens on the queue's clock, and a run
// through a real executor on a temporary home whose outcome reaches the items by id.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Actions/ShredQueue.hpp"
#include "CorvaneCore/Actions/ShredderExecutor.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using QueueStatus = ShredQueue::ItemStatus;

constexpr const char* kFolderSentence =
    "folder(s) skipped \u2014 the shredder never recurses into directories; add individual files instead.";

struct QueueFolders {
    testing::TempDir temp;
    fs::path home = fs::canonical(temp.mkdir("home"));
    Date now = dateFromUnixSeconds(1'900'000'000);

    ShredQueue queue() {
        return ShredQueue([this] { return now; });
    }
    fs::path file(const std::string& name, std::size_t size = 10) const {
        const auto path = home / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
    ShredderExecutor executor(ActivityStore activity) const {
        return ShredderExecutor(ShredPassPlan::singleRandom(), activity,
                                SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), home),
                                std::vector<fs::path>{home}, home);
    }
};

TEST(ShredQueueAdd, ReportsAddedFoldersAndDuplicatesInThatOrder) {
    QueueFolders f;
    const auto a = f.file("Documents/a.txt");
    const auto b = f.file("Documents/b.txt");
    const auto folder = f.temp.mkdir("home/Folder");
    fs::create_symlink(folder, f.home / "folder-link");
    fs::create_symlink(a, f.home / "file-link");
    const auto missing = f.home / "missing.txt";

    struct Case {
        const char* name;
        std::vector<fs::path> first;   // added before, message ignored
        std::vector<fs::path> urls;
        std::string message;
        std::size_t items;
    };
    const std::vector<Case> cases{
        {"a file twice in one call", {}, {a, a}, "Added 1 file(s). 1 duplicate(s) skipped.", 1},
        {"the same file through ..", {a}, {f.home / "Documents/../Documents/./a.txt"}, "1 duplicate(s) skipped.", 1},
        {"a folder", {}, {folder}, std::string("1 ") + kFolderSentence, 0},
        {"a link to a folder", {}, {f.home / "folder-link"}, std::string("1 ") + kFolderSentence, 0},
        {"a link to a file is a file", {}, {f.home / "file-link"}, "Added 1 file(s).", 1},
        {"only missing paths", {}, {missing, missing}, "Nothing was added.", 0},
        {"nothing at all", {}, {}, "Nothing was added.", 0},
        {"all three", {a}, {b, folder, a, missing}, std::string("Added 1 file(s). 1 ") + kFolderSentence + " 1 duplicate(s) skipped.", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto queue = f.queue();
        if (!c.first.empty()) queue.addFiles(c.first);
        EXPECT_EQ(queue.addFiles(c.urls), c.message);
        EXPECT_EQ(queue.items().size(), c.items);
    }
}

TEST(ShredQueueAdd, KeepsTheUrlAsDeliveredAndItsSize) {
    QueueFolders f;
    const auto a = f.file("Documents/a.txt", 1234);
    auto queue = f.queue();
    const fs::path written = f.home / "Documents/./a.txt";
    queue.addFiles({written});
    ASSERT_EQ(queue.items().size(), 1u);
    EXPECT_EQ(queue.items()[0].url, written);
    EXPECT_EQ(queue.items()[0].sizeBytes, 1234);
    EXPECT_EQ(queue.items()[0].status, QueueStatus::queued);
    EXPECT_FALSE(queue.items()[0].isConfirmed);
    EXPECT_EQ(ShredQueue::displayPath(written, f.home), "~/Documents/a.txt");
    EXPECT_EQ(ShredQueue::displayPath("/srv/data/x.bin", f.home), "/srv/data/x.bin");
}

TEST(ShredQueueConfirm, IssuesAFiveMinuteTokenAndUndoWithdrawsIt) {
    QueueFolders f;
    auto queue = f.queue();
    queue.addFiles({f.file("a.txt", 100), f.file("b.txt", 50)});
    const auto id = queue.items()[0].id;
    EXPECT_FALSE(queue.confirm("no such id"));
    ASSERT_TRUE(queue.confirm(id));
    const auto& item = *queue.item(id);
    ASSERT_TRUE(item.confirmationToken);
    EXPECT_TRUE(item.isConfirmed);
    EXPECT_TRUE(item.confirmationToken->expiresAt - item.confirmationToken->issuedAt == std::chrono::seconds(300));
    EXPECT_TRUE(item.confirmationToken->issuedAt == f.now);
    EXPECT_EQ(item.message, std::string(ShredQueue::confirmedMessage));
    EXPECT_EQ(queue.confirmedCount(), 1);
    EXPECT_EQ(queue.totalConfirmedBytes(), 100);
    EXPECT_EQ(queue.totalQueuedBytes(), 150);

    ASSERT_TRUE(queue.unconfirm(id));
    EXPECT_FALSE(queue.item(id)->confirmationToken);
    EXPECT_FALSE(queue.item(id)->message);
    EXPECT_EQ(queue.confirmedCount(), 0);
    EXPECT_FALSE(queue.beginRun()) << "nothing confirmed, nothing to run";
    EXPECT_EQ(queue.item(id)->status, QueueStatus::queued);
}

TEST(ShredQueueRun, ShredsTheConfirmedFileOnlyAndRecordsOneEventEach) {
    QueueFolders f;
    const auto confirmed = f.file("Documents/confirmed.txt", 4096);
    const auto unconfirmed = f.file("Documents/unconfirmed.txt", 10);
    ActivityStore activity(f.home / "activity.json");
    auto queue = f.queue();
    f.now = Date(std::chrono::system_clock::now());
    queue.addFiles({confirmed, unconfirmed});
    const auto confirmedID = queue.items()[0].id;
    const auto unconfirmedID = queue.items()[1].id;
    queue.confirm(confirmedID);

    auto run = queue.beginRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->itemIDs, std::vector<std::string>{confirmedID});
    EXPECT_EQ(queue.item(confirmedID)->status, QueueStatus::shredding);
    EXPECT_FALSE(queue.item(confirmedID)->message);
    EXPECT_FALSE(queue.beginRun()) << "a shredding row never joins another run";

    const auto batch = f.executor(activity).shred(run->requests, false, nullptr,
                                                  [&](const ShredProgress& progress) { queue.applyProgress(*run, progress); });
    queue.applyResults(*run, batch);

    EXPECT_FALSE(fs::exists(confirmed));
    EXPECT_TRUE(fs::exists(unconfirmed));
    EXPECT_EQ(queue.item(confirmedID)->status, QueueStatus::shredded);
    EXPECT_EQ(queue.item(confirmedID)->fileFraction, 1);
    EXPECT_EQ(queue.item(unconfirmedID)->status, QueueStatus::queued);
    EXPECT_EQ(batch.summaryMessage(), "Shredding complete: 1 shredded (4096 bytes reclaimed), 0 refused, 0 failed.");
    EXPECT_EQ(activity.load().size(), 1u);
}

TEST(ShredQueueRun, AConfirmationOlderThanFiveMinutesIsRefused) {
    QueueFolders f;
    const auto path = f.file("old.txt");
    auto queue = f.queue();
    f.now = Date(std::chrono::system_clock::now()) - std::chrono::seconds(301);
    queue.addFiles({path});
    queue.confirm(queue.items()[0].id);
    auto run = queue.beginRun();
    ASSERT_TRUE(run);
    queue.applyResults(*run, f.executor(ActivityStore(f.home / "activity.json")).shred(run->requests, false));
    const auto& item = queue.items()[0];
    EXPECT_EQ(item.status, QueueStatus::refused);
    EXPECT_EQ(item.message, "Refused because the confirmation token expired. Confirm this file again.");
    EXPECT_EQ(item.fileFraction, 0);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(queue.addFiles({path}), "1 duplicate(s) skipped.") << "the refused row still holds the path";
}

// The outcome is addressed by id: removing an earlier finished row mid-run shifts positions, and
// a position-based update would mark the wrong row.
TEST(ShredQueueRun, RemovingARowMidRunMovesNoResult) {
    QueueFolders f;
    auto queue = f.queue();
    queue.addFiles({f.file("first.txt"), f.file("second.txt"), f.file("third.txt")});
    const auto firstID = queue.items()[0].id;
    const auto secondID = queue.items()[1].id;
    const auto thirdID = queue.items()[2].id;
    queue.confirm(firstID);
    auto earlier = queue.beginRun();
    ShredBatchResult refused;
    refused.results.push_back(ShredFileResult{});
    refused.results.back().status = ShredOutcomeStatus::refused;
    queue.applyResults(*earlier, refused);
    ASSERT_EQ(queue.item(firstID)->status, QueueStatus::refused);

    queue.confirm(thirdID);
    auto run = queue.beginRun();
    ASSERT_TRUE(run);
    ASSERT_TRUE(queue.remove(firstID));  // the finished row leaves while the run goes on

    ShredProgress progress;
    progress.fileIndex = 0;
    progress.fileFraction = 0.5;
    queue.applyProgress(*run, progress);
    EXPECT_EQ(queue.item(thirdID)->fileFraction, 0.5);
    EXPECT_EQ(queue.item(secondID)->fileFraction, 0);

    ShredBatchResult shredded;
    shredded.results.push_back(ShredFileResult{});
    shredded.results.back().status = ShredOutcomeStatus::shredded;
    shredded.results.back().message = "done";
    queue.applyResults(*run, shredded);
    EXPECT_EQ(queue.item(thirdID)->status, QueueStatus::shredded);
    EXPECT_EQ(queue.item(secondID)->status, QueueStatus::queued);
    EXPECT_FALSE(queue.item(secondID)->message);
}

TEST(ShredQueueRun, AResultForARemovedRowAndAMissingResultLeaveNothingShredding) {
    QueueFolders f;
    auto queue = f.queue();
    queue.addFiles({f.file("a.txt"), f.file("b.txt")});
    for (const auto& item : std::vector(queue.items())) queue.confirm(item.id);
    auto run = queue.beginRun();
    ASSERT_TRUE(run);
    const auto bID = queue.items()[1].id;
    ShredQueue other = queue;  // the same run, with its first row gone
    other.remove(queue.items()[0].id);
    ShredBatchResult oneResult;
    oneResult.results.push_back(ShredFileResult{});
    oneResult.results.back().status = ShredOutcomeStatus::failed;
    other.applyResults(*run, oneResult);
    ASSERT_EQ(other.items().size(), 1u);
    EXPECT_EQ(other.item(bID)->status, QueueStatus::queued) << "no result: back to queued, never stuck";
}

} // namespace
} // namespace corvane
