// The agent as a program: its snapshot mode run as built, in a temporary home with no session
// bus (which files, which log lines, what size, which appearance), a second start finding the
// first one's lock, and the snapshot run's refresh ticks against a scripted model.

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTimer>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusVariant>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QImage>
#include <QtGui/QKeyEvent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneMenu/App/MenuPopoverHost.hpp"
#include "CorvaneMenu/Qt/MenuPopoverPlacement.hpp"
#include "CorvaneMenu/App/MenuPopoverPublisher.hpp"
#include "CorvaneMenu/App/MenuSnapshotHarness.hpp"
#include "CorvaneMenu/App/MenuTrayImages.hpp"
#include "CorvaneMenu/App/StatusNotifierItem.hpp"
#include "CorvaneMenu/Qt/MenuPopoverModel.hpp"
#include "CorvaneCore/MenuSupport/MenuInstanceLock.hpp"
#include "Support/PrivateBus.hpp"
#include "Support/TempDir.hpp"

namespace corvane::menu {
namespace {

using corvane::testing::TempDir;
namespace fs = std::filesystem;

struct AgentRun {
    int exitCode = -1;
    QStringList lines;  // standard error
};

AgentRun runAgent(const TempDir& home, const std::map<QString, QString>& variables) {
    const char* program = std::getenv("CORVANE_MENU_PROGRAM");
    EXPECT_TRUE(program && *program);
    if (!program) return {};
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    const auto at = [&home](const char* relative) { return QString::fromStdString((home.path() / relative).string()); };
    environment.insert("HOME", at("home"));
    environment.insert("XDG_DATA_HOME", at("home/.local/share"));
    environment.insert("XDG_CONFIG_HOME", at("home/.config"));
    environment.insert("XDG_CACHE_HOME", at("home/.cache"));
    environment.insert("XDG_RUNTIME_DIR", at("runtime"));
    environment.remove("CORVANE_HOME_LAYOUT");
    // A bus nobody listens on: the program never reaches the user's, and no bus is started for it.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + at("no-bus"));
    for (const char* name : {"CORVANE_SNAPSHOT_DIR", "CORVANE_SNAPSHOT_APPEARANCES", "CORVANE_MENU_SNAPSHOT_TICKS"}) {
        environment.remove(name);
    }
    for (const auto& [name, value] : variables) environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(program), {});
    EXPECT_TRUE(process.waitForFinished(90'000));
    AgentRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromLocal8Bit(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return run;
}

class AgentHome : public ::testing::Test {
protected:
    AgentHome() {
        home.mkdir("home");
        fs::create_directories(home.path() / "runtime");
        fs::permissions(home.path() / "runtime", fs::perms::owner_all);
    }
    QString output(const char* name = "out") const { return QString::fromStdString((home.path() / name).string()); }

    TempDir home;
};

// The agent's desktop on a private session bus: a notification server and a panel's
// status-notifier watcher (desktop_services.py), each recording what reaches it in a file.
class AgentDesktop : public AgentHome {
protected:
    AgentDesktop() {
        fs::create_directories(home.path() / "bus");
        bus.emplace(home.path() / "bus");
    }
    ~AgentDesktop() override {
        if (agent) {
            agent->terminate();
            if (!agent->waitForFinished(20'000)) agent->kill();
            agent->waitForFinished(5'000);
        }
    }

    static std::string text(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Starts desktop_services.py with `arguments` and waits until its names are owned.
    std::unique_ptr<corvane::testing::BackgroundService> services(const std::vector<std::string>& arguments) {
        static int count = 0;
        const auto ready = home.path() / ("ready-" + std::to_string(++count));
        std::vector<std::string> all{std::string(std::getenv("CORVANE_TEST_SOURCE_DIR")) +
                                     "/Tests/CorvaneMenu/Agent/desktop_services.py"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        all.insert(all.end(), {"--ready", ready.string()});
        auto started = std::make_unique<corvane::testing::BackgroundService>(
            "/usr/bin/python3", all, std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=" + bus->address()},
            home.path() / "services.log");
        EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(ready); }, 30'000)) << text(home.path() / "services.log");
        return started;
    }
    // Settings under which every refresh raises "Low storage": a threshold above any free space.
    void lowStorageSettings() {
        CorvaneSettings settings;
        settings.menuLowStorageBytesThreshold = std::int64_t{1} << 60;
        SettingsStore(supportFile("settings.json")).save(settings);
    }
    fs::path supportFile(const char* name) const { return home.path() / "home/.local/share/Corvane" / name; }
    // The built agent, started on this desktop and left running.
    void startAgent() {
        agent = std::make_unique<QProcess>();
        auto environment = QProcessEnvironment::systemEnvironment();
        const auto at = [this](const char* relative) { return QString::fromStdString((home.path() / relative).string()); };
        environment.insert("HOME", at("home"));
        environment.insert("XDG_DATA_HOME", at("home/.local/share"));
        environment.insert("XDG_CONFIG_HOME", at("home/.config"));
        environment.insert("XDG_CACHE_HOME", at("home/.cache"));
        environment.insert("XDG_RUNTIME_DIR", at("runtime"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus->address()));
        for (const char* name : {"CORVANE_HOME_LAYOUT", "CORVANE_SNAPSHOT_DIR", "CORVANE_SNAPSHOT_APPEARANCES",
                                 "CORVANE_MENU_SNAPSHOT_TICKS"}) {
            environment.remove(name);
        }
        agent->setProcessEnvironment(environment);
        agent->start(QString::fromLocal8Bit(std::getenv("CORVANE_MENU_PROGRAM")), {});
        ASSERT_TRUE(agent->waitForStarted(10'000));
    }
    bool agentSaid(const QString& line) {
        agentLog += QString::fromLocal8Bit(agent->readAllStandardError());
        return agentLog.contains(line);
    }

    std::optional<corvane::testing::PrivateBus> bus;
    std::unique_ptr<QProcess> agent;
    QString agentLog;
};

// Under these settings the running agent notifies (the tray test below sees it); a snapshot run
// draws the popover and reaches nobody.
TEST_F(AgentDesktop, ASnapshotRunNotifiesNobodyAndWritesNoStore) {
    const auto notified = home.path() / "notified.jsonl";
    const auto server = services({"--notifications", notified.string()});
    lowStorageSettings();
    const auto settingsBefore = text(supportFile("settings.json"));
    const auto run = runAgent(home, {{"CORVANE_SNAPSHOT_DIR", output()},
                                     {"CORVANE_MENU_SNAPSHOT_TICKS", "2"},
                                     {"DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus->address())}});
    EXPECT_EQ(run.exitCode, 0) << run.lines.join('\n').toStdString();
    EXPECT_TRUE(fs::exists(fs::path(output().toStdString()) / "menupopover-light.png"));
    EXPECT_EQ(text(notified), "") << "no notification reached the desktop";
    for (const char* store : {"menu-notification-history.json", "network-throughput-history.json", "activity.json"}) {
        EXPECT_FALSE(fs::exists(supportFile(store))) << store;
    }
    EXPECT_EQ(text(supportFile("settings.json")), settingsBefore);
}

// Started at login before the panel: no tray at first, then the panel's watcher appears, and
// later the panel restarts. The agent registers its item with each watcher as it comes, and it
// notifies as a running agent does.
TEST_F(AgentDesktop, TheIconAppearsWhenAPanelStartsAfterTheAgentAndAgainAfterItRestarts) {
    const auto notified = home.path() / "notified.jsonl";
    const auto server = services({"--notifications", notified.string()});
    lowStorageSettings();
    startAgent();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return agentSaid("No system tray is available; Corvane Menu will show its icon once a panel offers one."); },
        60'000))
        << agentLog.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return text(notified).find("Low storage") != std::string::npos; }, 60'000))
        << "the running agent notifies: " << text(notified);

    for (const char* panel : {"items-first", "items-restarted"}) {
        SCOPED_TRACE(panel);
        const auto items = home.path() / panel;
        auto watcher = services({"--watcher", items.string()});
        // The watcher read the item as a host does: it is there, asks for attention while low
        // storage stands, says so beside the product's name, and offers square icons.
        EXPECT_TRUE(QTest::qWaitFor([&] { return text(items).find(" CorvaneMenu ") != std::string::npos; }, 60'000))
            << text(items) << agentLog.toStdString();
        EXPECT_NE(text(items).find(" CorvaneMenu NeedsAttention tooltip=Corvane|Low storage on / icons=16x16,22x22,24x24,32x32,48x48"),
                  std::string::npos)
            << text(items);
        EXPECT_NE(text(items).find("org.kde.StatusNotifierItem-" + std::to_string(agent->processId()) + "-1"),
                  std::string::npos)
            << text(items);
        watcher.reset();
    }
    EXPECT_EQ(agent->state(), QProcess::Running) << agentLog.toStdString();
}

// The agent watches the machine with its popover closed: a process stopped after the agent
// started is found at its own later readings and notified, with nothing clicked.
TEST_F(AgentDesktop, AStoppedProcessIsNotifiedWithThePopoverClosed) {
    const auto notified = home.path() / "notified.jsonl";
    const auto server = services({"--notifications", notified.string()});
    startAgent();
    QProcess stopped;
    stopped.start("/bin/sleep", {"600"});
    ASSERT_TRUE(stopped.waitForStarted(10'000));
    ASSERT_EQ(::kill(static_cast<pid_t>(stopped.processId()), SIGSTOP), 0);
    const bool seen = QTest::qWaitFor([&] { return text(notified).find("Hung apps detected") != std::string::npos; }, 150'000);
    ::kill(static_cast<pid_t>(stopped.processId()), SIGKILL);
    ::kill(static_cast<pid_t>(stopped.processId()), SIGCONT);
    stopped.waitForFinished(10'000);
    (void)agentSaid("");
    EXPECT_TRUE(seen) << text(notified) << agentLog.toStdString();
}

// What a panel reads of the item and hears from it: the icon and tooltip it serves, and the point
// a click arrived at, which places the popover.
TEST_F(AgentDesktop, TheItemServesItsIconAndTellsWhereAClickHappened) {
    const QString address = QString::fromStdString(bus->address());
    StatusNotifierItem item(QDBusConnection::connectToBus(address, QStringLiteral("item")));
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 255));
    item.setIcon({image});
    item.setToolTip(QStringLiteral("Corvane"), QStringLiteral("All clear"));
    ASSERT_TRUE(item.start());
    EXPECT_FALSE(item.isRegistered()) << "no watcher yet";

    auto panel = QDBusConnection::connectToBus(address, QStringLiteral("panel"));
    const auto call = [&](const char* method, int x, int y) {
        auto message = QDBusMessage::createMethodCall(item.serviceName(), StatusNotifierItem::objectPath,
                                                      QStringLiteral("org.kde.StatusNotifierItem"), method);
        message << x << y;
        panel.asyncCall(message);
    };
    QSignalSpy activated(&item, &StatusNotifierItem::activated);
    QSignalSpy menu(&item, &StatusNotifierItem::contextMenuRequested);
    call("Activate", 1200, 1010);
    ASSERT_TRUE(activated.wait(10'000));
    EXPECT_EQ(activated.front().front().toPoint(), QPoint(1200, 1010));
    call("ContextMenu", 30, 4);
    ASSERT_TRUE(menu.wait(10'000));
    EXPECT_EQ(menu.front().front().toPoint(), QPoint(30, 4));

    ASSERT_EQ(item.pixmaps().size(), 1u);
    EXPECT_EQ(item.pixmaps().front().width, 4);
    EXPECT_EQ(item.pixmaps().front().argb.left(4), QByteArray("\xff\x0a\x14\x1e", 4)) << "ARGB, network order";
    // Asked without blocking: the item answers on this same thread.
    auto get = QDBusMessage::createMethodCall(item.serviceName(), StatusNotifierItem::objectPath,
                                              QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Id");
    const QDBusPendingReply<QDBusVariant> id = panel.asyncCall(get);
    ASSERT_TRUE(QTest::qWaitFor([&] { return id.isFinished(); }, 10'000));
    ASSERT_TRUE(id.isValid()) << id.error().message().toStdString();
    EXPECT_EQ(id.value().variant().toString(), "CorvaneMenu");

    // While an alert stands the item asks for attention, and tells the panel when that changes.
    const auto status = [&] {
        auto ask = QDBusMessage::createMethodCall(item.serviceName(), StatusNotifierItem::objectPath,
                                                  QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        ask << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Status");
        const QDBusPendingReply<QDBusVariant> reply = panel.asyncCall(ask);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply.isFinished(); }, 10'000));
        return reply.isValid() ? reply.value().variant().toString() : reply.error().message();
    };
    EXPECT_EQ(status(), "Active");
    QSignalSpy changed(&item, &StatusNotifierItem::statusChanged);
    item.setNeedsAttention(true);
    EXPECT_EQ(status(), "NeedsAttention");
    item.setNeedsAttention(false);
    EXPECT_EQ(status(), "Active");
    EXPECT_EQ(changed.size(), 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
}

// The tray's icons: square at every size trays use, the bolt in the panel's ink, and a dot at the
// top right only while an alert stands.
TEST(MenuTrayImagesTest, SquareAtEachSizeWithADotOnlyForAttention) {
    const auto plain = menuTrayImages(Qt::white, false);
    const auto attention = menuTrayImages(Qt::white, true);
    ASSERT_EQ(plain.size(), std::size(menuTrayImageSizes));
    ASSERT_EQ(attention.size(), plain.size());
    for (std::size_t index = 0; index < plain.size(); ++index) {
        const int size = menuTrayImageSizes[index];
        SCOPED_TRACE(size);
        EXPECT_EQ(plain[index].size(), QSize(size, size));
        EXPECT_EQ(attention[index].size(), QSize(size, size));
        // The bolt's ink at the middle in both.
        EXPECT_GT(plain[index].pixelColor(size / 2, size / 2).alpha(), 200);
        const QColor corner = attention[index].pixelColor(size - 1 - size / 5, size / 5);
        EXPECT_GT(corner.alpha(), 200);
        EXPECT_GT(corner.red(), corner.blue() + 100) << "amber, not the ink";
        EXPECT_LT(plain[index].pixelColor(size - 1 - size / 5, size / 5).blue() - plain[index].pixelColor(size - 1 - size / 5, size / 5).red(), 1)
            << "no dot without an alert";
        EXPECT_NE(plain[index], attention[index]);
    }
}

// The canvas at the bottom middle of the popover, below its content.
QColor agentCanvas(const QString& png) {
    const QImage image(png);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() - 4);
}

TEST_F(AgentHome, SnapshotModeDrawsThePopoverInBothAppearancesAndQuits) {
    const auto run = runAgent(home, {{"CORVANE_SNAPSHOT_DIR", output("out/nested")}});
    const auto log = run.lines.join('\n').toStdString();
    EXPECT_EQ(run.exitCode, 0) << log;
    // Nothing else is printed: no QML warning, no other complaint.
    EXPECT_EQ(run.lines, (QStringList{"MenuSnapshotHarness wrote menupopover-light.png",
                                      "MenuSnapshotHarness wrote menupopover-dark.png"}))
        << log;
    const QDir folder(output("out/nested"));
    EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name),
              (QStringList{"menupopover-dark.json", "menupopover-dark.png", "menupopover-light.json",
                           "menupopover-light.png"}));
    for (const char* name : {"menupopover-light.png", "menupopover-dark.png"}) {
        const QImage image(folder.filePath(name));
        EXPECT_EQ(image.width(), 340) << name;
        EXPECT_GE(image.height(), 240) << name;
        EXPECT_LE(image.height(), 1200) << name;
    }
    const QColor light = agentCanvas(folder.filePath("menupopover-light.png"));
    const QColor dark = agentCanvas(folder.filePath("menupopover-dark.png"));
    EXPECT_GT(light.lightness(), 160) << light.name().toStdString();
    EXPECT_LT(dark.lightness(), 80) << dark.name().toStdString();
    // The texts of the popover come with each image.
    QFile texts(folder.filePath("menupopover-light.json"));
    ASSERT_TRUE(texts.open(QIODevice::ReadOnly));
    EXPECT_TRUE(texts.readAll().contains("Corvane"));
    // Nothing was written into the home: no cache of Qt's or the driver's.
    QStringList written;
    for (const auto& entry : fs::recursive_directory_iterator(home.path() / "home")) {
        if (entry.is_regular_file()) written << QString::fromStdString(entry.path().string());
    }
    EXPECT_EQ(written, QStringList{}) << written.join('\n').toStdString();
}

TEST_F(AgentHome, OnlyDarkIsDrawnDarkAndUnusableNamesFailWithoutStoppingTheRun) {
    const auto run = runAgent(home, {{"CORVANE_SNAPSHOT_DIR", output()},
                                     {"CORVANE_SNAPSHOT_APPEARANCES", "dark,,Dark,a/b"},
                                     {"CORVANE_MENU_SNAPSHOT_TICKS", "+3"}});
    const auto log = run.lines.join('\n').toStdString();
    EXPECT_EQ(run.exitCode, 1) << "an image was not written: " << log;
    EXPECT_EQ(run.lines, (QStringList{"MenuSnapshotHarness wrote menupopover-dark.png",
                                      "MenuSnapshotHarness wrote menupopover-Dark.png",
                                      "MenuSnapshotHarness failed to render menupopover-a/b.png"}))
        << log;
    EXPECT_LT(agentCanvas(QDir(output()).filePath("menupopover-dark.png")).lightness(), 80);
    EXPECT_GT(agentCanvas(QDir(output()).filePath("menupopover-Dark.png")).lightness(), 160);
    EXPECT_FALSE(fs::exists(home.path() / "out/a"));
}

TEST_F(AgentHome, AFolderThatCannotBeMadeFailsEachImageAndStillQuits) {
    home.write("blocked", "a file");
    const auto run = runAgent(home, {{"CORVANE_SNAPSHOT_DIR", output("blocked/out")},
                                     {"CORVANE_SNAPSHOT_APPEARANCES", "light,dark"}});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.lines, (QStringList{"MenuSnapshotHarness failed to render menupopover-light.png",
                                      "MenuSnapshotHarness failed to render menupopover-dark.png"}))
        << run.lines.join('\n').toStdString();
}

TEST_F(AgentHome, ASecondAgentFindsTheFirstOnesLockAndEnds) {
    const auto held = MenuInstanceLock::acquire(home.path() / "runtime/corvane");
    ASSERT_EQ(held.state(), MenuInstanceLock::State::acquired) << held.message();
    const auto run = runAgent(home, {});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines, QStringList{"Corvane Menu is already running."});
}

TEST(AgentBundleTest, TheAgentSitsInsideTheAppAndCarriesItsChannel) {
    const char* program = std::getenv("CORVANE_MENU_PROGRAM");
    const char* source = std::getenv("CORVANE_TEST_SOURCE_DIR");
    ASSERT_TRUE(program && source);
    const fs::path executable(program);
    EXPECT_TRUE(executable.string().ends_with("/Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app/Contents/MacOS/CorvaneMenu"))
        << executable;
    const auto bundle = executable.parent_path().parent_path();
    const auto channel = InfoPlistDistributionChannelSource(bundle / "Info.plist").distributionChannel();
    EXPECT_TRUE(channel);
    EXPECT_EQ(channel, InfoPlistDistributionChannelSource(fs::path(source) / "packaging/Info.plist").distributionChannel());
}

// The popover's host over a model of a temporary home, in the program's QML engine.
class MenuPopoverHostTest : public ::testing::Test {
protected:
    MenuPopoverHostTest() { engine.addImportPath(QStringLiteral("qrc:/qt/qml")); }

    const TempDir home;
    MenuPopoverModel model{MenuRefreshEnvironment::system(CorvanePaths(home.path(), HomeLayout::macOS()), nullptr)};
    MenuPopoverPublisher publisher{model};
    QQmlEngine engine;
    MenuPopoverHost host{engine, publisher};
};

TEST_F(MenuPopoverHostTest, OpensBelowTheIconForwardsRequestsAndClosesOnEscape) {

    QString error;
    const std::unique_ptr<QQuickWindow> capture(host.createWindow(true, &error));
    ASSERT_TRUE(capture) << error.toStdString();
    EXPECT_EQ(capture->width(), 340);
    EXPECT_GE(capture->height(), 240);
    EXPECT_LE(capture->height(), 1200);

    host.show(QRect(600, 0, 24, 24));
    QQuickWindow* popover = host.popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popover));
    EXPECT_TRUE(host.isShown());
    EXPECT_EQ(popover->position(), QPoint(441, 28));
    EXPECT_EQ(popover->width(), 340);

    QSignalSpy actions(&host, &MenuPopoverHost::quickAction);
    QSignalSpy dismissed(&host, &MenuPopoverHost::dismissed);
    QMetaObject::invokeMethod(popover, "quickAction", Q_ARG(QString, QStringLiteral("emptyTrash")));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions.front().front().toString(), "emptyTrash");

    popover->requestActivate();
    (void)QTest::qWaitForWindowActive(popover);
    // Sent straight to the window: QtTest's key helpers take this GUI application for a widgets one.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(popover, &escape);
    EXPECT_GE(dismissed.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !host.isShown(); }, 2'000));

    // Opening again reuses the same window.
    host.show(QRect());
    EXPECT_EQ(host.popover(), popover);
    EXPECT_TRUE(QTest::qWaitFor([this] { return host.isShown(); }, 2'000));
    host.hide();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !host.isShown(); }, 2'000));
}

// Against a panel at the bottom of the screen the popover opens above the icon, and when it grows
// after it is shown (its content settling) it is placed again: wholly on the screen, above the
// icon, never taller than the room above it.
TEST_F(MenuPopoverHostTest, StaysWhollyOnTheScreenWithTheSizeItEndsWith) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect icon(screen.right() - 30, screen.bottom() - 23, 24, 24);

    host.show(icon);
    QQuickWindow* popover = host.popover();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popover));
    const auto onScreenAboveTheIcon = [&] {
        const QRect frame = popover->geometry();
        return screen.contains(frame) && frame.bottom() < icon.top();
    };
    EXPECT_TRUE(QTest::qWaitFor(onScreenAboveTheIcon, 5'000)) << popover->geometry().y() << "+" << popover->height();

    const int room = icon.top() - menuPopoverGap - screen.top();
    for (const qreal grown : {700.0, 900.0, 5'000.0}) {
        SCOPED_TRACE(grown);
        popover->setProperty("minimumFit", grown);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return popover->height() >= std::min<int>(grown, room) && onScreenAboveTheIcon(); }, 5'000))
            << popover->geometry().y() << "+" << popover->height() << " on " << screen.height();
        EXPECT_LE(popover->height(), room);
    }
    host.hide();
}

TEST(MenuSnapshotHarnessTest, EachTickIsOneAwaitedRefresh) {
    const struct {
        int ticks;
        bool launchRefreshRunning;
    } cases[] = {{1, false}, {3, false}, {2, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.ticks);
        MenuSnapshotHarness::Options options;
        options.settings.appearances = {};
        options.settings.ticks = row.ticks;
        options.timing = {1, 1, 1, 1, 5'000};
        bool running = row.launchRefreshRunning;
        int refreshes = 0;
        MenuSnapshotHarness* harness = nullptr;
        const auto finishRefresh = [&] {
            QTimer::singleShot(5, [&] {
                running = false;
                harness->refreshFinished();
            });
        };
        options.refresh = [&] {
            // A refresh never starts while another runs.
            EXPECT_FALSE(running);
            running = true;
            ++refreshes;
            finishRefresh();
        };
        options.isRefreshing = [&] { return running; };
        std::vector<std::string> lines;
        options.log = [&lines](const std::string& line) { lines.push_back(line); };
        MenuSnapshotHarness run(options);
        harness = &run;
        bool finished = false;
        QObject::connect(&run, &MenuSnapshotHarness::finished, [&finished] { finished = true; });
        run.start();
        if (row.launchRefreshRunning) finishRefresh();
        EXPECT_TRUE(QTest::qWaitFor([&finished] { return finished; }, 10'000));
        EXPECT_EQ(refreshes, row.ticks);
        EXPECT_EQ(run.refreshesStarted(), row.ticks);
        EXPECT_TRUE(lines.empty());
    }
}

} // namespace
} // namespace corvane::menu
