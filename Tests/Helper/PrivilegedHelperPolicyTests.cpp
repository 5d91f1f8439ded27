/*
 * Tests how the privileged helper's policy answers a request, comparing whole decisions so that a
 * refusal for the wrong reason fails too. Requests, findings and confirmation tokens come from
 * HelperHome, which also supplies the clock and a pretend set of installed tools. File requests
 * are judged on path, safety rules, token and operation, maintenance requests on a plan rebuilt
 * from their task key. Several cases break more than one rule on purpose, since the order of the
 * checks decides which reason is given. Judging must leave the token unredeemed, and overlong
 * paths must be turned away before anything walks them.
 */
#include "CorvaneCore/Helper/PrivilegedHelperPolicy.hpp"

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Helper/HelperTestFixture.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::HelperHome;
using Operation = PrivilegedHelperOperation;
using Policy = PrivilegedHelperPolicy;

// Tool paths that tests add to the fixture's installed set. A task whose tool isn't in the set is
// refused as unavailable, whatever the machine running the tests has.
constexpr const char* kDscacheutil = "/usr/bin/dscacheutil";
constexpr const char* kMdutil = "/usr/bin/mdutil";
constexpr const char* kTmutil = "/usr/bin/tmutil";

// Builds the full refusal, so that EXPECT_EQ checks the reason together with the flag.
PrivilegedHelperDecision refusedFor(std::string_view reason) { return {false, std::string(reason)}; }

