#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CorvaneCore/Actions/ShredderExecutor.hpp"
#include "CorvaneCore/Actions/UnfinishedShredStore.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Reason = ShredRefusalReason;
using Status = ShredOutcomeStatus;

constexpr const char* kHardLinkSentence =
    "Refused because this file has other names (hard links), and shredding it would erase their contents too. Delete "
    "this name normally to keep the others.";

constexpr const char* kShreddedThreePasses =
    "Shredded with 3 pass(es), truncated, and unlinked. The file bypassed the Trash and cannot be restored from "
    "Corvane.";

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A home folder, a second allowed root standing for the temporary folder, and a folder outside
// both, all below a private temporary folder; the activity log lives in the home's support folder.
struct ShredFolders {
    testing::TempDir temp;
    fs::path home = fs::canonical(temp.mkdir("home"));
    fs::path scratch = fs::canonical(temp.mkdir("scratch"));
    fs::path outside = fs::canonical(temp.mkdir("outside"));
    ActivityStore activity{home / "Library/Application Support/Corvane/activity.json"};

    ShredderExecutor executor(ShredPassPlan plan = ShredPassPlan::singleRandom(), ShredderExecutor::Hooks hooks = {},
                              std::int64_t chunkBytes = ShredderExecutor::defaultChunkBytes) const {
        return ShredderExecutor(plan, activity, SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), home),
                                std::vector<fs::path>{home, scratch}, home, std::move(hooks), chunkBytes);
    }

    fs::path file(const fs::path& path, std::size_t size, char byte = 'x') const {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, byte);
        return path;
    }

    static ShredConfirmationToken token(const fs::path& path) {
        return ShredConfirmationToken::issue(path, 300, std::chrono::system_clock::now());
    }
};

struct ShredderFixture : ::testing::Test, ShredFolders {};

TEST_F(ShredderFixture, DryRunWithoutTokenChangesAndRecordsNothing) {
    const fs::path target = file(home / "Documents/plan.txt", 1000);
    std::vector<ShredProgress> reports;
    const auto batch = executor().shred({{target, std::nullopt}}, true, nullptr,
                                        [&](const ShredProgress& p) { reports.push_back(p); });

    ASSERT_EQ(batch.results.size(), 1u);
    const auto& result = batch.results[0];
    EXPECT_EQ(result.status, Status::dryRun);
    EXPECT_FALSE(result.confirmationValid);
    EXPECT_EQ(result.bytes, 1000);
    EXPECT_EQ(result.message,
              "Dry run: this file passed every safety check, but a valid per-file confirmation token is still required "
              "before a real shred. Nothing was modified.");
    EXPECT_EQ(batch.summaryMessage(),
              "Dry run: 1 of 1 file(s) passed every safety check and would be shredded with 1 pass(es). 0 refused. "
              "Nothing was modified.");
    EXPECT_EQ(batch.recoverabilityCaveat, ShredderExecutor::recoverabilityCaveat);
    EXPECT_EQ(contents(target), std::string(1000, 'x'));
    EXPECT_TRUE(activity.load().empty());
    EXPECT_FALSE(fs::exists(activity.url()));
    EXPECT_EQ(reports, (std::vector<ShredProgress>{{target.string(), 0, 1, 1, 1, 1.0, 1.0}}));
}

TEST_F(ShredderFixture, DryRunWithValidTokenLeavesTheTokenForTheRealRun) {
    const fs::path target = file(home / "plan.txt", 10);
    const auto confirmation = token(target);
    const auto dry = executor().shred(target, confirmation, true);
    EXPECT_EQ(dry.status, Status::dryRun);
    EXPECT_TRUE(dry.confirmationValid);
    EXPECT_EQ(dry.message,
              "Dry run: this file passed every safety check and would be shredded with 1 pass(es). Nothing was "
              "modified.");
    EXPECT_EQ(executor().shred(target, confirmation, false).status, Status::shredded);
}

