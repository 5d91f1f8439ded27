/*
 * Carries out uninstall plans on files in a temporary home, then tests how a running app is asked
 * to quit and how this product recognises its own bundle. In the fixture a planner lists the
 * bundle and its support files, an executor issues a token for each removable candidate, and
 * AppUninstaller takes plan and tokens and gives one result per candidate. Tokens must be issued
 * after planning, because they are keyed by the ids of that plan's candidates. Quitting is tested
 * once with real child processes, and otherwise with a fixed process list and a signaller that
 * only records.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "AppsTestFixtures.hpp"
#include "RunningProcessFixtures.hpp"
#include "CorvaneCore/Apps/AppUninstaller.hpp"
#include "CorvaneCore/Apps/RunningAppTerminator.hpp"
#include "CorvaneCore/Apps/SelfUninstallPlanner.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/FixtureProcess.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::writeFixtureFile;

// A home folder (canonical, as the executor resolves it) with an application inside it, and an
// executor that trashes into the home's own Trash.
class AppUninstallExecutionTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared. The temporary folder must come
    // first, since home is made in it, and bundle and paths are built from home.
    testing::TempDir temp;
    fs::path home = fs::canonical(temp.mkdir("home"));
    fs::path bundle = home / "Applications/Example.app";
    CorvanePaths paths{home};

    // These files give the plan its four candidates. The group container is the one that is
    // protected; the bundle, the preferences and the cache can be moved.
    void SetUp() override {
        writeFixtureFile(bundle / "Contents/Info.plist", "<plist/>");
        writeFixtureFile(home / "Library/Preferences/com.example.app.plist", "p");
        writeFixtureFile(home / "Library/Caches/com.example.app/blob", "c");
        writeFixtureFile(home / "Library/Group Containers/T.com.example.app/blob", "g");
    }

    // Each call builds a new executor, so the one that issues a token is not the one that later
    // checks it. A token therefore has to hold for another executor with the same folders.
    ActionExecutor executor() const {
        // The Trash is bound to the test home, so the moves do not touch the Trash of the user who
        // runs the tests.
        return ActionExecutor(paths.quarantineDirectory(), home, ActionAuditStore(paths.defaultActionAuditURL()),
                              std::nullopt, {}, {}, ActionExecutor::Services{std::make_shared<Trash>(home), nullptr, nullptr});
    }

    AppUninstallPlan plan() const {
        AppRecord app;
        app.name = "Example";
        app.bundleIdentifier = "com.example.app";
        app.path = bundle.string();
        app.installSource = "Direct";
        app.signatureStatus = "valid";
        ScanContext context;
        context.homeDirectory = home;
        // An empty folder stands for the system root, so items installed on the test machine
        // cannot enter the plan.
        context.systemRoot = temp.mkdir("root");
        context.maximumTraversalDepth = 8;
        // The process list is empty, so the plan does not ask for a quit, and the user id 0 has no
        // process to match.
        return AppUninstallPlanner(std::make_shared<InMemoryRunningProcesses>(), 0).uninstallPlan(app, context);
    }

    // Protected candidates get no token. The map is keyed by candidate id, so it fits only the
    // plan it was made from, not a second plan for the same app.
    ConfirmationTokenMap tokensForRemovable(const AppUninstallPlan& uninstall) const {
        ConfirmationTokenMap tokens;
        for (const auto& candidate : uninstall.removableCandidates()) {
            tokens.emplace(candidate.id, executor().issueConfirmationToken(candidate, 300, std::chrono::system_clock::now()));
        }
        return tokens;
    }
};

TEST_F(AppUninstallExecutionTest, SupportFilesGoToTheTrashBeforeTheBundleAndProtectedItemsAreSkipped) {
    const auto uninstall = plan();
    ASSERT_EQ(uninstall.candidates.size(), 4u);
    const auto result = AppUninstaller(executor()).uninstall(uninstall, tokensForRemovable(uninstall), false);

    ASSERT_EQ(result.actionResults.size(), 4u);
    // In the plan the bundle comes before the two com.example items, as capital letters sort
    // first. The uninstaller must reorder them, so that the bundle goes only after its support
    // files, and the protected item is reported last.
    const std::vector<std::string> order = {result.actionResults[0].displayName, result.actionResults[1].displayName,
                                            result.actionResults[2].displayName, result.actionResults[3].displayName};
    EXPECT_EQ(order, (std::vector<std::string>{"com.example.app", "com.example.app.plist", "Example", "T.com.example.app"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(result.actionResults[i].status, ActionExecutionStatus::completed) << i;
    // A skipped candidate still gets a result, which is why there are four results for three
    // moves.
    EXPECT_EQ(result.actionResults[3].status, ActionExecutionStatus::skipped);
    EXPECT_EQ(result.actionResults[3].message, "Skipped because safety classification is highRisk.");

    EXPECT_FALSE(fs::exists(bundle));
    EXPECT_FALSE(fs::exists(home / "Library/Preferences/com.example.app.plist"));
    EXPECT_FALSE(fs::exists(home / "Library/Caches/com.example.app"));
    EXPECT_TRUE(fs::exists(home / "Library/Group Containers/T.com.example.app/blob"));
    // The bundle moves as one folder, with its contents still inside it.
    EXPECT_TRUE(fs::exists(home / ".local/share/Trash/files/Example.app/Contents/Info.plist"));
    // The result carries the plan as it was passed in, so the order of removal does not leak into
    // it.
    EXPECT_EQ(result.plan, uninstall);
    EXPECT_TRUE(result.warnings.empty());
}

TEST_F(AppUninstallExecutionTest, WithoutTokensEveryTrashMoveIsSkippedAndNothingMoves) {
    auto uninstall = plan();
    // Whole seconds, as stored dates keep them, so the result reads back equal.
    for (auto& candidate : uninstall.candidates) candidate.detectedAt = dateFromUnixSeconds(unixSeconds(candidate.detectedAt));
    // No process runs in this fixture, so the flag is set by hand to bring out the quit warning.
    uninstall.requiresQuit = true;
    uninstall.warnings = {"The app signature is invalid; review publisher identity before uninstall."};
    // A token for a candidate outside the plan changes nothing.
    ScanCandidate stranger = uninstall.candidates[0];
    // With a new id the copy matches no candidate of the plan, so the map is not empty but holds
    // nothing of use.
    stranger.id = makeUUID();
    ConfirmationTokenMap tokens{{stranger.id, ActionConfirmationToken::issue(stranger, 300, std::chrono::system_clock::now())}};

    const auto result = AppUninstaller(executor()).uninstall(uninstall, tokens, false);
    ASSERT_EQ(result.actionResults.size(), 4u);
    for (const auto& item : result.actionResults) {
        EXPECT_EQ(item.status, ActionExecutionStatus::skipped) << item.displayName;
        // The group container is skipped for its safety class, so its message is a different one.
        if (item.displayName != "T.com.example.app") {
            EXPECT_EQ(item.message, "Skipped because a fresh confirmation token is required for moveToTrash.");
        }
    }
    EXPECT_TRUE(fs::exists(bundle));
    EXPECT_TRUE(fs::exists(home / "Library/Preferences/com.example.app.plist"));
    // The warnings of the plan come first, and the one about quitting is added after them.
    EXPECT_EQ(result.warnings, (std::vector<std::string>{uninstall.warnings[0], AppUninstaller::quitWarning}));

    const Json json = result;
    EXPECT_EQ(json.get<AppUninstallExecutionResult>(), result);
}

TEST_F(AppUninstallExecutionTest, AnEmptyPlanGivesNoResultsButKeepsItsWarnings) {
    AppUninstallPlan empty;
    // The quit warning depends on this flag alone, not on there being anything to remove.
    empty.requiresQuit = true;
    const auto result = AppUninstaller(executor()).uninstall(empty, {}, false);
    EXPECT_TRUE(result.actionResults.empty());
    EXPECT_EQ(result.warnings, std::vector<std::string>{AppUninstaller::quitWarning});
}

// ---------------------------------------------------------------- quitting

// The state letter of /proc/<pid>/stat: 'Z' once the process ended and waits to be reaped.
char uninstallProcessState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // The process name stands in parentheses and may itself contain spaces or a closing one, so
    // the last one in the text marks its end.
    const auto close = text.rfind(')');
    // In "12 (Example) S 1" the parenthesis is at index 11 and the state at 13. A missing or
    // cut-off file gives '?', which is equal to no state the tests ask about.
    return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// Waits (bounded) until the process has ended; true when it did.
bool uninstallProcessEnded(pid_t pid) {
    // At 5 ms a try this gives up after about ten seconds. It counts on the child not being reaped
    // yet: once reaped it has no stat file, and the loop would run to its end and return false.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (uninstallProcessState(pid) == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

TEST(RunningAppTerminatorTest, OnlyTheProcessRunFromTheBundleGetsTerm) {
    testing::TempDir temp;
    // Linux reports the path of a running executable with links resolved, so the bundle path has
    // to be canonical to match it.
    const auto bundle = fs::canonical(temp.mkdir("Example.app"));
    // Both processes are called Example, so a choice by name would stop the wrong one as well.
    // Only the folder they run from differs.
    testing::FixtureProcess insideBundle(bundle / "Contents/MacOS", "Example");
    testing::FixtureProcess elsewhere(temp.path() / "elsewhere", "Example");

    AppRecord app;
    app.name = "Example";
    app.path = bundle.string();
    // The arguments are dry run and then confirmed. A terminator built without arguments works on
    // the real process list and sends real signals.
    const auto result = RunningAppTerminator().terminate(app, false, true);
    EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.standardError;
    EXPECT_EQ(result.message, "Example was asked to quit.");
    EXPECT_TRUE(uninstallProcessEnded(insideBundle.pid()));
    EXPECT_NE(uninstallProcessState(elsewhere.pid()), 'Z');

    // Nothing of the app runs any more (the ended one waits to be reaped, without an executable).
    const auto again = RunningAppTerminator().terminate(app, false, true);
    EXPECT_EQ(again.status, ActionExecutionStatus::failed);
    EXPECT_EQ(again.message, "Example does not appear to be running.");
}

// Records each request and answers from a fixed list (nothing: sent).
class UninstallRecordingSignaller final : public ProcessSignalling {
public:
    std::vector<std::optional<std::string>> answers;
    // Mutable because sendTerminate is const in the interface and still has to record its calls.
    mutable std::vector<int> pids;

    // Returns an error text, so a terminator that took this path by mistake would report a
    // failure.
    std::optional<std::string> send(const ProcessTerminationExecutionPlan&) const override { return "unused"; }
    std::optional<std::string> sendTerminate(int pid, std::uint64_t,
                                             const std::function<bool(const RunningProcess&)>&) const override {
        pids.push_back(pid);
        // The present request is already in the list, so its answer is at size minus one. Once the
        // answers run out, a request counts as sent.
        return answers.size() >= pids.size() ? answers[pids.size() - 1] : std::nullopt;
    }
};

TEST(RunningAppTerminatorTest, RefusalsDryRunsAndFailuresSayWhy) {
    const fs::path bundle = "/opt/apps/Example.app";
    // For user 7 only 41 and 42 qualify. Process 43 is in the bundle but belongs to user 8, and 44
    // has the right name but runs from outside.
    auto processes = std::make_shared<InMemoryRunningProcesses>(std::vector<RunningProcess>{
        testing::listedProcess(41, "/opt/apps/Example.app/Contents/MacOS/Example", 7u),
        testing::listedProcess(42, "/opt/apps/Example.app/Contents/MacOS/Helper", 7u),
        testing::listedProcess(43, "/opt/apps/Example.app/Contents/MacOS/Example", 8u),
        testing::listedProcess(44, "/usr/bin/Example", 7u),
    });
    auto signaller = std::make_shared<UninstallRecordingSignaller>();
    const RunningAppTerminator terminator(processes, signaller, 7u);
    const auto app = [](const std::string& path) {
        AppRecord record;
        record.name = "Example";
        record.path = path;
        return record;
    };

    // No row may send a signal. The name that is checked comes from the path, since the record is
    // called Example in each row: "-rf.app" gives a name that starts with a dash and "/" gives
    // none. The rows also fix an order: a bad name is refused even in a dry run, and a dry run
    // completes without confirmation.
    const struct {
        const char* label;
        std::string path;
        bool dryRun;
        bool confirmed;
        ActionExecutionStatus status;
        std::string message;
    } cases[] = {
        {"dash name, dry run", "/opt/apps/-rf.app", true, true, ActionExecutionStatus::skipped,
         RunningAppTerminator::unsafeNameMessage},
        {"empty name", "/", false, true, ActionExecutionStatus::skipped, RunningAppTerminator::unsafeNameMessage},
        {"dry run unconfirmed", bundle, true, false, ActionExecutionStatus::completed,
         "Dry run: would send TERM to running process(es) named Example."},
        {"unconfirmed", bundle, false, false, ActionExecutionStatus::skipped, RunningAppTerminator::confirmationMessage},
        {"not running", "/opt/other/Example.app", false, true, ActionExecutionStatus::failed,
         "Example does not appear to be running."},
    };
    for (const auto& c : cases) {
        const auto result = terminator.terminate(app(c.path), c.dryRun, c.confirmed);
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_EQ(result.message, c.message) << c.label;
    }
    EXPECT_TRUE(signaller->pids.empty());

    // The user's two processes inside the bundle are asked, the second refuses: both were tried.
    signaller->answers = {std::nullopt, std::string("No such process")};
    // The first answer means sent and the second is an error, for processes 41 and 42 in the order
    // of the list.
    const auto result = terminator.terminate(app(bundle), false, true);
    EXPECT_EQ(signaller->pids, (std::vector<int>{41, 42}));
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    // One refusal makes the whole result a failure, though 41 was signalled. The texts name only
    // the process that refused.
    EXPECT_EQ(result.message, "Could not stop Example; process 42 may need manual quit.");
    EXPECT_EQ(result.standardError, "kill -TERM 42: No such process\n");
    EXPECT_EQ(result.standardOutput, "");
    const Json json = result;
    EXPECT_EQ(json.get<RunningAppTerminationResult>(), result);
}

TEST(SelfUninstallPlannerTest, OnlyTheSameIdentifierIsThisProduct) {
    AppRecord app;
    app.bundleIdentifier = "com.corvane.app";
    // The second argument is the identifier this product runs under.
    const auto self = SelfUninstallPlanner().plan(app, "com.corvane.app");
    EXPECT_TRUE(self.isSelf);
    ASSERT_EQ(self.instructions.size(), 3u);
    EXPECT_EQ(self.instructions[0], "Quit Corvane before removing the app bundle.");
    const SelfUninstallPlan standard{false, {"Use the standard uninstall plan for this app."}};
    // A difference in letter case alone makes it another app.
    EXPECT_EQ(SelfUninstallPlanner().plan(app, "com.corvane.App"), standard);
    EXPECT_EQ(SelfUninstallPlanner().plan(app, std::nullopt), standard);
    app.bundleIdentifier.reset();
    // Two absent optionals compare equal, so a plain comparison would take an app without an
    // identifier for this product. Absent on both sides must still give the standard plan.
    EXPECT_EQ(SelfUninstallPlanner().plan(app, std::nullopt), standard);
    const Json json = self;
    EXPECT_EQ(json.get<SelfUninstallPlan>(), self);
}

} // namespace
} // namespace corvane
