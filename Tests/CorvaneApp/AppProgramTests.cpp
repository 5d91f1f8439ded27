// The built program, started the way a user or the desktop starts it, on temporary folders.

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Model/LinkChannel.hpp"
#include "Support/SignalReadiness.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

#ifdef CORVANE_APP_EXECUTABLE

struct AppProgramTest : ::testing::Test {
    corvane::testing::TempDir home;
    corvane::testing::TempDir runtime;
    corvane::testing::TempDir snapshots;

    QProcessEnvironment programEnvironment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString((home.path() / ".cache").string()));
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("ASAN_OPTIONS", "detect_leaks=0");
        environment.remove("CORVANE_SNAPSHOT_DIR");
        return environment;
    }

    // Runs the program to its end (a generous guard, no timing) and gives its exit code.
    static int runToEnd(QProcess& process) {
        if (!process.waitForFinished(120'000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

TEST_F(AppProgramTest, ALaterLaunchWithALinkMakesTheRunningAppSelectItsModule) {
    std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", runtime.path().string()}};
    LinkChannel channel;  // this process plays the running app
    ASSERT_TRUE(channel.listen(LinkChannel::socketPath(environment)));
    ViewModelContext context;
    context.paths = CorvanePaths(home.path());
    context.engine = std::make_shared<VellScanEngine>();
    CorvaneViewModel model(std::move(context));
    model.runStartupTask();
    QObject::connect(&channel, &LinkChannel::lineReceived, &model, &CorvaneViewModel::openLink);
    QSignalSpy lines(&channel, &LinkChannel::lineReceived);

    QProcess later;
    later.setProcessEnvironment(programEnvironment());
    later.start(CORVANE_APP_EXECUTABLE, {"corvane://module/clean"});
    EXPECT_EQ(runToEnd(later), 0) << later.readAllStandardError().toStdString();
    if (lines.count() == 0) lines.wait(10'000);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(model.selectedModule(), CorvaneModule::clean);
}

TEST_F(AppProgramTest, ALaterLaunchWithALinkTheRunningAppCannotTakeEndsWithoutStartingASecondApp) {
    std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", runtime.path().string()}};
    LinkChannel channel;  // this process plays the running app
    ASSERT_TRUE(channel.listen(LinkChannel::socketPath(environment)));
    QSignalSpy lines(&channel, &LinkChannel::lineReceived);

    QProcess later;
    later.setProcessEnvironment(programEnvironment());
    later.start(CORVANE_APP_EXECUTABLE, {"corvane://module/settings/" + QString(5'000, QLatin1Char('a'))});
    EXPECT_EQ(runToEnd(later), 2);
    const QString errors = QString::fromUtf8(later.readAllStandardError());
    EXPECT_TRUE(errors.startsWith("Corvane is already running and cannot take this link: it is 5026 bytes long"))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains("Links from later launches are not received")) << errors.toStdString();
    // No start-up of its own: nothing written into the home.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
    lines.wait(200);
    EXPECT_EQ(lines.count(), 0);
}

// A link the app does not know is refused with a sentence and status 2, whether an instance runs
// (it is never handed over) or not (no app starts).
TEST_F(AppProgramTest, ALinkTheAppDoesNotKnowIsRefusedRunningOrNot) {
    const std::map<std::string, std::string> environment{{"XDG_RUNTIME_DIR", runtime.path().string()}};
    const char* links[] = {"corvane://module/nonexistent", "corvane://module/backend", "file:///etc/passwd",
                           "corvane://elsewhere/clean", "not a link"};
    for (const bool running : {true, false}) {
        std::optional<LinkChannel> channel;  // this process plays the running app
        std::optional<QSignalSpy> lines;
        if (running) {
            ASSERT_TRUE(channel.emplace().listen(LinkChannel::socketPath(environment)));
            lines.emplace(&*channel, &LinkChannel::lineReceived);
        }
        for (const char* link : links) {
            SCOPED_TRACE(std::string(link) + (running ? " (running)" : " (not running)"));
            QProcess later;
            later.setProcessEnvironment(programEnvironment());
            later.start(CORVANE_APP_EXECUTABLE, {QString::fromUtf8(link)});
            EXPECT_EQ(runToEnd(later), 2);
            const QString errors = QString::fromUtf8(later.readAllStandardError());
            EXPECT_EQ(errors.toStdString(),
                      "Corvane cannot take this link: " + std::string(link) + " is not a link to one of its modules.\n");
            EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "nothing started";
        }
        if (lines) {
            lines->wait(200);
            EXPECT_EQ(lines->count(), 0) << "no link was handed over";
        }
    }
}

// Logout (SIGTERM), Ctrl+C (SIGINT) and a closed terminal (SIGHUP) end the app as closing its
// window does: a normal exit, with its link socket and its temporary folder gone.
TEST_F(AppProgramTest, TerminationSignalsQuitTheAppWithItsCleanUp) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        corvane::testing::TempDir temporary;
        QProcessEnvironment environment = programEnvironment();
        environment.insert("TMPDIR", QString::fromStdString(temporary.path().string()));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(CORVANE_APP_EXECUTABLE, {});
        ASSERT_TRUE(program.waitForStarted());
        const auto socket = LinkChannel::socketPath({{"XDG_RUNTIME_DIR", runtime.path().string()}});
        // Up and listening (a generous guard, no timing).
        for (int tries = 0; tries < 6'000 && !std::filesystem::exists(socket); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(std::filesystem::exists(socket));
        ASSERT_TRUE(corvane::testing::waitUntilCatchesSignal(static_cast<pid_t>(program.processId()), signal));
        const auto leftovers = [&] {
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
                names.push_back(entry.path().filename().string());
            }
            return names;
        };
        ASSERT_EQ(leftovers().size(), 1u) << "the archive scan folder while the app runs";
        EXPECT_TRUE(leftovers().front().starts_with("CorvaneArchiveScans-"));

        ::kill(static_cast<pid_t>(program.processId()), signal);
        EXPECT_EQ(runToEnd(program), 0) << program.readAllStandardError().toStdString();
        EXPECT_FALSE(std::filesystem::exists(socket));
        EXPECT_TRUE(leftovers().empty());
    }
}

// A settings file cut mid-write survives a run of the app that shows the settings page (whose save
// row reports it: the settings window's screen test).
TEST_F(AppProgramTest, ACorruptSettingsFileIsKeptAndTheSaveRowReportsIt) {
    const auto settingsFile = home.path() / ".local/share/Corvane/settings.json";
    std::filesystem::create_directories(settingsFile.parent_path());
    const std::string cut = R"({"excludedPaths": ["~/Movies"], "vellScanDe)";
    std::ofstream(settingsFile) << cut;

    QProcess program;
    QProcessEnvironment environment = programEnvironment();
    environment.insert("CORVANE_SNAPSHOT_DIR", QString::fromStdString(snapshots.path().string()));
    environment.insert("CORVANE_SNAPSHOT_MODULES", "settings");
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / ".local/share").string()));
    environment.insert("CORVANE_SNAPSHOT_APPEARANCES", "light");
    program.setProcessEnvironment(environment);
    program.start(CORVANE_APP_EXECUTABLE, {});
    ASSERT_EQ(runToEnd(program), 0) << program.readAllStandardError().toStdString();

    std::ifstream in(settingsFile);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
    EXPECT_TRUE(std::filesystem::exists(snapshots.path() / "settings-light.png"));
}