TEST_F(ShredderFixture, ThreePassRunWritesPatternsThenRandomAndUnlinks) {
    const fs::path target = file(home / "Documents/tax.pdf", 10'000);
    std::vector<std::string> calls;
    std::vector<std::string> afterPass;
    ShredderExecutor::Hooks hooks;
    hooks.didCompletePass = [&](const std::string& path, int pass) {
        calls.push_back("complete " + std::to_string(pass));
        EXPECT_EQ(path, target.string());
        afterPass.push_back(contents(target));
    };
    hooks.didSync = [&](const std::string&, int pass) { calls.push_back("sync " + std::to_string(pass)); };
    std::vector<ShredProgress> reports;
    const auto confirmation = token(target);
    const auto batch = executor(ShredPassPlan::threePassPattern(), hooks, 4096)
                           .shred({{target, confirmation}}, false, nullptr,
                                  [&](const ShredProgress& p) { reports.push_back(p); });

    ASSERT_EQ(afterPass.size(), 3u);
    EXPECT_EQ(afterPass[0], std::string(10'000, '\x55'));
    EXPECT_EQ(afterPass[1], std::string(10'000, '\xAA'));
    EXPECT_EQ(afterPass[2].size(), 10'000u);
    EXPECT_NE(afterPass[2], afterPass[1]);
    EXPECT_EQ(calls, (std::vector<std::string>{"complete 1", "sync 1", "complete 2", "sync 2", "complete 3", "sync 3"}));

    const auto& result = batch.results.at(0);
    EXPECT_EQ(result.status, Status::shredded);
    EXPECT_EQ(result.message, kShreddedThreePasses);
    EXPECT_EQ(result.bytes, 10'000);
    EXPECT_EQ(result.passesRequested, 3);
    EXPECT_EQ(result.passesCompleted, 3);
    EXPECT_TRUE(result.confirmationValid);
    EXPECT_EQ(result.refusalReason, std::nullopt);
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    EXPECT_EQ(batch.summaryMessage(), "Shredding complete: 1 shredded (10000 bytes reclaimed), 0 refused, 0 failed.");

    // Three chunks (4096, 4096, 1808) and one report after each synchronised pass.
    ASSERT_EQ(reports.size(), 12u);
    EXPECT_EQ(reports[2].passesCompleted, 0);
    EXPECT_DOUBLE_EQ(reports[2].fileFraction, 1.0 / 3);
    EXPECT_EQ(reports[3].passesCompleted, 1);
    EXPECT_EQ(reports.back(), (ShredProgress{target.string(), 0, 1, 3, 3, 1.0, 1.0}));
    for (std::size_t i = 1; i < reports.size(); ++i) { EXPECT_GE(reports[i].overallFraction, reports[i - 1].overallFraction); }

    const auto events = activity.load();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, ActivityEventType::actionCompleted);
    EXPECT_EQ(events[0].module, CorvaneModule::shredder);
    EXPECT_EQ(events[0].message, "Shred shredded: " + target.string() + ". " + kShreddedThreePasses);
    EXPECT_EQ(events[0].sizeBytes, 10'000);
    EXPECT_EQ(events[0].candidateCount, 1);
    EXPECT_EQ(events[0].metadata, (std::map<std::string, std::string>{{"shredPath", target.string()},
                                                                       {"bytes", "10000"},
                                                                       {"passesRequested", "3"},
                                                                       {"passesCompleted", "3"},
                                                                       {"outcome", "shredded"},
                                                                       {"refusalReason", ""},
                                                                       {"dryRun", "false"},
                                                                       {"confirmationTokenID", confirmation.id}}));
}

TEST_F(ShredderFixture, EmptyFileGetsEveryPassWithoutWrites) {
    const fs::path target = file(scratch / "empty.log", 0);
    int hookCalls = 0;
    ShredderExecutor::Hooks hooks;
    hooks.didSync = [&](const std::string&, int pass) { EXPECT_EQ(pass, ++hookCalls); };
    std::vector<double> fractions;
    const auto batch = executor(ShredPassPlan::threePassPattern(), hooks)
                           .shred({{target, token(target)}}, false, nullptr,
                                  [&](const ShredProgress& p) { fractions.push_back(p.fileFraction); });
    EXPECT_EQ(batch.results.at(0).status, Status::shredded);
    EXPECT_EQ(batch.results.at(0).bytes, 0);
    EXPECT_EQ(hookCalls, 3);
    EXPECT_THAT(fractions, ::testing::ElementsAre(::testing::DoubleEq(1.0 / 3), ::testing::DoubleEq(2.0 / 3), 1.0));
    EXPECT_FALSE(fs::exists(target));
}

struct RefusalCase {
    const char* name;
    // Prepares the request (and anything it needs on disk).
    std::function<ShredFileRequest(ShredFolders&)> request;
    Reason reason;
    std::string message;
};

// Every refusal leaves the file as it was, records one event, and carries the file's size only
// when the path checks passed.
TEST_F(ShredderFixture, RefusalsNameTheirReasonAndTouchNothing) {
    const std::string outsideSentence =
        "Refused because the path is outside the user's writable space (home directory or temporary directory roots).";
    const std::string rootSentence =
        "Refused because a filesystem, volume, users, or home-directory root can never be shredded.";
    const std::string criticalSentence =
        "Refused because Blocked because this path is system critical. The path is inside a system-critical "
        "location.";
    auto confirmed = [](const fs::path& path) { return ShredFileRequest{path, token(path)}; };
    const std::vector<RefusalCase> cases = {
        {"symbolic link",
         [&](ShredFolders& f) {
             f.file(f.home / "target.txt", 64);
             fs::create_symlink(f.home / "target.txt", f.home / "link.txt");
             return confirmed(f.home / "link.txt");
         },
         Reason::symbolicLinkRefused,
         "Refused because symbolic links are never shredded or followed. Remove the link itself with a normal delete "
         "if you want it gone."},
        {"system path", [&](ShredFolders&) { return confirmed("/usr/bin/env"); }, Reason::systemCriticalPath,
         criticalSentence},
        {"below /etc", [&](ShredFolders&) { return confirmed("/etc/corvane-test-absent"); }, Reason::systemCriticalPath,
         criticalSentence},
        {"below /usr/lib", [&](ShredFolders&) { return confirmed("/usr/lib/corvane-test-absent"); },
         Reason::systemCriticalPath, criticalSentence},
        {"below /boot", [&](ShredFolders&) { return confirmed("/boot/corvane-test-absent"); }, Reason::systemCriticalPath,
         criticalSentence},
        {"another user's home", [&](ShredFolders&) { return confirmed("/home/corvane-other-user/notes.txt"); },
         Reason::systemCriticalPath, criticalSentence},
        {"system path reached through a folder link",
         [&](ShredFolders& f) {
             fs::create_directory_symlink("/usr/bin", f.home / "tools");
             return confirmed(f.home / "tools" / "env");
         },
         Reason::systemCriticalPath, criticalSentence},
        {"the home folder itself", [&](ShredFolders& f) { return confirmed(f.home); }, Reason::outsideWritableSpace,
         rootSentence},
        {"the file-system root", [&](ShredFolders&) { return confirmed("/"); }, Reason::outsideWritableSpace,
         rootSentence},
        {"a folder",
         [&](ShredFolders& f) {
             f.file(f.home / "Projects/readme.md", 5);
             return confirmed(f.home / "Projects");
         },
         Reason::directoryRefused,
         "Refused because directories are never shredded. The shredder handles one regular file per request; "
         "enumerate a folder's files and confirm each one individually."},
        {"outside the allowed roots",
         [&](ShredFolders& f) { return confirmed(f.file(f.outside / "notes.txt", 64)); },
         Reason::outsideWritableSpace, outsideSentence},
        {"outside the allowed roots through a folder link",
         [&](ShredFolders& f) {
             f.file(f.outside / "notes.txt", 64);
             fs::create_directory_symlink(f.outside, f.home / "elsewhere");
             return confirmed(f.home / "elsewhere" / "notes.txt");
         },
         Reason::outsideWritableSpace, outsideSentence},
        {"a relative path", [&](ShredFolders&) { return confirmed("notes.txt"); }, Reason::outsideWritableSpace,
         outsideSentence},
        {"a file with another name outside the home (a hard link)",
         [&](ShredFolders& f) {
             f.file(f.outside / "precious.txt", 64);
             fs::create_hard_link(f.outside / "precious.txt", f.home / "copy.txt");
             return confirmed(f.home / "copy.txt");
         },
         Reason::hardLinkRefused, kHardLinkSentence},
        {"nothing there", [&](ShredFolders& f) { return confirmed(f.home / "gone.txt"); }, Reason::fileNotFound,
         "Refused because no file exists at this path."},
        {"no token",
         [&](ShredFolders& f) { return ShredFileRequest{f.file(f.home / "notes.txt", 64), std::nullopt}; },
         Reason::confirmationMissing, "Refused because a real shred requires an explicit per-file confirmation token."},
        {"another path's token",
         [&](ShredFolders& f) {
             return ShredFileRequest{f.file(f.home / "notes.txt", 64), token(f.home / "other.txt")};
         },
         Reason::confirmationMismatch, "Refused because the confirmation token is bound to a different path."},
        {"a token not issued by this process",
         [&](ShredFolders& f) {
             const auto path = f.file(f.home / "notes.txt", 64);
             auto forged = token(path);
             forged.signature.clear();
             return ShredFileRequest{path, forged};
         },
         Reason::confirmationMismatch, "Refused because the confirmation token is bound to a different path."},
        {"an expired token",
         [&](ShredFolders& f) {
             const auto path = f.file(f.home / "notes.txt", 64);
             return ShredFileRequest{
                 path, ShredConfirmationToken::issue(path, 300, std::chrono::system_clock::now() - std::chrono::minutes(10))};
         },
         Reason::confirmationExpired, "Refused because the confirmation token expired. Confirm this file again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShredFolders f;  // fresh folders for every case
        const ShredFileRequest request = c.request(f);
        const fs::path canonical = ShredConfirmationToken::canonicalizedPath(request.url);
        const bool exists = fs::exists(fs::symlink_status(canonical));
        const std::string before = exists && fs::is_regular_file(canonical) ? contents(canonical) : "";
        const auto result = f.executor(ShredPassPlan::threePassPattern()).shred({request}, false).results.at(0);

        EXPECT_EQ(result.status, Status::refused);
        EXPECT_EQ(result.refusalReason, c.reason);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.passesRequested, 3);
        EXPECT_EQ(result.passesCompleted, 0);
        EXPECT_FALSE(result.confirmationValid);
        const bool tokenStep = c.reason == Reason::confirmationMissing || c.reason == Reason::confirmationMismatch ||
                               c.reason == Reason::confirmationExpired;
        EXPECT_EQ(result.bytes, tokenStep ? 64 : 0);
        EXPECT_EQ(fs::exists(fs::symlink_status(canonical)), exists);
        if (!before.empty()) { EXPECT_EQ(contents(canonical), before); }
        if (c.reason == Reason::symbolicLinkRefused) { EXPECT_EQ(contents(f.home / "target.txt"), std::string(64, 'x')); }

        const auto events = f.activity.load();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].message, "Shred refused: " + result.path + ". " + c.message);
        EXPECT_EQ(events[0].sizeBytes, 0);
        EXPECT_EQ(events[0].metadata.at("refusalReason"), toString(c.reason));
        EXPECT_EQ(events[0].metadata.at("bytes"), std::to_string(result.bytes));
    }
}

// The link count is read from the descriptor about to be written, so a name made after the
// checks is caught too: while the run waits in a pause before any byte is written (refused), or
// between passes (stopped, the file kept).
TEST_F(ShredderFixture, ANameAddedDuringTheShredStopsIt) {
    const fs::path target = file(home / "copy.txt", 5000);
    const fs::path other = outside / "precious.txt";
    {
        ScanCancellationToken control;
        control.pause();
        std::optional<ShredBatchResult> batch;
        std::thread worker([&] { batch = executor().shred({{target, token(target)}}, false, &control); });
        fs::create_hard_link(target, other);
        control.resume();
        worker.join();
        const auto& result = batch->results.at(0);
        EXPECT_EQ(result.status, Status::refused);
        EXPECT_EQ(result.refusalReason, Reason::hardLinkRefused);
        EXPECT_EQ(result.message, kHardLinkSentence);
        EXPECT_EQ(result.passesCompleted, 0);
        EXPECT_EQ(contents(target), std::string(5000, 'x'));
        EXPECT_EQ(contents(other), std::string(5000, 'x'));
        fs::remove(other);
    }
    {
        ShredderExecutor::Hooks hooks;
        hooks.didSync = [&](const std::string&, int pass) {
            if (pass == 1) fs::create_hard_link(target, other);
        };
        const auto result = executor(ShredPassPlan::threePassPattern(), hooks).shred(target, token(target), false);
        EXPECT_EQ(result.status, Status::failed);
        EXPECT_EQ(result.passesCompleted, 1);
        EXPECT_EQ(result.message,
                  "Overwrite stopped after 1 of 3 pass(es): the file was given another name (hard link) meanwhile, "
                  "which shares its contents. The file was NOT removed.");
        EXPECT_TRUE(fs::exists(target));
        EXPECT_EQ(contents(other), std::string(5000, '\x55'));
    }
    const auto events = activity.load();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].sizeBytes + events[1].sizeBytes, 0);
}

TEST_F(ShredderFixture, AShredCutShortIsOnRecordFromBeforeItsFirstByte) {
    const fs::path target = file(home / "Documents/big.bin", 3 * 4096, 's');
    const auto inProgress = UnfinishedShredStore::besideActivityLog(activity.url());
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);

    // The process ends as `kill -9` ends it, after the first of three passes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ShredderExecutor::Hooks hooks;
        hooks.didSync = [](const std::string&, int) { ::kill(::getpid(), SIGKILL); };
        executor(ShredPassPlan::threePassPattern(), hooks, 4096).shred({{target, token(target)}}, false);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The file keeps its name and size with its content overwritten; the record names it.
    EXPECT_EQ(fs::file_size(target), 3u * 4096);
    EXPECT_EQ(contents(target), std::string(3 * 4096, '\x55'));
    const auto cut = inProgress.cutShort(ProcRunningProcesses());
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].path, target.string());
    EXPECT_EQ(cut[0].passesRequested, 3);
    EXPECT_EQ(cut[0].bytes, 3 * 4096);
    EXPECT_EQ(cut[0].device, static_cast<std::uint64_t>(before.st_dev));
    EXPECT_EQ(cut[0].inode, static_cast<std::uint64_t>(before.st_ino));

    // While a shred runs in this process its record is there but not cut short; finishing the
    // file ends the earlier record too.
    ShredderExecutor::Hooks hooks;
    std::vector<std::size_t> seen;
    hooks.didSync = [&](const std::string&, int) {
        seen.push_back(inProgress.load().size());
        EXPECT_TRUE(inProgress.cutShort(ProcRunningProcesses()).empty());
    };
    const auto finished = executor(ShredPassPlan::singleRandom(), hooks).shred({{target, token(target)}}, false);
    EXPECT_EQ(finished.results.at(0).status, Status::shredded);
    EXPECT_EQ(seen, std::vector<std::size_t>{1});
    EXPECT_TRUE(inProgress.load().empty());
}

