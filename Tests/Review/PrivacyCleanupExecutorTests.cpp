#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "CorvaneCore/Review/PrivacyCleanupExecutor.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

BrowserProcessDetector privacyDetectorRunning(std::vector<std::string> executablePaths) {
    std::vector<RunningProcess> processes;
    int pid = 100;
    for (auto& path : executablePaths) {
        RunningProcess process;
        process.pid = pid++;
        process.executablePath = path;
        process.commandName = fs::path(path).filename().string().substr(0, 15);
        processes.push_back(process);
    }
    return BrowserProcessDetector(
        ActiveProcessDetector(std::make_shared<InMemoryRunningProcesses>(std::move(processes))));
}

ScanCandidate privacyCandidate(std::optional<std::string> path) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::guardModule;
    candidate.kind = CandidateKind::privacyItem;
    candidate.displayName = "History";
    candidate.path = std::move(path);
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.behavior = RemovalBehavior::moveToTrash;
    return candidate;
}

struct PrivacyCleanupFixture {
    testing::TempDir home;
    std::function<BrowserProcessDetector()> detector = [] { return privacyDetectorRunning({}); };

    PrivacyCleanupExecutor executor() const {
        return PrivacyCleanupExecutor(home.path(), std::make_shared<Trash>(home.path()), detector(), HomeLayoutKind::macOS);
    }
    fs::path trashFiles() const { return home.path() / ".local/share/Trash/files"; }
    fs::path trashInfo() const { return home.path() / ".local/share/Trash/info"; }
};

ActionConfirmationToken privacyToken(const ScanCandidate& candidate, double ttlSeconds = 300) {
    return ActionConfirmationToken::issue(candidate, ttlSeconds, std::chrono::system_clock::now());
}

TEST(PrivacyCleanupExecutor, EachGuardGivesItsSentenceAndChangesNothing) {
    PrivacyCleanupFixture fixture;
    fixture.home.write("Library/Cookies/x", "cookies");
    fixture.home.write("Library/Safari/History.db", "history");
    const fs::path outside = fixture.home.path().parent_path() / "corvane-privacy-outside-does-not-exist";

    struct Row {
        const char* name;
        std::function<void(ScanCandidate&)> change;
        enum TokenUse { none, valid, expired, otherCandidate, otherBehavior } token;
        bool dryRun;
        std::string message;
    };
    const Row rows[] = {
        {"not a privacy item", [](ScanCandidate& c) { c.kind = CandidateKind::userCache; }, Row::valid, false,
         "Only privacy items can be cleared by this workflow."},
        {"high risk, dry run with a token", [](ScanCandidate& c) { c.safety = SafetyClassification::highRisk; },
         Row::valid, true, "High-risk privacy items are never auto-cleared."},
        {"blocked", [](ScanCandidate& c) { c.safety = SafetyClassification::blocked; }, Row::valid, false,
         "High-risk privacy items are never auto-cleared."},
        {"real run without a token", {}, Row::none, false, "Privacy cleanup requires a fresh confirmation token."},
        {"expired token", {}, Row::expired, false, "Privacy cleanup requires a fresh confirmation token."},
        {"token of another candidate", {}, Row::otherCandidate, false,
         "Privacy cleanup requires a fresh confirmation token."},
        {"token for another behaviour", {}, Row::otherBehavior, false,
         "Privacy cleanup requires a fresh confirmation token."},
        {"token checked before the path", [](ScanCandidate& c) { c.path = std::nullopt; }, Row::none, false,
         "Privacy cleanup requires a fresh confirmation token."},
        {"no path", [](ScanCandidate& c) { c.path = std::nullopt; }, Row::none, true,
         "Privacy cleanup requires a file path."},
        {"the home folder", [](ScanCandidate& c) { c.path = "~"; }, Row::valid, false,
         "Privacy cleanup will not touch filesystem, volume, users, or home-directory roots."},
        {"above the home folder", [](ScanCandidate& c) { c.path = "~/.."; }, Row::none, true,
         "Privacy cleanup will not touch filesystem, volume, users, or home-directory roots."},
        {"the root", [](ScanCandidate& c) { c.path = "/"; }, Row::none, true,
         "Privacy cleanup will not touch filesystem, volume, users, or home-directory roots."},
        {"system critical", [](ScanCandidate& c) { c.path = "/System/Library/x"; }, Row::none, true,
         "Privacy cleanup will not touch system-critical paths."},
        {"system critical here", [](ScanCandidate& c) { c.path = "/usr/bin/x"; }, Row::none, true,
         "Privacy cleanup will not touch system-critical paths."},
        {"outside the home", [&](ScanCandidate& c) { c.path = outside.string(); }, Row::none, true,
         "Privacy cleanup only supports user-library privacy traces in the current home directory."},
        {"relative path", [](ScanCandidate& c) { c.path = "Library/Cookies/x"; }, Row::none, true,
         "Privacy cleanup only supports user-library privacy traces in the current home directory."},
        {"another user's home form", [](ScanCandidate& c) { c.path = "~root/x"; }, Row::none, true,
         "Privacy cleanup only supports user-library privacy traces in the current home directory."},
        {"dotted escape from the home", [](ScanCandidate& c) { c.path = "~/Library/../../elsewhere/x"; }, Row::none,
         true, "Privacy cleanup only supports user-library privacy traces in the current home directory."},
    };
    const PrivacyCleanupExecutor executor = fixture.executor();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ScanCandidate candidate = privacyCandidate("~/Library/Cookies/x");
        ScanCandidate tokenCandidate = candidate;
        if (row.token == Row::otherCandidate) tokenCandidate = privacyCandidate("~/Library/Safari/History.db");
        if (row.token == Row::otherBehavior) tokenCandidate.behavior = RemovalBehavior::removePermanently;
        if (row.change) row.change(candidate);
        if (row.token == Row::valid) tokenCandidate = candidate;
        const ActionConfirmationToken token = privacyToken(tokenCandidate, row.token == Row::expired ? -60 : 300);
        const PrivacyCleanupResult result =
            executor.clear(candidate, row.token == Row::none ? nullptr : &token, row.dryRun);
        EXPECT_EQ(result.status, ActionExecutionStatus::skipped);
        EXPECT_EQ(result.message, row.message);
        EXPECT_EQ(result.candidate, candidate);
    }
    EXPECT_TRUE(fs::exists(fixture.home / "Library/Cookies/x"));
    EXPECT_TRUE(fs::exists(fixture.home / "Library/Safari/History.db"));
    EXPECT_FALSE(fs::exists(fixture.trashFiles()));
}