TEST(PrivilegedHelperPolicy, EveryDecisionWithItsExactReason) {
    HelperHome fixture;
    // The periodic tool is left out on purpose: the "maintenance tool absent" case depends on it.
    // mdutil has to be there, or the Spotlight case would stop at the missing tool and not reach
    // the token check.
    fixture.installedTools->insert({kDscacheutil, kMdutil});
    fixture.file("Caches/item.bin");
    fixture.file("Caches/risky.bin");
    // The link points at the ordinary file that is allowed further down, so its refusal can only
    // come from its being a link.
    fs::create_symlink(fixture.home / "Caches/item.bin", fixture.home / "Caches/link.bin");
    const Policy policy = fixture.policy();

    const auto item = HelperHome::finding("~/Caches/item.bin");
    const auto itemToken = fixture.token(item);
    // Returns a closure that builds the request when the table runs it. The operation and
    // candidate are captured by value because they are parameters and would be gone by then. A
    // token is bound to a candidate, so withToken has no effect without one.
    const auto fileCase = [&](Operation operation, std::optional<ScanCandidate> candidate, bool withToken) {
        return [&fixture, &policy, operation, candidate, withToken] {
            std::optional<ActionConfirmationToken> token;
            if (withToken && candidate) token = fixture.token(*candidate);
            return policy.validate(HelperHome::fileRequest(operation, candidate, token), fixture.now);
        };
    };
    // The request is copied into the closure for the same reason, while the policy and fixture
    // outlive the table and are held by reference.
    const auto maintenanceCase = [&](PrivilegedHelperRequest request) {
        return [&policy, &fixture, request] { return policy.validate(request, fixture.now); };
    };
    // Carries a candidate and a token issued for it, both of which serve a file request. The
    // refusal for a missing task key shows that they can't stand in for one.
    auto keylessWithCandidate = HelperHome::maintenanceRequest(std::nullopt, itemToken);
    keylessWithCandidate.candidate = item;
    // Starts from a proper DNS plan and swaps the command alone. The plan goes straight to
    // validateMaintenancePlan, because validate takes a request, which names a task and not a
    // command.
    auto foreignCommand = MaintenanceExecutor::plan(MaintenanceTaskKey::flushDNS, std::nullopt, "/", fixture.toolExists());
    foreignCommand.command = "/bin/sh";

    struct DecisionCase {
        const char* name;
        std::function<PrivilegedHelperDecision()> decide;
        PrivilegedHelperDecision expected;
    };
    // Refusals and approvals for both kinds of request, roughly in the order the checks run. Each
    // file case passes the checks listed before its own; the path refusals carry a token, for
    // example, so a missing token can't explain them.
    const std::vector<DecisionCase> cases = {
        {"maintenance without task key, despite candidate and token", maintenanceCase(keylessWithCandidate),
         refusedFor(Policy::missingTaskKeyReason)},
        {"maintenance tool absent",
         maintenanceCase(HelperHome::maintenanceRequest(MaintenanceTaskKey::periodicScripts)),
         refusedFor(Policy::unavailableTaskReason)},
        {"command off the allow-list",
         [&] { return Policy::validateMaintenancePlan(foreignCommand, std::nullopt, fixture.now); },
         refusedFor(Policy::commandNotApprovedReason)},
        {"confirmation needed, no token",
         maintenanceCase(HelperHome::maintenanceRequest(MaintenanceTaskKey::spotlightReindex)),
         refusedFor(Policy::maintenanceTokenReason)},
        {"maintenance allowed", maintenanceCase(HelperHome::maintenanceRequest(MaintenanceTaskKey::flushDNS)),
         {true, "Maintenance task is typed and allowed."}},
        {"no candidate", fileCase(Operation::moveFileSystemItemToTrash, std::nullopt, false),
         refusedFor(Policy::missingCandidateReason)},
        {"candidate without path", fileCase(Operation::moveFileSystemItemToTrash, HelperHome::finding(std::nullopt), true),
         refusedFor(Policy::missingPathReason)},
        {"home-directory root", fileCase(Operation::moveFileSystemItemToTrash, HelperHome::finding("~"), true),
         refusedFor(Policy::rootReason)},
        {"system-critical path",
         fileCase(Operation::moveFileSystemItemToTrash, HelperHome::finding("/System/Library/x"), true),
         refusedFor(Policy::systemCriticalReason)},
        {"symbolic link", fileCase(Operation::moveFileSystemItemToTrash, HelperHome::finding("~/Caches/link.bin"), true),
         refusedFor(Policy::symbolicLinkReason)},
        {"high risk by rule", fileCase(Operation::moveFileSystemItemToTrash, HelperHome::finding("~/Caches/risky.bin"), true),
         {false, "Safety rules classified this request as highRisk."}},
        {"no token", fileCase(Operation::moveFileSystemItemToTrash, item, false), refusedFor(Policy::fileTokenReason)},
        {"operation differs from the safety behaviour", fileCase(Operation::removeFileSystemItem, item, true),
         refusedFor(Policy::behaviorMismatchReason)},
        {"file-system request allowed", fileCase(Operation::moveFileSystemItemToTrash, item, true),
         {true, "Privileged file-system request is candidate-bound, safety-approved, and confirmed."}},
    };
    // The table compares against the policy's own constants, which would follow any change of
    // wording, so a few sentences are also spelled out below.
    for (const auto& decisionCase : cases) EXPECT_EQ(decisionCase.decide(), decisionCase.expected) << decisionCase.name;
    // Exact sentences, once, where the table names them by constant.
    EXPECT_EQ(Policy::rootReason, "File-system roots, volume roots, users roots, and the home-directory root are not "
                                  "accepted by the privileged helper.");
    EXPECT_EQ(Policy::symbolicLinkReason, "Symlinks are rejected by the privileged helper to prevent traversal surprises.");
    EXPECT_EQ(Policy::maintenanceTokenReason, "Maintenance task requires a fresh task-bound confirmation token.");
}