TEST_F(ShredderFixture, TheStartUpReportLogsEachShredLeftInPlaceOnceAndForgetsVanishedFiles) {
    const auto inProgress = UnfinishedShredStore::besideActivityLog(activity.url());
    const auto record = [&](const fs::path& path, bool running) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        auto shred = UnfinishedShredStore::forThisProcess(path.string(), static_cast<std::int64_t>(info.st_size), 3,
                                                          info.st_dev, info.st_ino, std::chrono::system_clock::now());
        if (!running) shred.processStartTicks += 1;  // the pid now names another process
        inProgress.begin(shred);
        return shred;
    };
    const auto left = record(file(home / "left.bin", 100), false);
    const auto running = record(file(home / "running.bin", 100), true);
    const fs::path vanishedPath = file(home / "vanished.bin", 100);
    record(vanishedPath, false);
    fs::remove(vanishedPath);

    for (int start = 0; start < 2; ++start) {
        const auto reported = inProgress.reportCutShort(activity, ProcRunningProcesses());
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].id, left.id);
    }
    const auto events = activity.load();
    ASSERT_EQ(events.size(), 1u) << "one event, whatever the number of starts";
    EXPECT_EQ(events[0].module, CorvaneModule::shredder);
    EXPECT_EQ(events[0].sizeBytes, 0);
    EXPECT_EQ(events[0].metadata.at("status"), "interrupted");
    EXPECT_NE(events[0].message.find(left.path), std::string::npos);
    EXPECT_NE(events[0].message.find("already overwritten"), std::string::npos);
    std::set<std::string> kept;
    for (const auto& shred : inProgress.load()) kept.insert(shred.path);
    EXPECT_EQ(kept, (std::set<std::string>{left.path, running.path}));
}

