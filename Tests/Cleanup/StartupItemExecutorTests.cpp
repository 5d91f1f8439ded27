// Disabling, enabling and removing the user's launch agents, behind the kind, token and location
// guards, over a fixture home folder with its own Trash.

#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Cleanup/StartupItemExecutor.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
namespace fs = std::filesystem;

// The executor tests lean on the shape of this name. The numbered copies made by disabling put
// their number between com.example.agent and .plist, and the lower-case extension is the one the
// location guard accepts.
constexpr const char* kAgentName = "com.example.agent.plist";
// No test here reads these bytes back; results are told apart by where a file lies and what it is
// called.
constexpr const char* kAgentBytes = "{ Label = com.example.agent; Program = /opt/example/agent; }";

// Two calls with the same path give two different findings, and a token issued for one is refused
// for the other. Keep the returned candidate and reuse it wherever the token has to match. The
// path is optional so that a finding without one can be built.
ScanCandidate launchAgent(std::optional<std::string> path, CandidateKind kind = CandidateKind::loginItem,
                          RemovalBehavior behavior = RemovalBehavior::disable) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::tune;
    candidate.kind = kind;
    candidate.displayName = kAgentName;
    candidate.path = std::move(path);
    candidate.behavior = behavior;
    candidate.safety = SafetyClassification::reviewRecommended;
    // This takes the clock's full resolution. The JSON test overwrites it with a whole second
    // before it compares a round trip.
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

// Issues the token for the executor's confirmation subject and not for the finding itself, which
// ties it to one action as well as one finding: a token made here for remove is refused for
// disable. The issue time is a parameter so that a test can get an expired token, by issuing one
// with a ttl of 300 an hour in the past.
ActionConfirmationToken confirmation(const ScanCandidate& candidate, StartupItemAction action, double ttl = 300,
                                     Date issuedAt = std::chrono::system_clock::now()) {
    return ActionConfirmationToken::issue(StartupItemExecutor::confirmationSubject(candidate, action), ttl, issuedAt);
}

// Every entry below the folder (hidden ones included), relative to it.
std::set<std::string> treeOf(const fs::path& folder) {
    // A set, because directory iteration has no specified order and two snapshots must compare
    // equal when the entries are the same.
    std::set<std::string> entries;
    std::error_code error;
    // The error-code overloads end the walk instead of throwing, so a folder that does not exist
    // yields an empty set. An assertion that treeOf(x) is empty therefore holds for an empty
    // folder and for a missing one. Linked folders are listed but not entered, which is the
    // iterator's default.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.insert(fs::relative(it->path(), folder).string());
    }
    return entries;
}

// Members are initialised in the order they are declared, and the order matters: temp creates the
// folders, home is needed by the disabled and trash paths, and the executor takes home last.
// GoogleTest builds a new fixture for each test, so no files or spent tokens carry over from one
// test to the next.
class StartupItemExecutorTest : public ::testing::Test {
protected:
    TempDir temp;
    fs::path home = temp.mkdir("home/ann");
    fs::path agents = temp.mkdir("home/ann/Library/LaunchAgents");
    // Only a path; nothing is created here. Disabling has to make the folder itself, and two tests
    // first occupy the name with a file or with a link.
    fs::path disabled = home / "Library/LaunchAgentsDisabled";
    // The place where the Trash object for this home puts removed files. It is read directly to
    // see what arrived.
    fs::path trashFiles = home / ".local/share/Trash/files";
    // The Trash is built over the fixture's home, so removing an item lands below the temporary
    // folder and not in the Trash of whoever runs the tests.
    StartupItemExecutor executor{home, "LaunchAgentsDisabled", std::make_shared<Trash>(home)};

    // The relative path starts at the fixture's home. Tests call this again after a move to put
    // the same file back at its old place.
    fs::path writeAgent(const std::string& relative = std::string("Library/LaunchAgents/") + kAgentName) {
        return temp.write("home/ann/" + relative, kAgentBytes);
    }
};