// A snapshot run renders from what the user's stores hold and writes none of them: its scan (the
// silicon-health screen's), its real-time protection and its appearance passes leave the support
// folder as it was, apart from the widget's snapshot, which the widget's own render reads next.
TEST_F(AppProgramTest, ASnapshotRunWritesNoneOfTheUsersStores) {
    const auto support = home.path() / ".local/share/Corvane";
    std::filesystem::create_directories(support);
    // Not as the store writes it, so any rewrite shows.
    const std::string defaults = "{ \"corvane.appearance\":\"dark\" }\n";
    std::ofstream(support / "defaults.json") << defaults;

    QProcess program;
    QProcessEnvironment environment = programEnvironment();
    environment.insert("CORVANE_SNAPSHOT_DIR", QString::fromStdString(snapshots.path().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / ".local/share").string()));
    environment.insert("CORVANE_SNAPSHOT_MODULES", "siliconHealth");
    environment.insert("CORVANE_SNAPSHOT_APPEARANCES", "light,dark");
    program.setProcessEnvironment(environment);
    program.start(CORVANE_APP_EXECUTABLE, {});
    ASSERT_EQ(runToEnd(program), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(snapshots.path() / "siliconHealth-light.png"));
    EXPECT_TRUE(std::filesystem::exists(snapshots.path() / "siliconHealth-dark.png"));

    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(support)) {
        files.insert(std::filesystem::relative(entry.path(), support).string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"defaults.json", "widget-snapshot.json"}));
    std::ifstream in(support / "defaults.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), defaults);
    // Nor any cache of Qt's or the driver's.
    std::set<std::string> cached;
    if (std::filesystem::exists(home.path() / ".cache")) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path() / ".cache")) {
            if (entry.is_regular_file()) cached.insert(std::filesystem::relative(entry.path(), home.path()).string());
        }
    }
    EXPECT_EQ(cached, std::set<std::string>{});
}

