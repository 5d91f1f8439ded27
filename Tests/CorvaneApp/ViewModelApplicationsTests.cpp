#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include "CorvaneApp/ModuleScreen/AppInventoryModel.hpp"

#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

// A scripted inventory; the details of one chosen application wait at a gate.
class ScriptedApplications final : public InstalledApplicationsReading {
public:
    std::vector<AppRecord> inventory(const ScanContext&, const std::string& localeIdentifier) const override {
        std::lock_guard lock(mutex);
        ++inventoryReads;
        inventoryLocale = localeIdentifier;
        return records;
    }
    AppRecord enriched(const AppRecord& record, const ScanContext&) const override {
        std::int64_t offset = 0;
        {
            std::unique_lock lock(mutex);
            offset = sizeOffset;  // as it was when the reading began
            if (record.path == gatedPath && !released) {
                held = true;
                condition.notify_all();
                condition.wait(lock, [&] { return released; });
            }
            ++detailReads;
        }
        AppRecord detailed = record;
        detailed.sizeBytes = 1000 * static_cast<std::int64_t>(record.name.size()) + offset;
        return detailed;
    }
    AppUninstallPlan uninstallPlan(const AppRecord& record, const ScanContext&) const override {
        std::lock_guard lock(mutex);
        AppUninstallPlan plan = plannedUninstall;
        plan.app = record;
        return plan;
    }
    void waitUntilHeld() const {
        std::unique_lock lock(mutex);
        condition.wait(lock, [&] { return held; });
    }
    void release() const {
        std::lock_guard lock(mutex);
        released = true;
        condition.notify_all();
    }

    mutable std::mutex mutex;
    mutable std::condition_variable condition;
    std::vector<AppRecord> records;
    std::string gatedPath;
    mutable bool held = false;
    mutable bool released = false;
    mutable int inventoryReads = 0;
    mutable std::string inventoryLocale;
    mutable int detailReads = 0;
    std::int64_t sizeOffset = 0;
    AppUninstallPlan plannedUninstall;
};

AppRecord applicationsRecord(const std::string& name, const std::string& path, const std::string& source = "Direct",
                             std::optional<std::string> identifier = std::nullopt) {
    AppRecord record;
    record.name = name;
    record.path = path;
    record.installSource = source;
    record.bundleIdentifier = std::move(identifier);
    return record;
}

struct ApplicationsRoadTest : vmtest::OperationsFixture {
    std::shared_ptr<ScriptedApplications> applications = std::make_shared<ScriptedApplications>();

    std::unique_ptr<CorvaneViewModel> makeApplicationsModel() {
        services.installedApplications = applications;
        ViewModelContext context;
        context.applicationBundle = "/Applications/Corvane.app/";
        context.applicationBundleIdentifier = "com.corvane.app";
        return makeModel(std::move(context));
    }
    static bool waitForApps(CorvaneViewModel& model, const std::function<bool()>& done) {
        return waitFor(model, &CorvaneViewModel::appsChanged, done);
    }
};

