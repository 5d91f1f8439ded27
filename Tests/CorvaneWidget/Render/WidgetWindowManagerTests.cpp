// The widget as built, under a window manager (openbox) on the test's virtual display, driven as a
// user drives it (xdotool): a click opens the app, also after the widget was dragged, and a size
// picked from its menu is the size the window manager gives the window.

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QStandardPaths>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Support/TempDir.hpp"

namespace corvane::widget::testing {
namespace {

using corvane::testing::TempDir;
namespace fs = std::filesystem;

QString widgetTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10'000)) return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

// "x y width height" of the window as the X server has it, or empty while there is none.
QString widgetGeometry(const QString& window) {
    const QString text = widgetTool({"getwindowgeometry", "--shell", window});
    QStringList values;
    for (const QString& line : text.split('\n')) {
        for (const char* key : {"X=", "Y=", "WIDTH=", "HEIGHT="}) {
            if (line.startsWith(QLatin1String(key))) values << line.mid(int(std::strlen(key)));
        }
    }
    return values.size() == 4 ? values.join(' ') : QString();
}

class WidgetUnderAWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"openbox", "xdotool", "xprop"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                GTEST_SKIP() << tool << " is not installed (scripts/bootstrap installs it): no window manager to test under";
            }
        }
        const char* program = std::getenv("CORVANE_WIDGET_PROGRAM");
        ASSERT_TRUE(program && *program);
        // The widget opens the app of its own bundle: a bundle of the test's whose "app" writes
        // down the link it was given. The widget itself is the built one, linked in.
        const fs::path built(program);
        const auto contents = root.path() / "Corvane.app/Contents";
        fs::create_directories(contents / "MacOS");
        fs::create_directories(contents / "PlugIns/CorvaneWidget.appex/Contents/MacOS");
        widget = contents / "PlugIns/CorvaneWidget.appex/Contents/MacOS/CorvaneWidget";
        std::error_code linked;
        fs::create_hard_link(built, widget, linked);
        if (linked) fs::copy_file(built, widget);
        fs::create_directory_symlink(built.parent_path().parent_path() / "Resources",
                                     contents / "PlugIns/CorvaneWidget.appex/Contents/Resources");
        opened = root.path() / "opened";
        const auto app = contents / "MacOS/Corvane";
        std::ofstream(app) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
        fs::permissions(app, fs::perms::owner_all);
        for (const char* folder : {"home", "runtime"}) fs::create_directories(root.path() / folder);
        fs::permissions(root.path() / "runtime", fs::perms::owner_all);

        // Windows earlier tests of this process left shown would sit over the widget and take its clicks.
        for (QWindow* shownHere : QGuiApplication::topLevelWindows()) shownHere->hide();
        manager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(manager.waitForStarted(10'000));
        ASSERT_TRUE(QTest::qWaitFor(
            [] {
                QProcess property;
                property.start(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
                property.waitForFinished(5'000);
                return property.readAllStandardOutput().contains("window id");
            },
            30'000))
            << "openbox did not take the display";
    }
    void TearDown() override {
        for (QProcess* process : {&shown, &manager}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            if (!process->waitForFinished(20'000)) process->kill();
            process->waitForFinished(5'000);
        }
    }

    void startWidget(const QString& family) {
        auto environment = QProcessEnvironment::systemEnvironment();
        const auto at = [this](const char* relative) { return QString::fromStdString((root.path() / relative).string()); };
        environment.insert("HOME", at("home"));
        environment.insert("XDG_DATA_HOME", at("home/.local/share"));
        environment.insert("XDG_CONFIG_HOME", at("home/.config"));
        environment.insert("XDG_CACHE_HOME", at("home/.cache"));
        environment.insert("XDG_RUNTIME_DIR", at("runtime"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + at("no-bus"));
        for (const char* name : {"CORVANE_HOME_LAYOUT", "CORVANE_SNAPSHOT_DIR"}) environment.remove(name);
        shown.setProcessEnvironment(environment);
        shown.start(QString::fromStdString(widget.string()), {"--family", family});
        ASSERT_TRUE(shown.waitForStarted(10'000));
        // The program's own window: this test process may show widgets of its own.
        const QString pid = QString::number(shown.processId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !(window = widgetTool({"search", "--all", "--onlyvisible", "--pid", pid, "--name", "Corvane Status"})).isEmpty(); }, 60'000));
        window = window.section('\n', 0, 0);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !widgetGeometry(window).isEmpty(); }, 10'000));
    }
    QStringList geometry() const { return widgetGeometry(window).split(' '); }
    std::string openedLinks() const {
        std::ifstream in(opened);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A click in the middle of the window, where the small widget opens the app's dashboard.
    void clickMiddle() {
        const auto at = geometry();
        widgetTool({"mousemove", QString::number(at[0].toInt() + at[2].toInt() / 2),
                    QString::number(at[1].toInt() + at[3].toInt() / 2), "click", "1"});
    }

    TempDir root;
    fs::path widget;
    fs::path opened;
    QProcess manager;
    QProcess shown;
    QString window;
};

TEST_F(WidgetUnderAWindowManager, AClickOpensTheAppBeforeAndAfterADrag) {
    startWidget("small");
    clickMiddle();
    EXPECT_TRUE(QTest::qWaitFor([this] { return openedLinks() == "corvane://module/dashboard\n"; }, 30'000))
        << openedLinks();

    // A drag moves the window by what the pointer moved, and opens nothing.
    const auto before = geometry();
    const int x = before[0].toInt() + 85;
    const int y = before[1].toInt() + 85;
    widgetTool({"mousemove", QString::number(x), QString::number(y), "mousedown", "1"});
    for (int step = 1; step <= 8; ++step) {
        widgetTool({"mousemove", QString::number(x + 10 * step), QString::number(y + 5 * step)});
        QTest::qWait(50);
    }
    widgetTool({"mouseup", "1"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto after = geometry();
            return after[0].toInt() == before[0].toInt() + 80 && after[1].toInt() == before[1].toInt() + 40;
        },
        10'000))
        << geometry().join(' ').toStdString();
    QTest::qWait(500);
    EXPECT_EQ(openedLinks(), "corvane://module/dashboard\n") << "the drag opened nothing";

    clickMiddle();
    EXPECT_TRUE(QTest::qWaitFor([this] { return openedLinks() == "corvane://module/dashboard\ncorvane://module/dashboard\n"; },
                                30'000))
        << "a click after a drag opens the app: " << openedLinks();
}

TEST_F(WidgetUnderAWindowManager, ASizeFromTheMenuIsTheWindowsSize) {
    startWidget("small");
    EXPECT_EQ(geometry().mid(2), (QStringList{"170", "170"}));
    // Through the menu as a user picks from it: open it on the widget, then the keys.
    const struct {
        const char* keys;
        QStringList size;
    } steps[] = {{"Down Down Return", {"364", "170"}}, {"Down Return", {"170", "170"}}, {"Down Down Return", {"364", "170"}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.keys);
        const auto at = geometry();
        widgetTool({"mousemove", QString::number(at[0].toInt() + 20), QString::number(at[1].toInt() + 20), "click", "3"});
        // The keys go once the menu is on screen (a window of the widget's beside its own): a
        // sanitizer build on a busy runner can take seconds to show it.
        const QString pid = QString::number(shown.processId());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return widgetTool({"search", "--onlyvisible", "--pid", pid}).split('\n', Qt::SkipEmptyParts).size() >= 2; },
            30'000))
            << "the menu did not show";
        QTest::qWait(300);
        widgetTool(QStringList{"key"} + QString::fromLatin1(step.keys).split(' '));
        EXPECT_TRUE(QTest::qWaitFor([&] { return geometry().mid(2) == step.size; }, 20'000))
            << geometry().join(' ').toStdString();
    }
}

} // namespace
} // namespace corvane::widget::testing
