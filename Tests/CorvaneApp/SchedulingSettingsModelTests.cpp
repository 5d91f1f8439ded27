// The scheduled maintenance block's model over a real schedule runner on a temporary home, its
// tools reported as present and its task runner scripted: the rows of a fresh home, what a picked
// frequency and a switch store, one run per task at a time with its record coming back to the main
// thread, a failed run, the due badge, the store edition's reminders-only block, and a schedule
// change the runner refuses shown in the note row instead of dropped.

#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <condition_variable>
#include <fstream>
#include <mutex>

#include "CorvaneApp/SettingsScreen/SchedulingSettingsModel.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

const Date kSchedulingNow = dateFromUnixSeconds(1'800'000'000); // 2027-01-15T08:00:00Z
const FormattingEnvironment kSchedulingFormatting{"en_US", "UTC"};

class SchedulingTestTasks final : public MaintenanceTaskRunning {
public:
    MaintenanceExecutionResult run(const MaintenanceTaskPlan& plan, const MaintenanceSchedule&) override {
        std::unique_lock lock(mutex);
        ++runs;
        started.notify_all();
        released.wait(lock, [&] { return !holding; });
        if (failure) throw CorvaneError(*failure);
        MaintenanceExecutionResult result;
        result.plan = plan;
        result.status = MaintenanceExecutionStatus::completed;
        result.message = plan.displayName + " completed.";
        return result;
    }
    void release() {
        std::lock_guard lock(mutex);
        holding = false;
        released.notify_all();
    }

    std::mutex mutex;
    std::condition_variable started;
    std::condition_variable released;
    bool holding = false;
    int runs = 0;
    std::optional<std::string> failure;
};

class SchedulingTestClock final : public MaintenanceScheduleClock {
public:
    Date now() const override { return kSchedulingNow; }
};

struct SchedulingSettingsModelTest : ::testing::Test {
    corvane::testing::TempDir home;
    std::shared_ptr<SchedulingTestTasks> tasks = std::make_shared<SchedulingTestTasks>();
    CorvanePaths paths{home.path()};

    std::shared_ptr<MaintenanceScheduleRunner> runner(std::string_view channel = "direct",
                                                      HomeLayoutKind layout = HomeLayoutKind::macOS) {
        return MaintenanceScheduleRunner::make({MaintenanceScheduleStore::forUser(paths),
                                                MaintenanceScheduleRunStore::forUser(paths),
                                                MaintenanceScheduler([](const std::string&) { return true; }, layout),
                                                tasks,
                                                std::make_shared<InMemoryMaintenanceReminderDeliverer>(),
                                                std::make_shared<SchedulingTestClock>(),
                                                CorvaneDistributionPolicy(channel),
                                                900,
                                                {},
                                                {},
                                                MaintenancePowerPolicy{20}});
    }
    static std::string schedulingDate(Date date) { return LocaleFormatters("en_US_POSIX", kSchedulingFormatting).date(date); }
    static const SchedulingRowPresentation& schedulingRow(const SchedulingSettingsModel& model, const std::string& id) {
        for (const auto& row : model.blockPresentation().rows) {
            if (row.id == id) return row;
        }
        static const SchedulingRowPresentation none;
        ADD_FAILURE() << "no row " << id;
        return none;
    }
    static bool waitForRun(SchedulingSettingsModel& model) {
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&model, &SchedulingSettingsModel::runFinished, &loop, &QEventLoop::quit);
        guard.start(30'000);
        loop.exec();
        return guard.isActive();
    }
};

TEST_F(SchedulingSettingsModelTest, AFreshHomeListsTheSchedulableTasksUnscheduled) {
    SchedulingSettingsModel model(runner(), kSchedulingFormatting);
    std::vector<std::string> ids;
    for (const auto& row : model.state().rows) {
        ids.push_back(row.id());
        EXPECT_FALSE(row.schedule);
        EXPECT_EQ(model.nextRunText(row), "Not scheduled");
        EXPECT_EQ(model.lastRunText(row), std::nullopt);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"dns", "ram-pressure", "periodic"}));
    const auto& p = model.blockPresentation();
    EXPECT_EQ(p.dueText, "Nothing due");
    EXPECT_FALSE(p.dueHighlighted);
    EXPECT_EQ(p.dueLabel, "No scheduled tasks due");
    EXPECT_EQ(p.exclusionNote, "Always excluded (admin or confirmation required): Free purgeable space, Reindex "
                               "Spotlight, Repair disk permissions workflow, Optimize Mail, Thin Time Machine snapshots.");
    EXPECT_EQ(SchedulingSettingsPresenter::exclusionNote({}),
              "Admin and confirmation-required tasks are always excluded from scheduling.");
    EXPECT_TRUE(p.showsRunNow);
    EXPECT_EQ(p.calloutSymbol, "clock.arrow.circlepath");
    const auto& dns = schedulingRow(model, "dns");
    EXPECT_EQ(dns.frequency, "weekly");
    EXPECT_EQ(dns.frequencyValue, "Weekly");
    EXPECT_EQ(dns.switchValue, "Off");
    EXPECT_EQ(dns.frequencyLabel, "Schedule frequency for Flush DNS cache");
    EXPECT_EQ(dns.runLabel, "Run Flush DNS cache now");
}