TEST(PrivacyCleanupExecutor, DryRunWritesTheFullPathWithoutTokenOrExistingItem) {
    const PrivacyCleanupExecutor executor("/home/u", std::make_shared<RecordingTrash>(), privacyDetectorRunning({}),
                                          HomeLayoutKind::macOS);
    const PrivacyCleanupResult result = executor.clear(privacyCandidate("~/Library/Cookies/x"), nullptr, true);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed);
    EXPECT_EQ(result.message, "Dry run: would move /home/u/Library/Cookies/x to Trash without touching downloaded files.");
}

TEST(PrivacyCleanupExecutor, SymbolicLinksAreRefusedAndTheirTargetsUntouched) {
    PrivacyCleanupFixture fixture;
    const fs::path target = fixture.home.write("Real/History", "keep me");
    fixture.home.mkdir("Library");
    fs::create_symlink(target, fixture.home / "Library/History");
    fs::create_directory_symlink(fixture.home / "Real", fixture.home / "Profile");
    const PrivacyCleanupExecutor executor = fixture.executor();

    for (const char* path : {"~/Library/History", "~/Profile/History"}) {
        for (const bool dryRun : {true, false}) {
            SCOPED_TRACE(std::string(path) + (dryRun ? " dry run" : " real run"));
            const ScanCandidate candidate = privacyCandidate(path);
            const ActionConfirmationToken token = privacyToken(candidate);
            const PrivacyCleanupResult result = executor.clear(candidate, &token, dryRun);
            EXPECT_EQ(result.status, ActionExecutionStatus::skipped);
            EXPECT_EQ(result.message, "Privacy cleanup does not operate on symbolic links.");
        }
    }
    std::ifstream in(target);
    std::string contents;
    std::getline(in, contents);
    EXPECT_EQ(contents, "keep me");
    EXPECT_TRUE(fs::is_symlink(fixture.home / "Library/History"));
    EXPECT_FALSE(fs::exists(fixture.trashFiles()));
}

TEST(PrivacyCleanupExecutor, RealRunMovesTheStoreAndItsCompanionsAndRedeemsTheToken) {
    PrivacyCleanupFixture fixture;
    fixture.home.write(".config/google-chrome/Default/History", "db");
    fixture.home.write(".config/google-chrome/Default/History-wal", "wal");
    fixture.home.write(".config/google-chrome/Default/History-journal", "journal");
    fixture.home.write(".config/google-chrome/Default/History-backup", "not a companion");
    const PrivacyCleanupExecutor executor = fixture.executor();
    const ScanCandidate candidate = privacyCandidate("~/.config/google-chrome/Default/History");
    const ActionConfirmationToken token = privacyToken(candidate);

    const PrivacyCleanupResult result = executor.clear(candidate, &token, false);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed);
    EXPECT_EQ(result.message, "Moved selected privacy trace to Trash.");
    const fs::path profile = fixture.home / ".config/google-chrome/Default";
    for (const char* name : {"History", "History-wal", "History-journal"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(fs::exists(profile / name));
        EXPECT_TRUE(fs::is_regular_file(fixture.trashFiles() / name));
        EXPECT_TRUE(fs::is_regular_file(fixture.trashInfo() / (std::string(name) + ".trashinfo")));
    }
    EXPECT_TRUE(fs::exists(profile / "History-backup"));

    // One confirmation clears once: the same token does not move a store put back in its place.
    fixture.home.write(".config/google-chrome/Default/History", "new db");
    const PrivacyCleanupResult again = executor.clear(candidate, &token, false);
    EXPECT_EQ(again.message, "Privacy cleanup requires a fresh confirmation token.");
    EXPECT_TRUE(fs::exists(profile / "History"));

    fs::remove(profile / "History");
    const ActionConfirmationToken fresh = privacyToken(candidate);
    const PrivacyCleanupResult gone = executor.clear(candidate, &fresh, false);
    EXPECT_EQ(gone.status, ActionExecutionStatus::skipped);
    EXPECT_EQ(gone.message, "Privacy trace no longer exists.");
}

