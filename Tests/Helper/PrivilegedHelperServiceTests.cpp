#include "CorvaneCore/Helper/PrivilegedHelperService.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "Helper/HelperTestFixture.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::HelperHome;
using Operation = PrivilegedHelperOperation;
using Status = PrivilegedHelperResponseStatus;
using Service = PrivilegedHelperService;

// The executor checks tokens against the clock, so the service's tests issue them now (in whole
// seconds, as tokens keep them).
Date serviceClockNow() { return dateFromUnixSeconds(unixSeconds(std::chrono::system_clock::now())); }

struct ServiceHome : HelperHome {
    ServiceHome() { now = serviceClockNow(); }

    std::shared_ptr<ScriptedProcessRunner> runner = std::make_shared<ScriptedProcessRunner>();
    CorvanePaths paths{home};

    Service service() const {
        return Service(home, evaluator(), toolExists(), paths.quarantineDirectory(),
                       ActionAuditStore(paths.defaultActionAuditURL()),
                       QuarantineStore(paths.defaultQuarantineCatalogURL(), home), runner);
    }

    fs::path trashFiles() const { return home / ".local/share/Trash/files"; }

    static PrivilegedHelperExecutionRequest envelope(PrivilegedHelperRequest request, bool dryRun,
                                                     bool allowPermanentDelete = false) {
        PrivilegedHelperExecutionRequest envelope;
        envelope.request = std::move(request);
        envelope.dryRun = dryRun;
        envelope.allowPermanentDelete = allowPermanentDelete;
        return envelope;
    }
};

TEST(PrivilegedHelperService, DryRunIsTheDefaultAndLeavesTheTokenForTheRealRequest) {
    ServiceHome fixture;
    const fs::path file = fixture.file("Caches/item.bin");
    const auto item = HelperHome::finding("~/Caches/item.bin");
    const auto request = HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, item, fixture.token(item));
    const Service service = fixture.service();

    // The envelope as a client that leaves the flags out would send it.
    const auto dryEnvelope = Json::parse(R"({"request":)" + Json(request).dump() + "}")
                                 .get<PrivilegedHelperExecutionRequest>();
    const auto dry = service.handle(dryEnvelope, fixture.now);
    EXPECT_EQ(dry.status, Status::dryRun);
    EXPECT_EQ(dry.message, "Dry run accepted for moveFileSystemItemToTrash.");
    EXPECT_EQ(dry.decision, (PrivilegedHelperDecision{true, std::string(PrivilegedHelperPolicy::fileSystemAllowedReason)}));
    EXPECT_EQ(dry.requestID, dryEnvelope.id);
    EXPECT_EQ(dry.generatedAt, fixture.now);
    EXPECT_FALSE(dry.actionResult);
    EXPECT_FALSE(dry.maintenanceResult);
    EXPECT_TRUE(fs::exists(file));

    const auto real = service.handle(ServiceHome::envelope(request, false), fixture.now);
    EXPECT_EQ(real.status, Status::completed);
    EXPECT_EQ(real.decision, (PrivilegedHelperDecision{true, "Executed validated helper file-system request."}));
    ASSERT_TRUE(real.actionResult);
    EXPECT_EQ(real.actionResult->status, ActionExecutionStatus::completed);
    EXPECT_EQ(real.actionResult->candidateID, item.id);
    EXPECT_EQ(real.message, real.actionResult->message);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(fixture.trashFiles() / "item.bin"));

    // The confirmation was used up: the same request is now refused before anything happens.
    const auto again = service.handle(ServiceHome::envelope(request, false), fixture.now);
    EXPECT_EQ(again.status, Status::rejected);
    EXPECT_EQ(again.message, PrivilegedHelperPolicy::fileTokenReason);
}