// The expiry instant itself still counts as valid. With a lifetime of 0 the token expires at
// fixture.now: judged at that moment it passes, and one second later it is refused. File and
// maintenance tokens must agree on this boundary.
TEST(PrivilegedHelperPolicy, TokenIsValidThroughItsExpiryInstantOnly) {
    HelperHome fixture;
    fixture.file("Caches/item.bin");
    const auto item = HelperHome::finding("~/Caches/item.bin");
    const auto token = fixture.token(item, 0);  // expires at `now`
    const auto request = HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, item, token);
    const Policy policy = fixture.policy();
    EXPECT_TRUE(policy.validate(request, fixture.now).allowed);
    EXPECT_EQ(policy.validate(request, fixture.now + std::chrono::seconds(1)), refusedFor(Policy::fileTokenReason));

    fixture.installedTools->insert(kMdutil);
    auto spotlight = HelperHome::maintenanceRequest(MaintenanceTaskKey::spotlightReindex);
    // Issued from the request it is then attached to, because a maintenance token is bound to the
    // task details as well as to a time.
    spotlight.confirmationToken = fixture.maintenanceToken(spotlight, 0);
    EXPECT_TRUE(policy.validate(spotlight, fixture.now).allowed);
    EXPECT_EQ(policy.validate(spotlight, fixture.now + std::chrono::seconds(1)),
              refusedFor(Policy::maintenanceTokenReason));
}

// A path must pass in two forms, as written and with the links among its parent folders followed.
// Checking the text alone would let "~/link-to-usr/bin/x" through, although it leads to
// /usr/bin/x.
TEST(PrivilegedHelperPolicy, JudgesThePathAsWrittenAndWithItsFoldersResolved) {
    HelperHome fixture;
    fixture.file("Caches/item.bin");
    fixture.temp.write("outside/kept.bin", "data");
    fs::create_symlink("/usr", fixture.home / "link-to-usr");
    fs::create_symlink(fixture.temp.path() / "outside", fixture.home / "link-to-outside");
    // Used in two ways: as the last component it is refused for being a link, and as a parent it
    // turns "~/link-to-root/Users" into /Users, which is refused as a root.
    fs::create_symlink("/", fixture.home / "link-to-root");
    const Policy policy = fixture.policy();

    struct PathCase {
        std::string path;
        PrivilegedHelperDecision expected;
    };
    const auto allowed = PrivilegedHelperDecision{true, std::string(Policy::fileSystemAllowedReason)};
    // Relative paths, the empty path and "~other" count as no path at all, since only a plain "~"
    // is expanded. Dots and trailing slashes must not hide a root, as in "/Volumes/." or
    // "~/Caches/../..". The strings with a NUL byte give their length explicitly, because a
    // constructor without it would stop at that byte: "~/Caches/item.bin" has 17 bytes, so 18
    // takes in the NUL and 28 the 10 bytes of "/elsewhere" too.
    const std::vector<PathCase> cases = {
        {"~/link-to-usr/bin/x", refusedFor(Policy::systemCriticalReason)},
        {"~/link-to-root", refusedFor(Policy::symbolicLinkReason)},
        {"~/link-to-root/Users", refusedFor(Policy::rootReason)},
        {"Caches/item.bin", refusedFor(Policy::missingPathReason)},
        {"", refusedFor(Policy::missingPathReason)},
        {"~other/Caches/item.bin", refusedFor(Policy::missingPathReason)},
        {"/Users/", refusedFor(Policy::rootReason)},
        {"/Volumes/.", refusedFor(Policy::rootReason)},
        {"/", refusedFor(Policy::rootReason)},
        {"~/..", refusedFor(Policy::rootReason)},
        {"~/Caches/../..", refusedFor(Policy::rootReason)},
        {"/usr/bin", refusedFor(Policy::systemCriticalReason)},
        {"/usr/bin/env", refusedFor(Policy::systemCriticalReason)},
        {"/etc/corvane-test", refusedFor(Policy::systemCriticalReason)},
        {"/usr/lib/corvane-test", refusedFor(Policy::systemCriticalReason)},
        {"/boot/corvane-test", refusedFor(Policy::systemCriticalReason)},
        {"/home/corvane-other-user/Caches/item.bin", refusedFor(Policy::systemCriticalReason)},
        {"~/Caches/./../Caches/item.bin", allowed},
        {(fixture.home / "Caches/item.bin").string(), allowed},
        // A folder link that leads nowhere critical passes the policy; the executor's walk then
        // refuses to follow it.
        {"~/link-to-outside/kept.bin", allowed},
        // A NUL byte would cut the path short in every system call: here at the confirmed item.
        {std::string("~/Caches/item.bin\0/elsewhere", 28), refusedFor(Policy::malformedPathReason)},
        {std::string("~/Caches/item.bin\0", 18), refusedFor(Policy::malformedPathReason)},
    };
    for (const auto& pathCase : cases) {
        const auto candidate = HelperHome::finding(pathCase.path);
        // The token is issued for the very path under test, so it can't be the cause of a refusal.
        const auto request =
            HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, candidate, fixture.token(candidate));
        EXPECT_EQ(policy.validate(request, fixture.now), pathCase.expected) << pathCase.path;
    }
}