TEST_F(ShredderFixture, AShredThatCannotBeRecordedAsBegunOverwritesNothing) {
    const fs::path target = file(home / "Documents/kept.txt", 100, 'k');
    // A folder where the record's lock file should be: the record cannot be written.
    fs::create_directories(UnfinishedShredStore::besideActivityLog(activity.url()).url().string() + ".lock");
    const auto batch = executor().shred({{target, token(target)}}, false);
    ASSERT_EQ(batch.results.size(), 1u);
    EXPECT_EQ(batch.results[0].status, Status::failed);
    EXPECT_EQ(batch.results[0].passesCompleted, 0);
    EXPECT_EQ(contents(target), std::string(100, 'k'));
    ASSERT_FALSE(activity.load().empty());
    EXPECT_EQ(activity.load().front().metadata.at("outcome"), "failed");
}

TEST_F(ShredderFixture, SafetyRulesCanBlockAFile) {
    SafetyRulePayload rules = SafetyRulePayload::defaultLocalRules();
    rules.rules.push_back(SafetyRule{"keep-vault", "The vault stays.", SafetyRuleMatch::pathContains, "/Vault/",
                                     std::nullopt, SafetyClassification::blocked, std::nullopt, "The vault stays.",
                                     500, false});
    const fs::path target = file(home / "Vault/key.bin", 32);
    const ShredderExecutor blocking(ShredPassPlan::singleRandom(), std::nullopt, SafetyRuleEvaluator(rules, home),
                                    std::vector<fs::path>{home}, home);
    const auto result = blocking.shred(target, token(target), false);
    EXPECT_EQ(result.refusalReason, Reason::safetyRuleBlocked);
    EXPECT_THAT(result.message, ::testing::StartsWith("Refused by Corvane safety rules: "));
    EXPECT_THAT(result.message, ::testing::HasSubstr("The vault stays."));
    EXPECT_EQ(contents(target), std::string(32, 'x'));
}