// Each refusal must come back as skipped, with the message of the guard that stopped it, and must
// leave the folder tree as it was. The table also pins down the order of the guards: kind, then
// token, then path, then location.
TEST_F(StartupItemExecutorTest, RefusalsChangeNothingAndSayWhy) {
    writeAgent();
    // The file really exists, so its refusal comes from the upper-case extension and not from a
    // missing file.
    writeAgent("Library/LaunchAgents/com.example.caps.PLIST");
    fs::create_directories(temp / "elsewhere");
    temp.write("elsewhere/com.example.other.plist", kAgentBytes);
    // By its text, a path through this link lies below the agents folder, yet the file it reaches
    // is in elsewhere. The target is a real plist, so only a check that notices the link can
    // refuse it.
    fs::create_directory_symlink(temp / "elsewhere", agents / "linked");

    const std::string agentPath = std::string("~/Library/LaunchAgents/") + kAgentName;
    const auto agent = launchAgent(agentPath);
    const auto other = launchAgent(agentPath);  // the same file, another finding
    // With a ttl of 300, a token issued an hour ago has run out by the time the case is executed.
    const auto past = std::chrono::system_clock::now() - std::chrono::hours(1);

    struct Case {
        const char* name;
        ScanCandidate candidate;
        StartupItemAction action;
        std::optional<ActionConfirmationToken> token;
        const char* message;
    };
    // Shortens the rows of the table: the behaviour stays at its default of disable even where the
    // requested action is remove, because the action is passed to the executor separately.
    auto withPath = [](std::optional<std::string> path, CandidateKind kind = CandidateKind::loginItem) {
        return launchAgent(std::move(path), kind);
    };
    // Kept in a variable because the case and its token must come from the same finding. A second
    // pathless candidate would be another finding and would be stopped by the token guard before
    // the path is looked at.
    const auto pathless = withPath(std::nullopt);
    // Rows that break two rules show which guard speaks first. The large file has no token either,
    // but gets the message about its kind; the finding with neither path nor token gets the
    // message about the token. The finding's own token fails for enable because the finding's
    // behaviour is disable, while enable is confirmed as update.
    std::vector<Case> cases = {
        {"not a startup item", withPath(agentPath, CandidateKind::largeFile), StartupItemAction::disable, std::nullopt,
         StartupItemExecutor::unsupportedItemMessage},
        {"no token", agent, StartupItemAction::disable, std::nullopt, StartupItemExecutor::tokenRequiredMessage},
        {"expired token", agent, StartupItemAction::disable, confirmation(agent, StartupItemAction::disable, 300, past),
         StartupItemExecutor::tokenRequiredMessage},
        {"token of another finding", agent, StartupItemAction::disable,
         confirmation(other, StartupItemAction::disable), StartupItemExecutor::tokenRequiredMessage},
        {"disable confirmation asked to remove", agent, StartupItemAction::remove,
         confirmation(agent, StartupItemAction::disable), StartupItemExecutor::tokenRequiredMessage},
        {"remove confirmation asked to disable", agent, StartupItemAction::disable,
         confirmation(agent, StartupItemAction::remove), StartupItemExecutor::tokenRequiredMessage},
        {"finding's own token asked to enable", agent, StartupItemAction::enable,
         ActionConfirmationToken::issue(agent, 300, std::chrono::system_clock::now()),
         StartupItemExecutor::tokenRequiredMessage},
        {"no path and no token", withPath(std::nullopt), StartupItemAction::disable, std::nullopt,
         StartupItemExecutor::tokenRequiredMessage},
        {"no path", pathless, StartupItemAction::disable, confirmation(pathless, StartupItemAction::disable),
         StartupItemExecutor::missingPathMessage},
    };
    // Every path here gets a valid remove token, so only its place or name can be the reason for
    // refusal. The list covers the system-wide folder, the agents folder itself with and without a
    // trailing slash, a relative path, another user's home, and a path such as
    // ~/Library/LaunchAgents/../com.example.agent.plist, which really lies in Library.
    for (const std::string& path :
         {std::string("/Library/LaunchAgents/") + kAgentName, std::string("~/Library/LaunchAgents/com.example.caps.PLIST"),
          std::string("~/Library/LaunchAgents"), std::string("~/Library/LaunchAgents/"),
          std::string("Library/LaunchAgents/") + kAgentName, std::string("~/Library/LaunchAgents/../") + kAgentName,
          std::string("~/Library/LaunchAgents/linked/com.example.other.plist"),
          std::string("~/Library/Preferences/") + kAgentName, std::string("~other/Library/LaunchAgents/") + kAgentName}) {
        // One finding per path, used for both the case and its token; building it twice would turn
        // these into token refusals.
        const auto candidate = withPath(path);
        cases.push_back({"outside the user's agents", candidate, StartupItemAction::remove,
                         confirmation(candidate, StartupItemAction::remove), StartupItemExecutor::notUserOwnedMessage});
    }

    // Taken after all setup and over the whole temporary folder, so it would also reveal a newly
    // created disabled folder, something in the Trash, or a change in elsewhere.
    const auto before = treeOf(temp.path());
    for (const auto& testCase : cases) {
        const auto result = executor.execute(testCase.candidate, testCase.action, testCase.token);
        EXPECT_EQ(result.status, ActionExecutionStatus::skipped) << testCase.name;
        // The location cases share one name, so the path is printed too, to tell which of them
        // failed.
        EXPECT_EQ(result.message, testCase.message) << testCase.name << " " << testCase.candidate.path.value_or("");
        EXPECT_EQ(result.action, testCase.action) << testCase.name;
        EXPECT_EQ(result.candidate, testCase.candidate) << testCase.name;
    }
    EXPECT_EQ(treeOf(temp.path()), before);
}