// The operation has to agree with two sources, the behaviour the safety rules decide on and the
// one the finding carries. If they disagree with each other, no operation can satisfy both, and
// the finding is refused whichever is asked for.
TEST(PrivilegedHelperPolicy, OperationMustMatchBothTheSafetyDecisionAndTheFindingsOwnBehaviour) {
    HelperHome fixture;
    fixture.file("Downloads/to-trash.bin");
    fixture.file("Caches/item.bin");
    const Policy policy = fixture.policy();
    const auto allowed = PrivilegedHelperDecision{true, std::string(Policy::fileSystemAllowedReason)};

    struct BehaviourCase {
        const char* path;
        RemovalBehavior findingBehavior;
        Operation operation;
        PrivilegedHelperDecision expected;
    };
    // For to-trash.bin with a quarantine finding, the move to Trash fails against the finding and
    // the quarantine fails against the rule. Once the finding also says moveToTrash, that
    // operation passes and permanent removal is still refused.
    const std::vector<BehaviourCase> cases = {
        // The rule says Trash; the finding itself would be quarantined by the executor.
        {"~/Downloads/to-trash.bin", RemovalBehavior::quarantine, Operation::moveFileSystemItemToTrash,
         refusedFor(Policy::behaviorMismatchReason)},
        {"~/Downloads/to-trash.bin", RemovalBehavior::quarantine, Operation::quarantineThreat,
         refusedFor(Policy::behaviorMismatchReason)},
        {"~/Downloads/to-trash.bin", RemovalBehavior::moveToTrash, Operation::moveFileSystemItemToTrash, allowed},
        {"~/Downloads/to-trash.bin", RemovalBehavior::moveToTrash, Operation::removeFileSystemItem,
         refusedFor(Policy::behaviorMismatchReason)},
        // No rule matches: the finding's own behaviour is the safety decision's.
        {"~/Caches/item.bin", RemovalBehavior::removePermanently, Operation::removeFileSystemItem, allowed},
        {"~/Caches/item.bin", RemovalBehavior::quarantine, Operation::quarantineThreat, allowed},
        {"~/Caches/item.bin", RemovalBehavior::revealOnly, Operation::moveFileSystemItemToTrash,
         refusedFor(Policy::behaviorMismatchReason)},
    };
    for (const auto& behaviourCase : cases) {
        const auto candidate = HelperHome::finding(behaviourCase.path, behaviourCase.findingBehavior);
        // A matching token is supplied every time, which leaves the behaviour as the one thing
        // that can fail.
        const auto request = HelperHome::fileRequest(behaviourCase.operation, candidate, fixture.token(candidate));
        EXPECT_EQ(policy.validate(request, fixture.now), behaviourCase.expected)
            << behaviourCase.path << " " << toString(behaviourCase.findingBehavior) << " "
            << toString(behaviourCase.operation);
    }
}