TEST(PrivilegedHelperService, PermanentDeletionOnlyWithItsFlagAndOnlyForRemovals) {
    ServiceHome fixture;
    const Service service = fixture.service();
    fixture.file("Caches/remove.bin");
    fixture.file("Caches/trash.bin");
    const auto removal = HelperHome::finding("~/Caches/remove.bin", RemovalBehavior::removePermanently);
    const auto trash = HelperHome::finding("~/Caches/trash.bin");
    const auto removeRequest = HelperHome::fileRequest(Operation::removeFileSystemItem, removal, fixture.token(removal));

    const auto dry = service.handle(ServiceHome::envelope(removeRequest, true), fixture.now);
    EXPECT_EQ(dry.status, Status::dryRun);
    EXPECT_EQ(dry.message, "Dry run accepted for removeFileSystemItem.");

    const auto refused = service.handle(ServiceHome::envelope(removeRequest, false), fixture.now);
    EXPECT_EQ(refused.status, Status::rejected);
    EXPECT_EQ(refused.decision, (PrivilegedHelperDecision{false, "Permanent deletion requires allowPermanentDelete=true."}));
    EXPECT_EQ(refused.message, "Permanent deletion requires allowPermanentDelete=true.");
    EXPECT_FALSE(refused.actionResult);
    EXPECT_TRUE(fs::exists(fixture.home / "Caches/remove.bin"));

    const auto removed = service.handle(ServiceHome::envelope(removeRequest, false, true), fixture.now);
    EXPECT_EQ(removed.status, Status::completed);
    EXPECT_FALSE(fs::exists(fixture.home / "Caches/remove.bin"));
    EXPECT_FALSE(fs::exists(fixture.trashFiles() / "remove.bin"));

    // The permission changes nothing for a Trash request: the item goes to the Trash.
    const auto trashed = service.handle(
        ServiceHome::envelope(HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, trash, fixture.token(trash)),
                              false, true),
        fixture.now);
    EXPECT_EQ(trashed.status, Status::completed);
    EXPECT_TRUE(fs::exists(fixture.trashFiles() / "trash.bin"));
}

TEST(PrivilegedHelperService, QuarantineGoesIntoTheQuarantineFolderWithItsRecord) {
    ServiceHome fixture;
    fixture.file("Downloads/threat.bin");
    const auto threat = HelperHome::finding("~/Downloads/threat.bin", RemovalBehavior::quarantine);
    const auto response = fixture.service().handle(
        ServiceHome::envelope(HelperHome::fileRequest(Operation::quarantineThreat, threat, fixture.token(threat)), false,
                              true),
        fixture.now);
    EXPECT_EQ(response.status, Status::completed) << response.message;
    EXPECT_FALSE(fs::exists(fixture.home / "Downloads/threat.bin"));
    EXPECT_FALSE(fs::exists(fixture.trashFiles() / "threat.bin"));
    EXPECT_TRUE(fs::exists(fixture.paths.defaultQuarantineCatalogURL()));
    EXPECT_TRUE(fs::exists(fixture.paths.defaultActionAuditURL()));
}

TEST(PrivilegedHelperService, RefusalsChangeNothingEvenAsDryRuns) {
    ServiceHome fixture;
    const fs::path file = fixture.file("Caches/item.bin");
    const auto item = HelperHome::finding("~/Caches/item.bin");
    const Service service = fixture.service();
    for (const bool dryRun : {true, false}) {
        const auto response = service.handle(
            ServiceHome::envelope(HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, item, std::nullopt),
                                  dryRun, true),
            fixture.now);
        EXPECT_EQ(response.status, Status::rejected);
        EXPECT_EQ(response.decision, (PrivilegedHelperDecision{false, std::string(PrivilegedHelperPolicy::fileTokenReason)}));
        EXPECT_EQ(response.message, PrivilegedHelperPolicy::fileTokenReason);
        EXPECT_FALSE(response.actionResult);
    }
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(fixture.paths.defaultActionAuditURL()));
}