// On a Linux desktop the tasks that cannot run here are named as unavailable, not as needing
// rights or confirmation, and the Mac's own services, which this desktop does not have, are not
// named at all.
TEST_F(SchedulingSettingsModelTest, FreedesktopNamesTheTasksThatCannotRunHereAsUnavailable) {
    SchedulingSettingsModel model(runner("direct", HomeLayoutKind::freedesktop), kSchedulingFormatting);
    std::vector<std::string> ids;
    for (const auto& row : model.state().rows) ids.push_back(row.id());
    EXPECT_EQ(ids, std::vector<std::string>{"dns"});
    EXPECT_TRUE(model.state().excludedTaskNames.empty());
    const auto& note = model.blockPresentation().exclusionNote;
    EXPECT_EQ(note, "Admin and confirmation-required tasks are always excluded from scheduling. Not available on this "
                    "computer: Review memory pressure, Rebuild the search index.");
    EXPECT_EQ(SchedulingSettingsPresenter::exclusionNote({"A"}, {"B", "C"}),
              "Always excluded (admin or confirmation required): A. Not available on this computer: B, C.");
}

TEST_F(SchedulingSettingsModelTest, AFrequencyStoresASwitchedOffScheduleAndTheSwitchKeepsIt) {
    auto shared = runner();
    SchedulingSettingsModel model(shared, kSchedulingFormatting);
    model.setFrequency(QStringLiteral("dns"), QStringLiteral("monthly"));
    EXPECT_EQ(schedulingRow(model, "dns").nextRunText, "Disabled");
    ASSERT_EQ(shared->schedules().size(), 1u);
    EXPECT_FALSE(shared->schedules()[0].enabled);
    model.setEnabled(QStringLiteral("dns"), true);
    EXPECT_EQ(shared->schedules()[0].frequency, MaintenanceScheduleFrequency::monthly) << "switching on keeps it";
    model.setEnabled(QStringLiteral("dns"), false);
    EXPECT_EQ(shared->schedules()[0].frequency, MaintenanceScheduleFrequency::monthly) << "switching off keeps it";

    model.setEnabled(QStringLiteral("periodic"), true);
    const auto& periodic = schedulingRow(model, "periodic");
    EXPECT_EQ(periodic.nextRunText, "Next run " + schedulingDate(kSchedulingNow + std::chrono::hours(24 * 7)));
    EXPECT_EQ(periodic.switchValue, "On");
    EXPECT_EQ(periodic.frequencyValue, "Weekly");

    // Unknown raw values change nothing.
    model.setEnabled(QStringLiteral("nope"), true);
    model.setFrequency(QStringLiteral("dns"), QStringLiteral("hourly"));
    EXPECT_EQ(shared->schedules().size(), 2u);
}