// A token is good for one finding, by id and path together, and for the fields it was issued with.
// Judging merely looks at it; using it up is a separate step, redeem.
TEST(PrivilegedHelperPolicy, TokenMustNameThisFindingAndIsNeverRedeemedByJudging) {
    HelperHome fixture;
    fixture.file("Caches/item.bin");
    fixture.file("Caches/other.bin");
    const Policy policy = fixture.policy();
    const auto item = HelperHome::finding("~/Caches/item.bin");
    const auto other = HelperHome::finding("~/Caches/other.bin");
    // Keeps the id and changes the path, so a check that compared ids alone would wrongly accept
    // this token.
    auto sameIdOtherPath = item;
    sameIdOtherPath.path = "~/Caches/other.bin";
    // Moves the expiry a day later, so the token is far from expired. It must be refused because
    // its contents no longer match what was issued.
    auto edited = fixture.token(item);
    edited.expiresAt += std::chrono::hours(24);

    const std::vector<std::pair<const char*, ActionConfirmationToken>> foreignTokens = {
        {"another finding's token", fixture.token(other)},
        {"token of the same id at another path", fixture.token(sameIdOtherPath)},
        {"token edited after issue", edited},
    };
    for (const auto& [name, token] : foreignTokens) {
        EXPECT_EQ(policy.validate(HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, item, token), fixture.now),
                  refusedFor(Policy::fileTokenReason))
            << name;
    }

    // Judged twice with the same answer, which shows that validate doesn't use the token up. The
    // request was built before redeem is called, yet it is refused afterwards, so the redeemed
    // state has to be visible through the request's token too.
    const auto token = fixture.token(item);
    const auto request = HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, item, token);
    EXPECT_TRUE(policy.validate(request, fixture.now).allowed);
    EXPECT_TRUE(policy.validate(request, fixture.now).allowed);
    EXPECT_FALSE(token.isRedeemed());
    ASSERT_TRUE(token.redeem(item, fixture.now));
    EXPECT_EQ(policy.validate(request, fixture.now), refusedFor(Policy::fileTokenReason));
}

// Pins the order of the checks with requests that break several rules at once: the link check
// comes before the rules and the token, and the rules come before the comparison of behaviours.
// Moving a check changes the reason a caller sees, even where the request is still refused.
TEST(PrivilegedHelperPolicy, FirstFailingCheckDecides) {
    HelperHome fixture;
    fixture.file("Caches/risky.bin");
    fs::create_symlink(fixture.home / "Caches/risky.bin", fixture.home / "Caches/risky-link.bin");
    const Policy policy = fixture.policy();
    const auto link = HelperHome::finding("~/Caches/risky-link.bin");
    // Quarantine doesn't match the Trash operation requested below, so this finding would also
    // fail the behaviour check if the rules didn't stop it first.
    const auto risky = HelperHome::finding("~/Caches/risky.bin", RemovalBehavior::quarantine);
    // A link that the rules also call risky, without a token: the link decides.
    EXPECT_EQ(policy.validate(HelperHome::fileRequest(Operation::removeFileSystemItem, link, std::nullopt), fixture.now),
              refusedFor(Policy::symbolicLinkReason));
    // A risky finding with a valid token for the wrong operation: the rules decide.
    EXPECT_EQ(policy.validate(HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, risky, fixture.token(risky)),
                              fixture.now),
              (PrivilegedHelperDecision{false, "Safety rules classified this request as highRisk."}));
    // A blocked finding: the rules' class is named.
    auto blocked = HelperHome::finding("~/Caches/item.bin", RemovalBehavior::moveToTrash, SafetyClassification::blocked);
    fixture.file("Caches/item.bin");
    // This path is allowed in other tests, so it is the classification carried by the finding that
    // turns the answer into a refusal.
    EXPECT_EQ(policy.validate(HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, blocked, fixture.token(blocked)),
                              fixture.now),
              (PrivilegedHelperDecision{false, "Safety rules classified this request as blocked."}));
}