// A disabled copy is never overwritten by a later one. The first keeps its name, the next gets "
// 2" before the extension, and the one after that " 3".
TEST_F(StartupItemExecutorTest, DisableMovesIntoTheDisabledFolderUnderAFreeName) {
    const auto candidate = launchAgent(std::string("~/Library/LaunchAgents/") + kAgentName);
    std::vector<std::string> messages;
    // Each round writes the agent again, because the round before moved it away, and issues a new
    // token, because a token is spent by the change it allowed. The copies stay in the disabled
    // folder, so in round 0 the plain name is free, in round 1 only it is taken, and in round 2
    // both it and the name with 2 are taken.
    for (int round = 0; round < 3; ++round) {
        writeAgent();
        const auto result =
            executor.execute(candidate, StartupItemAction::disable, confirmation(candidate, StartupItemAction::disable));
        EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
        EXPECT_EQ(result.candidate, candidate);  // still names the old place
        messages.push_back(result.message);
    }
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Disabled by moving to " + (disabled / kAgentName).string() + ".",
                            "Disabled by moving to " + (disabled / "com.example.agent 2.plist").string() + ".",
                            "Disabled by moving to " + (disabled / "com.example.agent 3.plist").string() + ".",
                        }));
    // Comparing the complete set shows that all three copies survived and that no temporary file
    // was left beside them.
    EXPECT_EQ(treeOf(disabled),
              (std::set<std::string>{kAgentName, "com.example.agent 2.plist", "com.example.agent 3.plist"}));
    EXPECT_TRUE(treeOf(agents).empty());
}

// The token is used twice within its lifetime, so the second refusal can only come from its having
// been spent.
TEST_F(StartupItemExecutorTest, AConfirmationIsSpentByTheChangeItAllowed) {
    writeAgent();
    const auto candidate = launchAgent(std::string("~/Library/LaunchAgents/") + kAgentName);
    const auto token = confirmation(candidate, StartupItemAction::disable);
    EXPECT_EQ(executor.execute(candidate, StartupItemAction::disable, token).status, ActionExecutionStatus::completed);
    // Puts the file back, so that the second call has something it could move and its absence from
    // the disabled folder is not the explanation.
    writeAgent();
    const auto again = executor.execute(candidate, StartupItemAction::disable, token);
    EXPECT_EQ(again.status, ActionExecutionStatus::skipped);
    EXPECT_EQ(again.message, StartupItemExecutor::tokenRequiredMessage);
    EXPECT_TRUE(fs::exists(agents / kAgentName));
}