TEST_F(ShredderFixture, ATokenAuthorisesOneShredOnly) {
    const fs::path target = file(home / "once.txt", 16);
    const auto confirmation = token(target);
    ASSERT_EQ(executor().shred(target, confirmation, false).status, Status::shredded);
    file(target, 16);
    const auto again = executor().shred(target, confirmation, false);
    EXPECT_EQ(again.refusalReason, Reason::confirmationExpired);
    EXPECT_EQ(contents(target), std::string(16, 'x'));
}

TEST_F(ShredderFixture, CancelWhilePausedBeforePassTwoKeepsTheFile) {
    const fs::path target = file(home / "half.bin", 5000);
    ScanCancellationToken control;
    std::promise<void> pausedAfterPassOne;
    ShredderExecutor::Hooks hooks;
    hooks.didSync = [&](const std::string&, int pass) {
        if (pass != 1) return;
        control.pause();
        pausedAfterPassOne.set_value();
    };
    std::optional<ShredBatchResult> batch;
    std::thread worker([&] {
        batch = executor(ShredPassPlan::threePassPattern(), hooks).shred({{target, token(target)}}, false, &control);
    });
    pausedAfterPassOne.get_future().wait();
    EXPECT_EQ(contents(target), std::string(5000, '\x55'));
    control.cancel();
    worker.join();

    const auto& result = batch->results.at(0);
    EXPECT_EQ(result.status, Status::failed);
    EXPECT_EQ(result.message,
              "Cancelled mid-shred after 1 of 3 pass(es). The file was NOT removed and may be partially overwritten.");
    EXPECT_EQ(result.passesCompleted, 1);
    EXPECT_EQ(result.bytes, 5000);
    EXPECT_FALSE(result.confirmationValid);
    EXPECT_EQ(contents(target), std::string(5000, '\x55'));
    EXPECT_EQ(activity.load().at(0).metadata.at("outcome"), "failed");
}