// The policy derives the plan from the task key, target size and volume in the request, then
// checks the token against that plan. A token therefore stops matching as soon as one of those
// details changes.
TEST(PrivilegedHelperPolicy, MaintenancePlansAsRebuiltByThePolicy) {
    HelperHome fixture;
    // mdutil is left out, so the Spotlight case at the end of the table is refused for its tool
    // before its missing token matters.
    fixture.installedTools->insert({kDscacheutil, kTmutil});
    const Policy policy = fixture.policy();
    const auto allowed = PrivilegedHelperDecision{true, std::string(Policy::maintenanceAllowedReason)};
    const std::int64_t gib = 1'073'741'824;

    auto thinning = HelperHome::maintenanceRequest(MaintenanceTaskKey::timeMachineSnapshotThinning, std::nullopt,
                                                   5 * gib, "/Volumes/Data");
    // Kept in a variable of its own because the cases with an invalid target or volume reuse it.
    const auto thinningToken = fixture.maintenanceToken(thinning);
    thinning.confirmationToken = thinningToken;
    // The copy brings along the token for 5 GiB on /Volumes/Data. Asking for 6 GiB with it must
    // fail, and so must the copy below that switches the volume to "/".
    auto otherTarget = thinning;
    otherTarget.maintenanceTargetBytes = 6 * gib;
    auto otherVolume = thinning;
    otherVolume.maintenanceVolumePath = "/";
    // Names neither a target nor a volume. It is allowed only if the token and the policy's plan
    // are based on the same defaults.
    auto defaultTarget = HelperHome::maintenanceRequest(MaintenanceTaskKey::timeMachineSnapshotThinning);
    defaultTarget.confirmationToken = fixture.maintenanceToken(defaultTarget);
    auto purgeableWithToken = HelperHome::maintenanceRequest(MaintenanceTaskKey::freePurgeableSpace);
    purgeableWithToken.confirmationToken = fixture.maintenanceToken(purgeableWithToken);

    struct MaintenanceCase {
        const char* name;
        PrivilegedHelperRequest request;
        PrivilegedHelperDecision expected;
    };
    // The size cases sit one byte outside the accepted range: 1 GiB - 1 is 1'073'741'823 bytes and
    // 2 TiB + 1 is 2'199'023'255'553, which needs the 64-bit type of gib. Their token doesn't fit
    // those values either, yet the reason is the unavailable task, so the plan is checked before
    // the token. Whether a task needs a token doesn't depend on its running a command, as the
    // purgeable-space case shows.
    const std::vector<MaintenanceCase> cases = {
        {"DNS flush needs no token", HelperHome::maintenanceRequest(MaintenanceTaskKey::flushDNS), allowed},
        {"memory pressure review needs no token", HelperHome::maintenanceRequest(MaintenanceTaskKey::memoryPressureReview),
         allowed},
        {"purgeable space needs a token though it runs nothing",
         HelperHome::maintenanceRequest(MaintenanceTaskKey::freePurgeableSpace), refusedFor(Policy::maintenanceTokenReason)},
        {"permission repair needs a token", HelperHome::maintenanceRequest(MaintenanceTaskKey::permissionRepairWorkflow),
         refusedFor(Policy::maintenanceTokenReason)},
        {"mail needs a token", HelperHome::maintenanceRequest(MaintenanceTaskKey::mailOptimization),
         refusedFor(Policy::maintenanceTokenReason)},
        {"purgeable space with its token", purgeableWithToken, allowed},
        {"thinning with its token", thinning, allowed},
        {"thinning token for another target", otherTarget, refusedFor(Policy::maintenanceTokenReason)},
        {"thinning token for another volume", otherVolume, refusedFor(Policy::maintenanceTokenReason)},
        {"thinning with the planner's default target", defaultTarget, allowed},
        {"thinning target below 1 GiB",
         HelperHome::maintenanceRequest(MaintenanceTaskKey::timeMachineSnapshotThinning, thinningToken, gib - 1),
         refusedFor(Policy::unavailableTaskReason)},
        {"thinning target above 2 TiB",
         HelperHome::maintenanceRequest(MaintenanceTaskKey::timeMachineSnapshotThinning, thinningToken, 2048 * gib + 1),
         refusedFor(Policy::unavailableTaskReason)},
        {"thinning on a relative volume",
         HelperHome::maintenanceRequest(MaintenanceTaskKey::timeMachineSnapshotThinning, thinningToken, 5 * gib,
                                        "Volumes/Data"),
         refusedFor(Policy::unavailableTaskReason)},
        {"Spotlight tool absent", HelperHome::maintenanceRequest(MaintenanceTaskKey::spotlightReindex),
         refusedFor(Policy::unavailableTaskReason)},
    };
    for (const auto& maintenanceCase : cases) {
        EXPECT_EQ(policy.validate(maintenanceCase.request, fixture.now), maintenanceCase.expected) << maintenanceCase.name;
    }
}