// The finding keeps naming the place in LaunchAgents even while the file is disabled. Enabling
// uses that name to find the copy in the disabled folder and moves it back.
TEST_F(StartupItemExecutorTest, EnableBringsTheDisabledCopyBackOrLeavesAnEnabledItemWhereItIs) {
    writeAgent();
    const auto candidate = launchAgent(std::string("~/Library/LaunchAgents/") + kAgentName);
    // An assertion that stops the test, since everything after it needs the disabled copy.
    ASSERT_EQ(executor.execute(candidate, StartupItemAction::disable, confirmation(candidate, StartupItemAction::disable))
                  .status,
              ActionExecutionStatus::completed);

    const auto enabled =
        executor.execute(candidate, StartupItemAction::enable, confirmation(candidate, StartupItemAction::enable));
    EXPECT_EQ(enabled.status, ActionExecutionStatus::completed) << enabled.message;
    EXPECT_EQ(enabled.message, "Enabled at " + (agents / kAgentName).string() + ".");
    EXPECT_EQ(treeOf(agents), std::set<std::string>{kAgentName});
    EXPECT_TRUE(treeOf(disabled).empty());

    // Nothing disabled: the item already is where it belongs, and nothing moves.
    const auto again =
        executor.execute(candidate, StartupItemAction::enable, confirmation(candidate, StartupItemAction::enable));
    EXPECT_EQ(again.status, ActionExecutionStatus::completed);
    EXPECT_EQ(again.message, "Enabled at " + (agents / kAgentName).string() + ".");
    EXPECT_EQ(treeOf(agents), std::set<std::string>{kAgentName});
}

// Covers the two awkward states of the target folder: the name is already taken, and the folder is
// gone.
TEST_F(StartupItemExecutorTest, EnableRecreatesTheAgentsFolderAndNeverReplacesAnItemThere) {
    const auto candidate = launchAgent(std::string("~/Library/LaunchAgents/") + kAgentName);
    // Together with the next line this gives one name in both folders, so bringing the disabled
    // copy back would have to replace the enabled one.
    temp.write(std::string("home/ann/Library/LaunchAgentsDisabled/") + kAgentName, "disabled copy");
    writeAgent();

    const auto clash =
        executor.execute(candidate, StartupItemAction::enable, confirmation(candidate, StartupItemAction::enable));
    EXPECT_EQ(clash.status, ActionExecutionStatus::failed);
    // This is the system's text for EEXIST, so the executor is expected to pass the cause on in
    // its message and not hide it behind a general one.
    EXPECT_NE(clash.message.find("File exists"), std::string::npos) << clash.message;
    EXPECT_TRUE(fs::exists(disabled / kAgentName));

    // Removes the folder and not just the file, so that enabling has to create it before the move.
    // The disabled copy kept by the failed attempt above is the one restored here.
    fs::remove_all(agents);
    const auto restored =
        executor.execute(candidate, StartupItemAction::enable, confirmation(candidate, StartupItemAction::enable));
    EXPECT_EQ(restored.status, ActionExecutionStatus::completed) << restored.message;
    EXPECT_EQ(treeOf(agents), std::set<std::string>{kAgentName});
}