TEST_F(ShredderFixture, CancelledBatchRefusesEveryFileBeforeItRuns) {
    const fs::path first = file(home / "a.txt", 8);
    const fs::path second = file(home / "b.txt", 8);
    ScanCancellationToken control;
    control.cancel();
    const auto batch = executor().shred({{first, token(first)}, {second, token(second)}}, false, &control);
    ASSERT_EQ(batch.results.size(), 2u);
    for (const auto& result : batch.results) {
        EXPECT_EQ(result.refusalReason, Reason::cancelled);
        EXPECT_EQ(result.message, "Refused because the shred batch was cancelled before this file ran.");
        EXPECT_EQ(result.bytes, 0);
    }
    EXPECT_EQ(activity.load().size(), 2u);
    EXPECT_EQ(contents(first), "xxxxxxxx");
}

TEST_F(ShredderFixture, SecondShredOfAFileInFlightIsRefused) {
    const fs::path target = file(home / "shared.bin", 100);
    fs::create_directory_symlink(home, scratch / "home-link");
    std::promise<void> inFlight;
    std::promise<void> release;
    auto released = release.get_future();
    ShredderExecutor::Hooks hooks;
    hooks.didSync = [&](const std::string&, int) {
        inFlight.set_value();
        released.wait();
    };
    std::optional<ShredFileResult> first;
    std::thread worker([&] { first = executor(ShredPassPlan::singleRandom(), hooks).shred(target, token(target), false); });
    inFlight.get_future().wait();
    // The same path, and the same file named through a folder link.
    for (const fs::path& name : {target, scratch / "home-link" / "shared.bin"}) {
        const auto second = executor().shred(name, token(name), false);
        EXPECT_EQ(second.refusalReason, Reason::alreadyInProgress) << name;
        EXPECT_EQ(second.message, "Refused because another shred of this exact path is already in progress.");
        EXPECT_EQ(second.bytes, 100);
    }
    release.set_value();
    worker.join();
    EXPECT_EQ(first->status, Status::shredded);
    EXPECT_EQ(executor().shred(target, token(target), false).refusalReason, Reason::fileNotFound);
}