// The comparison is exact, byte for byte, with no trimming, case folding, path clean-up or search
// by bare name. "/usr/bin/../bin/tmutil" names the same file as an approved entry and is still
// refused.
TEST(PrivilegedHelperPolicy, AllowListComparesWholePaths) {
    const std::vector<std::pair<std::string, bool>> commands = {
        {"/usr/bin/dscacheutil", true}, {"/usr/sbin/periodic", true}, {"/usr/bin/mdutil", true},
        {"/usr/bin/tmutil", true},      {"tmutil", false},            {"/usr/bin/tmutil ", false},
        {"/usr/bin/../bin/tmutil", false}, {"/usr/local/bin/tmutil", false}, {"/usr/bin/TMUTIL", false},
        {"/bin/sh", false},             {"", false},
    };
    for (const auto& [command, approved] : commands) {
        EXPECT_EQ(Policy::isApprovedMaintenanceCommand(command), approved) << command;
    }
}

TEST(PrivilegedHelperPolicy, WithoutToolsEveryCommandedTaskIsUnavailable) {
    // The default tool test looks at this machine, where the platform's maintenance tools are not
    // installed.
    HelperHome fixture;
    // The empty third argument selects the default tool test in place of the fixture's pretend
    // set.
    const Policy policy(fixture.home, fixture.evaluator(), {});
    // These four tasks have a plan that names a command, which the dereference in the loop relies
    // on; a task that runs nothing must not be added here.
    for (const auto key : {MaintenanceTaskKey::flushDNS, MaintenanceTaskKey::periodicScripts,
                           MaintenanceTaskKey::spotlightReindex, MaintenanceTaskKey::timeMachineSnapshotThinning}) {
        // On a machine that does have the tool, the expected refusal wouldn't apply, so that key
        // is skipped. Two of the tasks would also lack a token, but the missing tool is reported
        // first.
        if (fs::exists(*MaintenanceExecutor::plan(key, std::nullopt, "/").command)) continue;
        EXPECT_EQ(policy.validate(HelperHome::maintenanceRequest(key), fixture.now),
                  refusedFor(Policy::unavailableTaskReason))
            << toString(key);
    }
}

// The system's path limit: a path up to it is judged like any other, one byte more (as written,
// or once "~" is expanded) names nothing and is refused as malformed, whatever it holds.
TEST(PrivilegedHelperPolicy, APathLongerThanTheSystemLimitIsRefusedAsMalformed) {
    HelperHome fixture;
    const Policy policy = fixture.policy();
    const auto allowed = PrivilegedHelperDecision{true, std::string(Policy::fileSystemAllowedReason)};
    // The sizes below are built around this number, so a changed limit should stop the test here.
    // On Linux, PATH_MAX is 4096 and counts the closing NUL, which leaves 4095 bytes of text.
    ASSERT_EQ(Policy::maximumPathBytes, 4095u);
    // Folders that don't exist, as deep as the text allows: "<home>/Caches/f/f/.../ff".
    const auto filledTo = [](std::string path, std::size_t length) {
        while (path.size() + 2 <= length) path += "/f";
        // The loop adds two bytes at a time and can end one short. From 10 bytes towards 15 it
        // reaches 14, and this single "f" makes the last folder "ff". Names stay at one or two
        // bytes, so the length of the whole path is the only limit in play.
        if (path.size() < length) path += "f";
        return path;
    };
    const std::string absoluteAtLimit = filledTo(fixture.home.string() + "/Caches", Policy::maximumPathBytes);
    // "~/..." whose text fits but whose expansion does not.
    const std::string homeRelativeTooLong = filledTo("~/Caches", Policy::maximumPathBytes - 1);
    // Expansion drops the "~" and puts the home path in its place: 4094 - 1 + home length. The
    // case is real only if that exceeds 4095, so the home path must have at least 3 bytes.
    ASSERT_GT(homeRelativeTooLong.size() - 1 + fixture.home.string().size(), Policy::maximumPathBytes);
    std::string megabyte = "~/";
    while (megabyte.size() < 1024 * 1024) megabyte += "a/";
    // Comes to 6001 bytes, 1 for the leading slash and 2 for each of 3000 folders. A path within
    // the limit has room for 2047 such folders at most.
    std::string manyComponents = "/";
    for (int component = 0; component < 3000; ++component) manyComponents += "a/";
    // The first two cases differ by a single byte, 4095 against 4096, and mark the exact boundary.
    // The folders don't exist, so the allowed case also shows that the policy doesn't require the
    // item to be there.
    const struct {
        std::string label;
        std::string path;
        PrivilegedHelperDecision expected;
    } cases[] = {
        {"at the limit", absoluteAtLimit, allowed},
        {"one byte over", absoluteAtLimit + "f", refusedFor(Policy::malformedPathReason)},
        {"over once \"~\" is expanded", homeRelativeTooLong, refusedFor(Policy::malformedPathReason)},
        {"64 KiB", filledTo(fixture.home.string() + "/Caches", 64 * 1024), refusedFor(Policy::malformedPathReason)},
        {"1 MiB of a/ components", megabyte, refusedFor(Policy::malformedPathReason)},
        {"more components than a path can have", manyComponents, refusedFor(Policy::malformedPathReason)},
    };
    for (const auto& c : cases) {
        const auto candidate = HelperHome::finding(c.path);
        const auto request = HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, candidate, fixture.token(candidate));
        // Prints a label and the size, because the path itself can be a megabyte long.
        EXPECT_EQ(policy.validate(request, fixture.now), c.expected) << c.label << " (" << c.path.size() << " bytes)";
    }
}