// Removal accepts an item in the agents folder, in the disabled folder and in a subfolder, given
// as a tilde path or as an absolute one.
TEST_F(StartupItemExecutorTest, RemoveMovesTheItemToTheTrashFromEitherFolder) {
    writeAgent();
    temp.write("home/ann/Library/LaunchAgentsDisabled/com.example.old.plist", kAgentBytes);
    writeAgent("Library/LaunchAgents/Sub/com.example.nested.plist");

    for (const std::string& path : {std::string("~/Library/LaunchAgents/") + kAgentName,
                                    std::string("~/Library/LaunchAgentsDisabled/com.example.old.plist"),
                                    (agents / "Sub/com.example.nested.plist").string()}) {
        const auto candidate = launchAgent(path, CandidateKind::brokenLoginItem, RemovalBehavior::moveToTrash);
        // A broken launch item's own confirmation (behaviour moveToTrash) is the remove confirmation.
        const auto result = executor.execute(candidate, StartupItemAction::remove,
                                             ActionConfirmationToken::issue(candidate, 300, std::chrono::system_clock::now()));
        EXPECT_EQ(result.status, ActionExecutionStatus::completed) << path << ": " << result.message;
        EXPECT_EQ(result.message, StartupItemExecutor::removedMessage);
    }
    // The Trash holds items by their last name component: Sub/com.example.nested.plist arrives
    // without Sub.
    EXPECT_EQ(treeOf(trashFiles),
              (std::set<std::string>{kAgentName, "com.example.old.plist", "com.example.nested.plist"}));
    // Only the file is moved; the subfolder stays behind even though it is now empty.
    EXPECT_EQ(treeOf(agents), std::set<std::string>{"Sub"});
}

// Skipped means that a guard refused; failed means that the guards let the item through and the
// file system then said no. Both cases here have a valid token and a permitted path.
TEST_F(StartupItemExecutorTest, FailuresOfTheFileSystemAreReportedAsFailed) {
    // No file is written yet, so the first call removes something that does not exist.
    const auto candidate = launchAgent(std::string("~/Library/LaunchAgents/") + kAgentName);
    // Removing what is not there.
    const auto gone =
        executor.execute(candidate, StartupItemAction::remove, confirmation(candidate, StartupItemAction::remove));
    EXPECT_EQ(gone.status, ActionExecutionStatus::failed);
    EXPECT_FALSE(gone.message.empty());

    // The disabled folder's name is taken by a file.
    writeAgent();
    // An ordinary file under this name keeps the folder from being created. The agent must then
    // stay enabled, and the message must name the obstacle.
    temp.write("home/ann/Library/LaunchAgentsDisabled", "a file");
    const auto blocked =
        executor.execute(candidate, StartupItemAction::disable, confirmation(candidate, StartupItemAction::disable));
    EXPECT_EQ(blocked.status, ActionExecutionStatus::failed);
    EXPECT_NE(blocked.message.find("LaunchAgentsDisabled"), std::string::npos) << blocked.message;
    EXPECT_TRUE(fs::exists(agents / kAgentName));
}

// The link points at an existing folder, where a move would succeed if the link were followed. The
// executor has to fail instead, leaving both the target and the agent untouched.
TEST_F(StartupItemExecutorTest, ALinkedDisabledFolderIsNotFollowed) {
    writeAgent();
    fs::create_directories(temp / "elsewhere");
    fs::create_directory_symlink(temp / "elsewhere", disabled);
    const auto candidate = launchAgent(std::string("~/Library/LaunchAgents/") + kAgentName);
    const auto result =
        executor.execute(candidate, StartupItemAction::disable, confirmation(candidate, StartupItemAction::disable));
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_TRUE(treeOf(temp / "elsewhere").empty());
    EXPECT_TRUE(fs::exists(agents / kAgentName));
}