TEST(PrivacyCleanupExecutor, RunningBrowserStopsRealAndDryRunsWhenTheStoreAsksForIt) {
    PrivacyCleanupFixture fixture;
    fixture.detector = [] { return privacyDetectorRunning({"/opt/google/chrome/chrome"}); };
    fixture.home.write(".config/google-chrome/Default/Cookies", "db");
    const PrivacyCleanupExecutor executor = fixture.executor();

    struct Row {
        const char* browser;
        const char* requiresPrompt;
        bool dryRun;
        ActionExecutionStatus status;
        std::string message;
    };
    const std::string closeChrome = "Close Google Chrome before clearing privacy stores to avoid data corruption.";
    const Row rows[] = {
        {"Google Chrome", "true", true, ActionExecutionStatus::skipped, closeChrome},
        {"Google Chrome", "true", false, ActionExecutionStatus::skipped, closeChrome},
        {"Google Chrome", "false", true, ActionExecutionStatus::completed, ""},
        {"Firefox", "true", true, ActionExecutionStatus::completed, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.browser) + " " + row.requiresPrompt + (row.dryRun ? " dry" : " real"));
        ScanCandidate candidate = privacyCandidate("~/.config/google-chrome/Default/Cookies");
        candidate.metadata = {{"browser", row.browser}, {"requiresBrowserClosePrompt", row.requiresPrompt}};
        const ActionConfirmationToken token = privacyToken(candidate);
        const PrivacyCleanupResult result = executor.clear(candidate, &token, row.dryRun);
        EXPECT_EQ(result.status, row.status);
        if (!row.message.empty()) {
            EXPECT_EQ(result.message, row.message);
        }
        // A refusal leaves the token for the run after the browser closed.
        if (row.status == ActionExecutionStatus::skipped) {
            EXPECT_FALSE(token.isRedeemed());
        }
    }
    EXPECT_TRUE(fs::exists(fixture.home / ".config/google-chrome/Default/Cookies"));
}

TEST(PrivacyCleanupExecutor, TrashFailureIsTheSystemsSentence) {
    testing::TempDir home;
    home.write("Library/Cookies/x");
    auto trash = std::make_shared<RecordingTrash>();
    trash->failFor(home / "Library/Cookies/x", "the Trash is full");
    const PrivacyCleanupExecutor executor(home.path(), trash, privacyDetectorRunning({}), HomeLayoutKind::macOS);
    const ScanCandidate candidate = privacyCandidate("~/Library/Cookies/x");
    const ActionConfirmationToken token = privacyToken(candidate);
    const PrivacyCleanupResult result = executor.clear(candidate, &token, false);
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_NE(result.message.find("the Trash is full"), std::string::npos) << result.message;
}

TEST(BrowserProcessDetector, PromptNamesTheBrowserAsGivenAndKnowsItsLinuxExecutables) {
    struct Row {
        std::vector<std::string> running;
        std::string browser;
        bool isRunning;
        std::string message;
    };
    const Row rows[] = {
        {{}, "Google Chrome", false, "Google Chrome is not currently running."},
        {{"/opt/google/chrome/chrome"}, "Google Chrome", true,
         "Close Google Chrome before clearing privacy stores to avoid data corruption."},
        {{"/usr/bin/google-chrome"}, "Google Chrome", true,
         "Close Google Chrome before clearing privacy stores to avoid data corruption."},
        {{"/usr/lib/firefox-esr/firefox-esr"}, "Firefox", true,
         "Close Firefox before clearing privacy stores to avoid data corruption."},
        {{"/usr/lib/firefox/firefox"}, "Google Chrome", false, "Google Chrome is not currently running."},
        {{"/usr/lib/chromium/chromium"}, "Chromium", true,
         "Close Chromium before clearing privacy stores to avoid data corruption."},
        {{"/usr/lib/chromium/chromium"}, "Google Chrome", false, "Google Chrome is not currently running."},
        {{"/Applications/Safari"}, "Safari", true, "Close Safari before clearing privacy stores to avoid data corruption."},
        {{"/Applications/Safari"}, "safari", false, "safari is not currently running."},
        {{"/Applications/Safari"}, " Safari ", true,
         "Close  Safari  before clearing privacy stores to avoid data corruption."},
        {{"/usr/bin/x"}, "", false, " is not currently running."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.browser);
        const BrowserClosePrompt prompt = privacyDetectorRunning(row.running).closePrompt(row.browser);
        EXPECT_EQ(prompt, (BrowserClosePrompt{row.browser, row.isRunning, row.message}));
        const nlohmann::json json = prompt;
        EXPECT_EQ(json.get<BrowserClosePrompt>(), prompt);
    }
}

} // namespace
} // namespace corvane