// A very long request (a few hundred thousand folders that don't exist) is judged at once: no
// path can be that long, so it is refused before anything walks it. The guard only frees the test
// should the judging take minutes again; it asserts no time.
TEST(PrivilegedHelperPolicy, AVeryLongPathIsJudgedWithoutRetryingEveryAncestor) {
    HelperHome fixture;
    std::string path = "~/Caches";
    // Gives 8 + 2 * 300'000 = 600'008 bytes.
    for (int level = 0; level < 300'000; ++level) path += "/f";
    const auto candidate = HelperHome::finding(path);
    const auto request = HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, candidate, fixture.token(candidate));
    // The promise is shared with the thread because a detached judge may finish after this test
    // has returned, and it must still have somewhere to put its result.
    auto decision = std::make_shared<std::promise<PrivilegedHelperDecision>>();
    auto judged = decision->get_future();
    // Everything is captured by value for the same reason: a reference to the fixture or the
    // request would dangle once the test gives up and returns.
    std::thread judge([policy = fixture.policy(), request, now = fixture.now, decision] {
        decision->set_value(policy.validate(request, now));
    });
    // The guard counts the judging thread's own processor time, not the wall clock, so a busy
    // machine can't trip it while the quadratic fault (minutes of work) still does.
    // A thread that has already ended has no clock any more (ESRCH): it needs no guard.
    clockid_t judgeClock{};
    const bool judgeRunning = pthread_getcpuclockid(judge.native_handle(), &judgeClock) == 0;
    // Reads the processor time the judge has used so far, in whole seconds. judgeClock is set only
    // if the lookup above succeeded, so judgeRunning has to be tested before this is called.
    const auto judgeSeconds = [&] {
        timespec used{};
        clock_gettime(judgeClock, &used);
        return used.tv_sec;
    };
    // Wakes every 100 ms to look at the guard and ends as soon as the decision is ready.
    while (judged.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        if (judgeRunning && judgeSeconds() >= 60) {
            // FAIL returns from the test, and destroying a std::thread that is still joinable ends
            // the whole process, so the thread has to be let go first.
            judge.detach();
            FAIL() << "judging a long path took over a minute of processor time";
        }
    }
    // The decision is already set, so this waits just for the thread to wind down. It must come
    // before the thread object is destroyed.
    judge.join();
    EXPECT_EQ(judged.get(), refusedFor(Policy::malformedPathReason));
}

} // namespace
} // namespace corvane