// A path no system call accepts can't be "already cleaned": the service refuses it as it
// refuses a relative one, before the executor runs, and writes no audit record.
TEST(PrivilegedHelperService, APathLongerThanTheSystemLimitIsRejectedNotAlreadyCleaned) {
    ServiceHome fixture;
    const Service service = fixture.service();
    const auto answer = [&](const std::string& path) {
        const auto item = HelperHome::finding(path);
        return service.handle(
            ServiceHome::envelope(HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, item, fixture.token(item)),
                                  false),
            fixture.now);
    };
    const auto relative = answer("Caches/item.bin");
    EXPECT_EQ(relative.status, Status::rejected);
    EXPECT_FALSE(relative.decision.allowed);

    const auto ofComponents = [](const std::string& start, std::size_t bytes) {
        std::string path = start;
        while (path.size() < bytes) path += "a/";
        return path;
    };
    for (const std::size_t bytes : {std::size_t{64 * 1024}, std::size_t{1024 * 1024}}) {
        for (const std::string& start : {std::string("~/"), fixture.home.string() + "/"}) {
            const auto response = answer(ofComponents(start, bytes));
            EXPECT_EQ(response.status, Status::rejected) << start << " " << bytes << ": " << response.message;
            EXPECT_EQ(response.decision,
                      (PrivilegedHelperDecision{false, std::string(PrivilegedHelperPolicy::malformedPathReason)}));
            EXPECT_EQ(response.message, PrivilegedHelperPolicy::malformedPathReason);
            EXPECT_FALSE(response.actionResult);
        }
    }
    EXPECT_FALSE(fs::exists(fixture.paths.defaultActionAuditURL()));
}

TEST(PrivilegedHelperService, ExecutorJudgesTheTokenAgainstTheClock) {
    ServiceHome fixture;
    const fs::path file = fixture.file("Caches/item.bin");
    const auto item = HelperHome::finding("~/Caches/item.bin");
    // Valid at the instant the caller names, long expired by the clock.
    fixture.now = serviceClockNow() - std::chrono::hours(1);
    const auto request = HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, item, fixture.token(item, 60));
    const auto response = fixture.service().handle(ServiceHome::envelope(request, false), fixture.now);
    EXPECT_EQ(response.status, Status::skipped);
    EXPECT_EQ(response.decision, (PrivilegedHelperDecision{true, "Executed validated helper file-system request."}));
    EXPECT_EQ(response.message, "Skipped because a fresh confirmation token is required for moveToTrash.");
    ASSERT_TRUE(response.actionResult);
    EXPECT_EQ(response.actionResult->status, ActionExecutionStatus::skipped);
    EXPECT_TRUE(fs::exists(file));
}

TEST(PrivilegedHelperService, ExecutorRefusesAFolderLinkThePolicyLetThrough) {
    ServiceHome fixture;
    const fs::path outside = fixture.temp.write("outside/kept.bin", "data");
    fs::create_symlink(fixture.temp.path() / "outside", fixture.home / "link-to-outside");
    const auto item = HelperHome::finding("~/link-to-outside/kept.bin");
    const auto response = fixture.service().handle(
        ServiceHome::envelope(HelperHome::fileRequest(Operation::moveFileSystemItemToTrash, item, fixture.token(item)),
                              false),
        fixture.now);
    EXPECT_EQ(response.status, Status::skipped);
    EXPECT_EQ(response.message, ActionTargetPath::symbolicLinkRefusal);
    EXPECT_TRUE(fs::exists(outside));
}

TEST(PrivilegedHelperService, MaintenanceRunsThePlansCommandAndReportsItsStatus) {
    struct ScriptedRun {
        std::int32_t status;
        Status responseStatus;
        MaintenanceExecutionStatus resultStatus;
        const char* message;
    };
    const std::vector<ScriptedRun> runs = {
        {0, Status::completed, MaintenanceExecutionStatus::completed, "Flush DNS cache completed."},
        {1, Status::failed, MaintenanceExecutionStatus::failed, "Flush DNS cache failed with exit code 1."},
        {ProcessRunner::timeoutTerminationStatus, Status::failed, MaintenanceExecutionStatus::failed,
         "Flush DNS cache failed with exit code -2."},
        {ProcessRunner::launchFailureTerminationStatus, Status::failed, MaintenanceExecutionStatus::failed,
         "Flush DNS cache failed with exit code -1."},
    };
    for (const auto& run : runs) {
        ServiceHome fixture;
        fixture.installedTools->insert("/usr/bin/dscacheutil");
        fixture.runner->script("/usr/bin/dscacheutil", {"-flushcache"}, {run.status, "out text", "err text"});
        const auto envelope = ServiceHome::envelope(HelperHome::maintenanceRequest(MaintenanceTaskKey::flushDNS), false);
        const auto response = fixture.service().handle(envelope, fixture.now);

        EXPECT_EQ(response.status, run.responseStatus) << run.message;
        EXPECT_EQ(response.message, run.message);
        EXPECT_EQ(response.decision, (PrivilegedHelperDecision{true, "Executed validated helper maintenance request."}));
        EXPECT_FALSE(response.actionResult);
        ASSERT_TRUE(response.maintenanceResult);
        EXPECT_EQ(response.maintenanceResult->status, run.resultStatus);
        EXPECT_EQ(response.maintenanceResult->exitCode, run.status);
        EXPECT_EQ(response.maintenanceResult->standardOutput, "out text");
        EXPECT_EQ(response.maintenanceResult->standardError, "err text");
        EXPECT_EQ(response.maintenanceResult->message, run.message);
        EXPECT_EQ(response.maintenanceResult->plan.key, MaintenanceTaskKey::flushDNS);
        EXPECT_EQ(fixture.runner->invocations(),
                  (std::vector<ProcessInvocation>{{"/usr/bin/dscacheutil", {"-flushcache"}, 600.0}}));
    }
}