TEST_F(ApplicationsRoadTest, TheListComesFirstThenEveryDetailAndOnlyRemovableApplicationsAreOffered) {
    applications->records = {
        applicationsRecord("Atlas", "/Applications/Atlas.app"),
        applicationsRecord("Corvane", "/Applications/Corvane.app"),
        applicationsRecord("Safari", "/Applications/Safari.app", "System"),
        applicationsRecord("Chess", "/System/Applications/Chess.app"),
        applicationsRecord("Installer", "/Volumes/Disk/Installer.app", "Mounted Volume"),
        applicationsRecord("Corvane copy", "/Users/me/Corvane copy.app", "Direct", "com.corvane.app"),
        applicationsRecord("Brio", "/Applications/Brio.app", "Homebrew Cask", "com.brio"),
        applicationsRecord("Cobalt", "/Users/me/Applications/Cobalt.app"),
    };
    applications->gatedPath = "/Applications/Brio.app";
    auto model = makeApplicationsModel();
    auto settings = model->settings();
    settings.preferredLocaleIdentifier = "de-DE";  // names are read in the chosen language
    model->setSettings(settings);
    model->loadInstalledApps();
    EXPECT_TRUE(model->isScanningAppInventory());
    EXPECT_EQ(model->appInventoryMessage(), "Reading installed applications\u2026");
    model->loadInstalledApps();  // ignored while reading

    ASSERT_TRUE(waitForApps(*model, [&] { return !model->isScanningAppInventory(); }));
    std::vector<std::string> names;
    for (const auto& app : model->installedApps()) names.push_back(app.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Atlas", "Brio", "Cobalt"}));
    EXPECT_EQ(model->appInventoryMessage(), "3 applications available for review. Measuring sizes in the background\u2026");
    EXPECT_TRUE(model->appEnrichmentInProgress());
    EXPECT_EQ(applications->inventoryReads, 1);
    EXPECT_EQ(applications->inventoryLocale, "de_DE");

    applications->waitUntilHeld();
    applications->release();
    ASSERT_TRUE(waitForApps(*model, [&] { return !model->appEnrichmentInProgress(); }));
    EXPECT_EQ(model->appInventoryMessage(), "3 applications available for review.");
    EXPECT_EQ(model->enrichedAppPaths().size(), 3u);
    for (const auto& app : model->installedApps()) EXPECT_EQ(app.sizeBytes, 1000 * static_cast<std::int64_t>(app.name.size()));

    // Asking again for an application already measured reads nothing.
    const int reads = applications->detailReads;
    model->enrichAppNow("/Applications/Atlas.app");
    model->enrichAppNow("/Applications/Unknown.app");
    QCoreApplication::processEvents();
    EXPECT_EQ(applications->detailReads, reads);
}

TEST_F(ApplicationsRoadTest, DetailsOfAnOlderLoadChangeNothingAndAnEmptyInventorySaysSo) {
    applications->records = {applicationsRecord("Atlas", "/Applications/Atlas.app"),
                             applicationsRecord("Brio", "/Applications/Brio.app")};
    applications->gatedPath = "/Applications/Brio.app";
    auto model = makeApplicationsModel();
    model->loadInstalledApps();
    ASSERT_TRUE(waitForApps(*model, [&] { return !model->isScanningAppInventory(); }));
    applications->waitUntilHeld();
    const auto firstGeneration = model->appEnrichmentGeneration();

    // A reload while Brio's details of the first load are still being read.
    {
        std::lock_guard lock(applications->mutex);
        applications->records = {applicationsRecord("Brio", "/Applications/Brio.app")};
        applications->sizeOffset = 7;
    }
    model->loadInstalledApps();
    EXPECT_GT(model->appEnrichmentGeneration(), firstGeneration);
    ASSERT_TRUE(waitForApps(*model, [&] { return !model->isScanningAppInventory(); }));
    EXPECT_EQ(model->appInventoryMessage(), "1 applications available for review. Measuring sizes in the background\u2026");
    applications->release();
    ASSERT_TRUE(waitForApps(*model, [&] { return !model->appEnrichmentInProgress(); }));
    ASSERT_EQ(model->installedApps().size(), 1u);
    // Only the current load's reading (with the new offset) was applied.
    EXPECT_EQ(model->installedApps()[0].sizeBytes, 4007);
    EXPECT_EQ(model->appInventoryMessage(), "1 applications available for review.");

    applications->records.clear();
    model->loadInstalledApps();
    ASSERT_TRUE(waitForApps(*model, [&] { return !model->isScanningAppInventory(); }));
    EXPECT_EQ(model->appInventoryMessage(), "No removable applications were found in the standard application folders.");
    EXPECT_FALSE(model->appEnrichmentInProgress());
    EXPECT_TRUE(model->installedApps().empty());
}

// A bundle and one support file in the temporary home, as a plan lists them.
ScanCandidate applicationsPlanItem(corvane::testing::TempDir& home, const std::string& relative, CandidateKind kind,
                                   SafetyClassification safety = SafetyClassification::reviewRecommended) {
    home.write(relative + (kind == CandidateKind::appBundle ? "/Contents/Info.plist" : ""), "x");
    ScanCandidate candidate;
    candidate.module = CorvaneModule::apps;
    candidate.kind = kind;
    candidate.displayName = std::filesystem::path(relative).filename().string();
    candidate.path = "~/" + relative;
    candidate.sizeBytes = 2048;
    candidate.safety = safety;
    candidate.behavior = RemovalBehavior::moveToTrash;
    return candidate;
}

TEST_F(ApplicationsRoadTest, AReviewedUninstallMovesTheBundleAndItsFilesAndRefusesARunningOrProtectedApp) {
    const auto atlas = applicationsRecord("Atlas", (home / "Applications/Atlas.app").string());
    applications->records = {atlas, applicationsRecord("Brio", "/Applications/Brio.app")};
    auto bundle = applicationsPlanItem(home, "Applications/Atlas.app", CandidateKind::appBundle);
    auto support = applicationsPlanItem(home, "Library/Application Support/Atlas", CandidateKind::appLeftover);
    auto shared = applicationsPlanItem(home, "Library/Group Containers/group.atlas", CandidateKind::appLeftover,
                                       SafetyClassification::blocked);
    applications->plannedUninstall.candidates = {bundle, support, shared};
    auto model = makeApplicationsModel();
    model->loadInstalledApps();
    ASSERT_TRUE(waitForApps(*model, [&] { return !model->isScanningAppInventory(); }));

    // A running application closes the review with the quit sentence and changes nothing.
    applications->plannedUninstall.requiresQuit = true;
    model->requestAppUninstall(atlas);
    EXPECT_EQ(model->appUninstallMessage(), "Reviewing Atlas and its support files…");
    model->requestAppUninstall(atlas);  // ignored while preparing
    ASSERT_TRUE(waitForApps(*model, [&] { return model->pendingAppUninstall().has_value(); }));
    EXPECT_EQ(model->appUninstallMessage(), "");
    const auto running = *model->pendingAppUninstall();
    EXPECT_EQ(running.relatedCandidates().size(), 1u);
    EXPECT_EQ(running.totalBytes(), 4096);
    EXPECT_EQ(running.notRemovedCount(), 1u);
    model->confirmAppUninstall(running);
    EXPECT_EQ(model->appUninstallMessage(), "Quit Atlas before uninstalling it, then try again.");
    EXPECT_FALSE(model->pendingAppUninstall());
    EXPECT_TRUE(std::filesystem::exists(home / "Applications/Atlas.app"));

    // A plan whose bundle is protected.
    PendingAppUninstallAction protectedBundle = running;
    protectedBundle.plan.requiresQuit = false;
    protectedBundle.plan.candidates[0].safety = SafetyClassification::blocked;
    model->confirmAppUninstall(protectedBundle);
    EXPECT_EQ(model->appUninstallMessage(), "Corvane cannot remove Atlas because the app bundle is protected.");
    EXPECT_TRUE(std::filesystem::exists(home / "Applications/Atlas.app"));

    PendingAppUninstallAction reviewed = running;
    reviewed.plan.requiresQuit = false;
    model->confirmAppUninstall(reviewed);
    EXPECT_EQ(model->appUninstallMessage(), "Uninstalling Atlas…");
    ASSERT_TRUE(waitForActions(*model));
    EXPECT_FALSE(std::filesystem::exists(home / "Applications/Atlas.app"));
    EXPECT_FALSE(std::filesystem::exists(home / "Library/Application Support/Atlas"));
    EXPECT_TRUE(std::filesystem::exists(home / "Library/Group Containers/group.atlas"));
    EXPECT_EQ(model->appUninstallMessage(), model->actionExecutionMessage());
    EXPECT_EQ(model->actionExecutionResults().size(), 3u);
    ASSERT_EQ(model->installedApps().size(), 1u);
    EXPECT_EQ(model->installedApps()[0].name, "Brio");
    EXPECT_EQ(actionEventCount(*model), 3u);
    // The applications section ends the uninstall with the sentence of what moved.
    AppInventoryModel section(*model);
    EXPECT_EQ(section.presentation().uninstallStatusText, "Moved Atlas and 1 related item to the Trash.");
    EXPECT_EQ(section.presentationValue().value(QStringLiteral("uninstallStatusText")).toString().toStdString(),
              "Moved Atlas and 1 related item to the Trash.");
}

} // namespace
} // namespace corvane::app