// The answer depends on the path alone: none of the files listed is created here.
TEST_F(StartupItemExecutorTest, SupportedItemsLieBelowTheUsersAgentsOrDisabledFolder) {
    struct Case {
        fs::path file;
        bool supported;
    };
    // The extension must be .plist in lower case at the very end, so x.PLIST and x.plist.bak are
    // out. Folders are compared by whole components, so LaunchAgentsX does not pass for
    // LaunchAgents. Any depth below the two folders is accepted, but not the folder itself.
    const std::vector<Case> cases = {
        {agents / kAgentName, true},
        {agents / "Sub/deeper/x.plist", true},
        {disabled / "x.plist", true},
        {agents, false},
        {agents / "x.PLIST", false},
        {agents / "x.plist.bak", false},
        {home / "Library/LaunchAgentsX/x.plist", false},
        {home / "Library/x.plist", false},
        {"/Library/LaunchAgents/x.plist", false},
        {"Library/LaunchAgents/x.plist", false},
        {"/etc/xdg/autostart/x.plist", false},
        {"/usr/lib/x.plist", false},
        {"/boot/x.plist", false},
        {"/home/corvane-other-user/Library/LaunchAgents/x.plist", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(executor.isSupportedUserStartupItem(testCase.file), testCase.supported) << testCase.file;
    }
}

TEST(StartupItemExecutorSetup, TheDisabledFolderIsOneOtherFolderInLibrary) {
    // The name is joined to the Library folder, so it must be a single ordinary component. With
    // "." the result would be Library, with ".." the home folder, and with LaunchAgents the agents
    // folder itself. "a/b" has two levels, and joining "/abs" would discard the part in front.
    for (const char* name : {"", ".", "..", "LaunchAgents", "a/b", "/abs"}) {
        EXPECT_THROW(StartupItemExecutor("/home/ann", name, std::make_shared<RecordingTrash>()), CorvaneError) << name;
    }
    StartupItemExecutor executor("/home/ann", StartupItemExecutor::standardDisabledDirectoryName,
                                 std::make_shared<RecordingTrash>());
    EXPECT_EQ(executor.agentsDirectory(), fs::path("/home/ann/Library/LaunchAgents"));
    EXPECT_EQ(executor.disabledDirectory(), fs::path("/home/ann/Library/LaunchAgentsDisabled"));
}

// Tokens carry a behaviour, and three different ones keep the confirmations of the three actions
// from standing in for each other. Enable borrows update.
TEST(StartupItemExecutorSetup, EachActionIsConfirmedWithItsOwnBehaviour) {
    EXPECT_EQ(StartupItemExecutor::confirmationBehavior(StartupItemAction::disable), RemovalBehavior::disable);
    EXPECT_EQ(StartupItemExecutor::confirmationBehavior(StartupItemAction::enable), RemovalBehavior::update);
    EXPECT_EQ(StartupItemExecutor::confirmationBehavior(StartupItemAction::remove), RemovalBehavior::moveToTrash);
    const auto candidate = launchAgent("~/Library/LaunchAgents/x.plist");
    // The subject keeps the finding's id and stable key, so the token still belongs to that
    // finding, while its behaviour changes from disable to moveToTrash.
    const auto subject = StartupItemExecutor::confirmationSubject(candidate, StartupItemAction::remove);
    EXPECT_EQ(subject.id, candidate.id);
    EXPECT_EQ(subject.stableKey(), candidate.stableKey());
    EXPECT_EQ(subject.behavior, RemovalBehavior::moveToTrash);
}

// Reading is strict: a missing field or an unknown action throws, so a damaged record cannot turn
// into a result with default values.
TEST(StartupItemExecutionResult, JsonCarriesTheFourFieldsAndRefusesUnknownActions) {
    StartupItemExecutionResult result{launchAgent("~/Library/LaunchAgents/x.plist"), StartupItemAction::enable,
                                      ActionExecutionStatus::completed, "Enabled at /home/ann/Library/LaunchAgents/x.plist."};
    // A whole second, so that the date is not altered by being written and read and the equality
    // check below can hold.
    result.candidate.detectedAt = dateFromUnixSeconds(1'700'000'000);
    Json json = result;
    EXPECT_EQ(json.at("action"), "enable");
    EXPECT_EQ(json.at("status"), "completed");
    EXPECT_EQ(json.get<StartupItemExecutionResult>(), result);
    for (const char* key : {"candidate", "action", "status", "message"}) {
        Json incomplete = json;
        incomplete.erase(key);
        EXPECT_THROW(incomplete.get<StartupItemExecutionResult>(), CorvaneError) << key;
    }
    Json unknown = json;
    // Only the case differs from the valid "enable"; action names are matched exactly.
    unknown["action"] = "Enable";
    EXPECT_THROW(unknown.get<StartupItemExecutionResult>(), CorvaneError);
    EXPECT_EQ(parseStartupItemAction("remove"), StartupItemAction::remove);
    // The parser itself reports an unknown word as nullopt and does not throw; the exception comes
    // from the JSON reader.
    EXPECT_EQ(parseStartupItemAction("delete"), std::nullopt);
}

} // namespace
} // namespace corvane