TEST(PrivilegedHelperService, GuidedTasksCompleteWithoutStartingAnything) {
    ServiceHome fixture;
    const auto response = fixture.service().handle(
        ServiceHome::envelope(HelperHome::maintenanceRequest(MaintenanceTaskKey::memoryPressureReview), false),
        fixture.now);
    EXPECT_EQ(response.status, Status::completed);
    EXPECT_EQ(response.message, "Review memory pressure completed using the internal guided workflow.");
    ASSERT_TRUE(response.maintenanceResult);
    EXPECT_EQ(response.maintenanceResult->exitCode, std::nullopt);
    EXPECT_EQ(response.maintenanceResult->standardOutput, "");
    EXPECT_EQ(response.maintenanceResult->standardError, "");
    EXPECT_TRUE(fixture.runner->invocations().empty());
}

TEST(PrivilegedHelperService, AConfirmedTaskRunsOncePerConfirmation) {
    ServiceHome fixture;
    fixture.installedTools->insert("/usr/bin/mdutil");
    fixture.runner->script("/usr/bin/mdutil", {"-E", "/"}, {0, "", ""});
    auto request = HelperHome::maintenanceRequest(MaintenanceTaskKey::spotlightReindex);
    request.confirmationToken = fixture.maintenanceToken(request);
    const Service service = fixture.service();

    EXPECT_EQ(service.handle(ServiceHome::envelope(request, true), fixture.now).status, Status::dryRun);
    const auto first = service.handle(ServiceHome::envelope(request, false), fixture.now);
    EXPECT_EQ(first.status, Status::completed);
    EXPECT_EQ(first.message, "Reindex Spotlight completed.");
    const auto second = service.handle(ServiceHome::envelope(request, false), fixture.now);
    EXPECT_EQ(second.status, Status::rejected);
    EXPECT_EQ(second.message, PrivilegedHelperPolicy::maintenanceTokenReason);
    EXPECT_EQ(fixture.runner->invocations().size(), 1u);
}

TEST(PrivilegedHelperService, MaintenanceRefusalsComeFromThePolicy) {
    ServiceHome fixture;
    const Service service = fixture.service();
    const auto noKey = service.handle(ServiceHome::envelope(HelperHome::maintenanceRequest(std::nullopt), false), fixture.now);
    EXPECT_EQ(noKey.status, Status::rejected);
    EXPECT_EQ(noKey.message, PrivilegedHelperPolicy::missingTaskKeyReason);
    // No tool is installed in this home.
    const auto absent = service.handle(
        ServiceHome::envelope(HelperHome::maintenanceRequest(MaintenanceTaskKey::periodicScripts), false), fixture.now);
    EXPECT_EQ(absent.status, Status::rejected);
    EXPECT_EQ(absent.message, "Maintenance task is unavailable on this Mac.");
    EXPECT_FALSE(absent.maintenanceResult);
    EXPECT_TRUE(fixture.runner->invocations().empty());
}

} // namespace
} // namespace corvane