TEST_F(AppProgramTest, ASnapshotRunThatWritesNoImageFails) {
    std::ofstream(home.path() / "blocked") << "a file";
    QProcess program;
    QProcessEnvironment environment = programEnvironment();
    environment.insert("CORVANE_SNAPSHOT_DIR", QString::fromStdString((home.path() / "blocked/out").string()));
    environment.insert("CORVANE_SNAPSHOT_MODULES", "dashboard");
    environment.insert("CORVANE_SNAPSHOT_APPEARANCES", "light");
    program.setProcessEnvironment(environment);
    program.start(CORVANE_APP_EXECUTABLE, {});
    EXPECT_EQ(runToEnd(program), 1);
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError()).contains("SnapshotHarness failed to render dashboard-light.png"));
}

TEST_F(AppProgramTest, StartRendersTheFirstWindowWithoutAWarning) {
    QProcess program;
    QProcessEnvironment environment = programEnvironment();
    environment.insert("CORVANE_SNAPSHOT_DIR", QString::fromStdString(snapshots.path().string()));
    environment.insert("CORVANE_FORCE_APPEARANCE", "dark");
    // One screen in one appearance: the snapshot harness's run over every screen is scripts/run's.
    environment.insert("CORVANE_SNAPSHOT_MODULES", "dashboard");
    environment.insert("CORVANE_SNAPSHOT_APPEARANCES", "dark");
    program.setProcessEnvironment(environment);
    program.start(CORVANE_APP_EXECUTABLE, {});
    ASSERT_EQ(runToEnd(program), 0);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    const auto png = snapshots.path() / "dashboard-dark.png";
    EXPECT_TRUE(errors.contains("SnapshotHarness wrote dashboard-dark.png")) << errors.toStdString();
    const QImage image(QString::fromStdString(png.string()));
    EXPECT_GE(image.width(), 1200);
    EXPECT_GE(image.height(), 800);
    // Any message the QML engine or Qt prints is a fault of the window (fonts are looked up quietly);
    // only the harness's own progress lines are expected.
    for (const QString& line : errors.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.startsWith("SnapshotHarness ")) << errors.toStdString();
    }
    // The run wrote nothing into the user's stores.
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Library"));
}

#endif

} // namespace
} // namespace corvane::app