TEST_F(ShredderFixture, FinalUnlinkRemovesOnlyTheFileThatWasOverwritten) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> meanwhile;
        std::string error;
    } cases[] = {
        {"removed by another process", [](const fs::path& p) { fs::remove(p); }, "No such file or directory"},
        {"replaced by another file",
         [](const fs::path& p) {
             std::ofstream(p.string() + ".new") << "keep me";
             fs::rename(p.string() + ".new", p);
         },
         "a different file is now at this path"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = file(home / "raced.txt", 300);
        ShredderExecutor::Hooks hooks;
        hooks.didSync = [&](const std::string& path, int) { c.meanwhile(path); };
        const auto result = executor(ShredPassPlan::singleRandom(), hooks).shred(target, token(target), false);
        EXPECT_EQ(result.status, Status::failed);
        EXPECT_EQ(result.passesCompleted, 1);
        EXPECT_EQ(result.message, "Overwrite completed but the final unlink failed: " + c.error +
                                      ". Another process may have removed the file first.");
        if (fs::exists(target)) { EXPECT_EQ(contents(target), "keep me"); }
        fs::remove(target);
    }
}

TEST_F(ShredderFixture, FailedWriteLeavesTheFileInPlace) {
    const fs::path target = file(home / "large.bin", 10'000);
    const ShredderExecutor withoutLog(ShredPassPlan::threePassPattern(), std::nullopt,
                                      SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), home),
                                      std::vector<fs::path>{home}, home, {}, 4096);
    const auto confirmation = token(target);
    // Writes beyond 4096 bytes fail with EFBIG while the limit holds: the second chunk of pass 1.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto result = withoutLog.shred(target, confirmation, false);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.status, Status::failed);
    EXPECT_EQ(result.message, "Overwrite failed after 0 of 3 pass(es): File too large. The file was NOT removed.");
    EXPECT_EQ(result.passesCompleted, 0);
    EXPECT_EQ(result.bytes, 10'000);
    const std::string left = contents(target);
    EXPECT_EQ(left.substr(0, 4096), std::string(4096, '\x55'));
    EXPECT_EQ(left.substr(4096), std::string(10'000 - 4096, 'x'));
}

TEST_F(ShredderFixture, OverallProgressNeverFallsBack) {
    std::vector<ShredFileRequest> requests;
    for (const char* name : {"1.bin", "2.bin", "3.bin", "4.bin"}) {
        const auto path = file(scratch / name, 8192);
        requests.push_back({path, token(path)});
    }
    std::vector<ShredProgress> reports;
    const auto batch = executor(ShredPassPlan::singleRandom(), {}, 4096)
                           .shred(requests, false, nullptr, [&](const ShredProgress& p) { reports.push_back(p); });
    EXPECT_EQ(batch.shreddedCount(), 4);
    bool sawHalfOfSecond = false;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        if (i > 0) { EXPECT_GE(reports[i].overallFraction, reports[i - 1].overallFraction); }
        if (reports[i].fileIndex == 1 && reports[i].fileFraction == 0.5) {
            sawHalfOfSecond = true;
            EXPECT_DOUBLE_EQ(reports[i].overallFraction, 0.375);
        }
    }
    EXPECT_TRUE(sawHalfOfSecond);
}

TEST_F(ShredderFixture, SharedRootsAdmitOnlyTheUsersOwnFiles) {
    // A root anyone may write to, like the system's temporary folder.
    const fs::path shared = temp.mkdir("public");
    ::chmod(shared.c_str(), 01777);
    fs::create_directory_symlink(shared, temp / "public-link");
    const ShredderExecutor withShared(ShredPassPlan::singleRandom(), std::nullopt,
                                      SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), home),
                                      std::vector<fs::path>{home, temp / "public-link"}, home);
    const fs::path mine = file(shared / "mine.txt", 4);
    EXPECT_TRUE(withShared.isWithinAllowedRoots(mine));
    EXPECT_TRUE(withShared.isWithinAllowedRoots(temp / "public-link" / "mine.txt"));
    EXPECT_FALSE(withShared.isWithinAllowedRoots(outside / "mine.txt"));

    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const fs::path theirs = file(shared / "theirs.txt", 4);
    const fs::path theirsAtHome = file(home / "theirs.txt", 4);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(theirsAtHome.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(withShared.isWithinAllowedRoots(theirs));
    EXPECT_TRUE(withShared.isWithinAllowedRoots(theirsAtHome)) << "the user's own home is a private root";
    const auto result = withShared.shred(theirs, token(theirs), false);
    EXPECT_EQ(result.refusalReason, Reason::outsideWritableSpace);
    EXPECT_EQ(contents(theirs), "xxxx");
}

TEST_F(ShredderFixture, ReadOnlyFileIsRefused) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
    const fs::path target = file(home / "locked.txt", 4);
    fs::permissions(target, fs::perms::owner_read);
    const auto result = executor().shred(target, token(target), false);
    EXPECT_EQ(result.refusalReason, Reason::notWritable);
    EXPECT_EQ(result.message, "Refused because the file is not writable by this user.");
}

TEST_F(ShredderFixture, ConstructionClampsPlanAndChunkAndEmptyBatchGivesNoResults) {
    const auto decoded = Json::parse(R"({"passes": 12, "pattern": "random"})").get<ShredPassPlan>();
    const auto clamped = executor(decoded, {}, 10);
    EXPECT_EQ(clamped.passPlan().passes, 7);
    EXPECT_EQ(clamped.chunkBytes(), 4096);
    EXPECT_TRUE(clamped.shred({}, false).results.empty());
    const auto defaults = ShredderExecutor(ShredPassPlan::singleRandom(), std::nullopt,
                                           SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), home),
                                           std::nullopt, home);
    EXPECT_EQ(defaults.allowedRoots().size(), 2u);
}

} // namespace
} // namespace corvane