TEST_F(SchedulingSettingsModelTest, RunNowStartsOneRunPerTaskAndPublishesItsRecord) {
    tasks->holding = true;
    SchedulingSettingsModel model(runner(), kSchedulingFormatting);
    model.runNow(QStringLiteral("dns"));
    model.runNow(QStringLiteral("dns"));
    {
        std::unique_lock lock(tasks->mutex);
        tasks->started.wait(lock, [&] { return tasks->runs > 0; });
    }
    EXPECT_EQ(schedulingRow(model, "dns").runTitle, "Running\u2026");
    EXPECT_TRUE(schedulingRow(model, "dns").running);
    EXPECT_EQ(schedulingRow(model, "dns").runLabel, "Running Flush DNS cache now");
    EXPECT_EQ(schedulingRow(model, "periodic").runTitle, "Run now");
    tasks->release();
    ASSERT_TRUE(waitForRun(model));
    EXPECT_EQ(tasks->runs, 1) << "the second press was refused";
    EXPECT_TRUE(model.state().runningTaskKeys.empty());
    ASSERT_TRUE(model.state().runMessage);
    EXPECT_EQ(model.blockPresentation().runMessage, *model.state().runMessage);
    EXPECT_EQ(model.blockPresentation().runMessageLabel, "Last run result: " + *model.state().runMessage);
    EXPECT_EQ(schedulingRow(model, "dns").lastRunText, "Last run: " + schedulingDate(kSchedulingNow));
    EXPECT_FALSE(schedulingRow(model, "dns").lastRunFailed);

    // A failing task leaves a failed record, shown in the danger colour with its message.
    tasks->failure = "The tool stopped.";
    model.runNow(QStringLiteral("periodic"));
    ASSERT_TRUE(waitForRun(model));
    const auto& periodic = schedulingRow(model, "periodic");
    EXPECT_TRUE(periodic.lastRunText.starts_with("Last run failed: ")) << periodic.lastRunText;
    EXPECT_TRUE(periodic.lastRunFailed);
    ASSERT_TRUE(model.state().runMessage);
    EXPECT_NE(model.state().runMessage->find("The tool stopped"), std::string::npos) << *model.state().runMessage;
}

TEST_F(SchedulingSettingsModelTest, DueSchedulesAreCountedAndTheStoreEditionOnlyReminds) {
    auto shared = runner(CorvaneDistributionPolicy::appStoreFreeChannel);
    MaintenanceScheduleStore::forUser(paths).upsert(
        {MaintenanceTaskKey::flushDNS, MaintenanceScheduleFrequency::daily, true, kSchedulingNow - std::chrono::hours(48),
         kSchedulingNow - std::chrono::hours(1)});
    SchedulingSettingsModel model(shared, kSchedulingFormatting);
    const auto& p = model.blockPresentation();
    EXPECT_EQ(p.dueText, "1 due now");
    EXPECT_TRUE(p.dueHighlighted);
    EXPECT_EQ(p.dueLabel, "1 scheduled tasks due now");
    EXPECT_FALSE(p.showsRunNow);
    EXPECT_EQ(p.calloutSymbol, "bell");
    EXPECT_EQ(p.editionNote, "The App Store edition cannot run maintenance automatically. Corvane posts a \u201cremind "
                             "me\u201d notification when a task is due instead.");
    model.runNow(QStringLiteral("dns"));
    EXPECT_TRUE(model.state().runningTaskKeys.empty());
    EXPECT_EQ(tasks->runs, 0);
    model.setEnabled(QStringLiteral("periodic"), true);
    EXPECT_EQ(shared->schedules().size(), 2u) << "schedules are still stored (for reminders)";
}

TEST_F(SchedulingSettingsModelTest, ARefusedScheduleChangeIsShownInTheNoteRow) {
    // A plain file where the schedule file's folder should be: the store cannot write.
    const auto folder = paths.defaultMaintenanceScheduleURL().parent_path();
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder) << "not a folder";
    SchedulingSettingsModel model(runner(), kSchedulingFormatting);
    model.setEnabled(QStringLiteral("dns"), true);
    ASSERT_TRUE(model.state().runMessage);
    EXPECT_TRUE(model.state().runMessage->starts_with("Maintenance schedule save failed: ")) << *model.state().runMessage;
    EXPECT_EQ(schedulingRow(model, "dns").nextRunText, "Not scheduled") << "the row shows what the store holds";
}

} // namespace
} // namespace corvane::app
