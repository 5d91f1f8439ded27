// The program around the window: the link opener it shares with the agent, the files a start and
// a removal touch (in a temporary home), and the snapshot mode of the built program.

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"
#include "CorvaneCore/MenuSupport/MenuAutostartEntry.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"
#include "CorvaneDesktop/AppLinkOpener.hpp"
#include "CorvaneWidget/Qt/WidgetSession.hpp"
#include "Support/TempDir.hpp"
#include "WidgetFixtures.hpp"

namespace corvane::widget::testing {
namespace {

using corvane::testing::TempDir;
namespace fs = std::filesystem;

fs::path widgetExecutable(const TempDir& root, const std::string& relative, const std::string& script) {
    const auto file = root.write(relative, script);
    fs::permissions(file, fs::perms::owner_all);
    return file;
}

TEST(WidgetLinkOpenerTest, StartsTheEnclosingAppElseAsksTheDesktop) {
    const TempDir root;
    const auto widget = root.path() / "Corvane.app/Contents/PlugIns/CorvaneWidget.appex/Contents/MacOS/CorvaneWidget";
    QStringList started;
    QStringList opened;
    bool startWorks = true;
    const desktop::AppLinkOpener opener(
        widget, [&](const QString& program, const QString& link) { started << program + "|" + link; return startWorks; },
        [&](const QString& link) { opened << link; return true; });

    // No app executable yet: the desktop's handler.
    EXPECT_TRUE(opener.open("corvane://module/clean"));
    EXPECT_EQ(opened, QStringList{"corvane://module/clean"});
    EXPECT_TRUE(started.isEmpty());

    // A file that may not be run does not count.
    root.write("Corvane.app/Contents/MacOS/Corvane", "#!/bin/sh\n");
    EXPECT_EQ(desktop::AppLinkOpener::enclosingAppExecutable(widget), std::nullopt);

    const auto app = widgetExecutable(root, "Corvane.app/Contents/MacOS/Corvane", "#!/bin/sh\n");
    EXPECT_EQ(desktop::AppLinkOpener::enclosingAppExecutable(widget), app);
    opened.clear();
    EXPECT_TRUE(opener.open("corvane://module/dashboard"));
    EXPECT_EQ(started, QStringList{QString::fromStdString(app.string()) + "|corvane://module/dashboard"});
    EXPECT_TRUE(opened.isEmpty());

    // A failed start falls back to the desktop.
    startWorks = false;
    EXPECT_TRUE(opener.open("corvane://module/apps"));
    EXPECT_EQ(opened, QStringList{"corvane://module/apps"});

    // Only a folder named Corvane.app counts, wherever above the program it is.
    EXPECT_EQ(desktop::AppLinkOpener::enclosingAppExecutable(root.path() / "Other.app/Contents/MacOS/CorvaneWidget"),
              std::nullopt);
}

TEST(WidgetLinkOpenerTest, TheLinkIsTheOnlyArgumentOfADetachedStart) {
    const TempDir root;
    const auto record = root.path() / "arguments";
    widgetExecutable(root, "Corvane.app/Contents/MacOS/Corvane",
                     "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record.string() + ".tmp' && mv '" +
                         record.string() + ".tmp' '" + record.string() + "'\n");
    const desktop::AppLinkOpener opener(root.path() / "Corvane.app/Contents/PlugIns/W.appex/Contents/MacOS/W");
    ASSERT_TRUE(opener.open("corvane://module/clean; touch x $(id)"));
    for (int i = 0; i < 200 && !fs::exists(record); ++i) QTest::qWait(10);
    std::ifstream in(record);
    std::string count;
    std::string link;
    std::getline(in, count);
    std::getline(in, link);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(link, "corvane://module/clean; touch x $(id)");
}

std::string widgetText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Which families have an autostart entry, and the Exec line of each.
std::map<std::string, std::string> widgetEntries(const WidgetSession& session) {
    std::map<std::string, std::string> entries;
    for (const WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium}) {
        const auto text = widgetText(session.autostartURL(family));
        const auto exec = text.find("\nExec=");
        if (exec != std::string::npos) {
            entries[std::string(toString(family))] = text.substr(exec + 6, text.find('\n', exec + 1) - exec - 6);
        }
    }
    return entries;
}

TEST(WidgetSessionTest, NothingOpensAtLoginUntilChosenThenEverySizeOnScreenDoes) {
    const TempDir home;
    const std::string program = "/opt/Corvane.app/Contents/PlugIns/CorvaneWidget.appex/Contents/MacOS/CorvaneWidget";
    const WidgetSession session(CorvanePaths(home.path()), program);
    // What an earlier build wrote at every start, unasked.
    const auto unasked = home.write(".config/autostart/com.corvane.widget.desktop", "[Desktop Entry]\nExec=/old\n");
    QStringList problems;
    EXPECT_EQ(session.start("medium", &problems), WidgetFamily::medium);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
    EXPECT_FALSE(session.opensAtLogin());
    EXPECT_EQ(widgetEntries(session), (std::map<std::string, std::string>{}));
    EXPECT_FALSE(fs::exists(unasked));
    EXPECT_EQ(session.autostartURL(WidgetFamily::medium), home.path() / ".config/autostart/com.corvane.widget.medium.desktop");
    // The next start without a choice shows the last family.
    EXPECT_EQ(session.start(std::nullopt, &problems), WidgetFamily::medium);
    EXPECT_EQ(widgetEntries(session), (std::map<std::string, std::string>{}));

    const std::string exec = "\"" + program + "\" --family ";
    struct Step {
        const char* name;
        std::function<bool()> action;
        std::map<std::string, std::string> entries;
    };
    const Step steps[] = {
        {"turned on with both sizes on screen",
         [&] { return session.setOpensAtLogin(true, {WidgetFamily::small, WidgetFamily::medium}); },
         {{"small", exec + "small"}, {"medium", exec + "medium"}}},
        {"the medium one removed", [&] { return session.remove(WidgetFamily::medium); }, {{"small", exec + "small"}}},
        {"the small one switched to medium", [&] { return session.switchFamily(WidgetFamily::small, WidgetFamily::medium); },
         {{"medium", exec + "medium"}}},
        {"a start of small while on", [&] { return session.start("small") == WidgetFamily::small; },
         {{"small", exec + "small"}, {"medium", exec + "medium"}}},
        {"turned off", [&] { return session.setOpensAtLogin(false, {WidgetFamily::small}); }, {}},
        {"a start while off", [&] { return session.start("small") == WidgetFamily::small; }, {}},
        {"a switch while off", [&] { return session.switchFamily(WidgetFamily::small, WidgetFamily::medium); }, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_TRUE(step.action());
        EXPECT_EQ(widgetEntries(session), step.entries);
    }
    // Each entry starts its own size.
    ASSERT_TRUE(session.setOpensAtLogin(true, {WidgetFamily::small}));
    const auto reading = MenuAutostartEntry::read(widgetText(session.autostartURL(WidgetFamily::small)));
    EXPECT_EQ(reading.program, program);
    EXPECT_TRUE(reading.enabled);
    EXPECT_TRUE(session.opensAtLogin());
    EXPECT_EQ(session.defaults().family(), WidgetFamily::medium);

    // A home whose folders cannot be made (files stand in their place, which holds for root too):
    // the family is still chosen and the problem is reported.
    const TempDir locked;
    locked.write(".config", "not a folder");
    locked.write("Library", "not a folder");
    const WidgetSession blocked(CorvanePaths(locked.path()), "/opt/CorvaneWidget");
    QStringList reported;
    EXPECT_EQ(blocked.start("medium", &reported), WidgetFamily::medium);
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(blocked.setOpensAtLogin(true, {WidgetFamily::medium}));
}

TEST(WidgetSessionTest, EachSizeComesBackWhereItWasPut) {
    const TempDir home;
    const WidgetSession session(CorvanePaths(home.path()), "/opt/CorvaneWidget");
    // Earlier builds kept one place for every size: it stands until a size has its own.
    UserDefaultsStore(session.defaults().url()).setInteger(WidgetDefaults::positionXKey, 7);
    UserDefaultsStore(session.defaults().url()).setInteger(WidgetDefaults::positionYKey, 9);
    EXPECT_EQ(session.position(WidgetFamily::small), (WidgetPosition{7, 9}));
    EXPECT_TRUE(session.rememberPosition(WidgetFamily::small, {300, 20}));
    EXPECT_TRUE(session.rememberPosition(WidgetFamily::medium, {-40, 1200}));
    EXPECT_EQ(session.position(WidgetFamily::small), (WidgetPosition{300, 20}));
    EXPECT_EQ(session.position(WidgetFamily::medium), (WidgetPosition{-40, 1200}));
}

// The built program started as a user starts it: it shows the widget and enrols nothing at login.
TEST(WidgetProgramTest, AStartWritesNoAutostartEntry) {
    const char* program = std::getenv("CORVANE_WIDGET_PROGRAM");
    ASSERT_TRUE(program && *program);
    const TempDir home;
    fs::create_directories(home.path() / "runtime");
    fs::permissions(home.path() / "runtime", fs::perms::owner_all);
    auto environment = QProcessEnvironment::systemEnvironment();
    const auto at = [&home](const char* relative) { return QString::fromStdString((home.path() / relative).string()); };
    environment.insert("HOME", at(""));
    environment.insert("XDG_DATA_HOME", at(".local/share"));
    environment.insert("XDG_CONFIG_HOME", at(".config"));
    environment.insert("XDG_CACHE_HOME", at(".cache"));
    environment.insert("XDG_RUNTIME_DIR", at("runtime"));
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + at("no-bus"));
    for (const char* name : {"CORVANE_HOME_LAYOUT", "CORVANE_SNAPSHOT_DIR"}) environment.remove(name);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(program), {"--family", "medium"});
    ASSERT_TRUE(process.waitForStarted(10'000));
    const auto defaults = home.path() / ".local/share/Corvane/widget-defaults.json";
    // The start is done once its family is remembered and the window is up; the lock says so.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(defaults) && fs::exists(home.path() / "runtime/corvane/widget-medium.sock"); },
                                60'000))
        << process.readAllStandardError().toStdString();
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(30'000));
    EXPECT_NE(widgetText(defaults).find("medium"), std::string::npos);
    EXPECT_FALSE(fs::exists(home.path() / ".config/autostart")) << "enrolled at login without being asked";
}

struct WidgetRun {
    int exitCode = -1;
    QString log;
    QStringList snapshotLines;  // the "WidgetSnapshot ..." lines, in order
};

// The built program in snapshot mode on `home` (freedesktop layout, no session bus), a snapshot
// written a minute ago where the widget looks.
WidgetRun runWidgetSnapshotMode(const TempDir& home, const fs::path& output, const QString& appearances) {
    const char* program = std::getenv("CORVANE_WIDGET_PROGRAM");
    EXPECT_TRUE(program && *program);
    if (!program) return {};
    auto snapshot = widgetFreshSnapshot();
    snapshot.generatedAt = dateFromUnixSeconds(unixSeconds(Date(std::chrono::system_clock::now())) - 60);
    WidgetSnapshotWriter(home.path() / ".local/share/Corvane").write(snapshot);

    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.path().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / ".local/share").string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / ".config").string()));
    environment.remove("CORVANE_HOME_LAYOUT");
    environment.remove("DBUS_SESSION_BUS_ADDRESS");
    environment.insert("CORVANE_SNAPSHOT_DIR", QString::fromStdString(output.string()));
    environment.insert("CORVANE_SNAPSHOT_APPEARANCES", appearances);
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(program), {});
    EXPECT_TRUE(process.waitForFinished(60000));
    WidgetRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.log = QString::fromLocal8Bit(process.readAllStandardError());
    for (const QString& line : run.log.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_FALSE(line.contains(QStringLiteral("qml"), Qt::CaseInsensitive)) << line.toStdString();
        if (line.startsWith(QStringLiteral("WidgetSnapshot"))) run.snapshotLines.append(line);
    }
    return run;
}

TEST(WidgetSnapshotModeTest, RendersBothFamiliesPerAppearanceIntoAFolderItMakesAndTouchesNoDefaults) {
    const TempDir home;
    // Neither the folder nor its parent exists yet.
    const auto output = home.path() / "out/nested";
    const auto run = runWidgetSnapshotMode(home, output, "light,dark");
    EXPECT_EQ(run.exitCode, 0) << run.log.toStdString();
    const QStringList expected{
        "WidgetSnapshot wrote widget-small-light.png", "WidgetSnapshot wrote widget-medium-light.png",
        "WidgetSnapshot wrote widget-small-dark.png", "WidgetSnapshot wrote widget-medium-dark.png"};
    EXPECT_EQ(run.snapshotLines.join('\n').toStdString(), expected.join('\n').toStdString()) << run.log.toStdString();
    const QStringList files = QDir(QString::fromStdString(output.string())).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"widget-medium-dark.json", "widget-medium-dark.png", "widget-medium-light.json",
                                  "widget-medium-light.png", "widget-small-dark.json", "widget-small-dark.png",
                                  "widget-small-light.json", "widget-small-light.png"}));
    // Every image is the card at its size, the first one too (drawn only once the window was shown).
    struct Image {
        const char* file;
        QSize size;
        QColor canvas;
    };
    const Image images[] = {
        {"widget-small-light.png", {170, 170}, QColor::fromRgbF(0.933f, 0.91f, 0.859f)},
        {"widget-medium-light.png", {364, 170}, QColor::fromRgbF(0.933f, 0.91f, 0.859f)},
        {"widget-small-dark.png", {170, 170}, QColor::fromRgbF(0.043f, 0.047f, 0.075f)},
        {"widget-medium-dark.png", {364, 170}, QColor::fromRgbF(0.043f, 0.047f, 0.075f)},
    };
    for (const auto& image : images) {
        const QImage png(QString::fromStdString((output / image.file).string()));
        EXPECT_EQ(png.size(), image.size) << image.file;
        // Bottom middle, inside the card and below its content.
        const QColor pixel = png.pixelColor(png.width() / 2, png.height() - 6);
        EXPECT_LE(std::abs(pixel.red() - image.canvas.red()) + std::abs(pixel.green() - image.canvas.green()) +
                      std::abs(pixel.blue() - image.canvas.blue()),
                  6)
            << image.file << " " << pixel.name().toStdString();
    }
    QFile texts(QString::fromStdString((output / "widget-medium-dark.json").string()));
    ASSERT_TRUE(texts.open(QIODevice::ReadOnly));
    EXPECT_TRUE(texts.readAll().contains("Top modules"));
    EXPECT_FALSE(fs::exists(home.path() / ".config/autostart"));
    EXPECT_FALSE(fs::exists(home.path() / ".local/share/Corvane/widget-defaults.json"));
    // Nor any cache of Qt's or the driver's.
    QStringList cached;
    if (fs::exists(home.path() / ".cache")) {
        for (const auto& entry : fs::recursive_directory_iterator(home.path() / ".cache")) {
            if (entry.is_regular_file()) cached << QString::fromStdString(entry.path().string());
        }
    }
    EXPECT_EQ(cached, QStringList{}) << cached.join('\n').toStdString();
}

TEST(WidgetSnapshotModeTest, ACaptureThatCouldNotBeWrittenEndsTheRunWithAFailure) {
    struct Case {
        const char* name;
        const char* folder;  // below the home; "blocked" is a file there
        QString appearances;
        QStringList lines;
    };
    const Case cases[] = {
        {"a name no file can have", "out", "light,a/b",
         {"WidgetSnapshot wrote widget-small-light.png", "WidgetSnapshot wrote widget-medium-light.png",
          "WidgetSnapshot failed to render widget-small-a/b.png", "WidgetSnapshot failed to render widget-medium-a/b.png"}},
        {"a folder that cannot be made", "blocked/out", "dark",
         {"WidgetSnapshot failed to render widget-small-dark.png", "WidgetSnapshot failed to render widget-medium-dark.png"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const TempDir home;
        home.write("blocked", "a file");
        const auto run = runWidgetSnapshotMode(home, home.path() / row.folder, row.appearances);
        EXPECT_EQ(run.exitCode, 1) << run.log.toStdString();
        EXPECT_EQ(run.snapshotLines.join('\n').toStdString(), row.lines.join('\n').toStdString()) << run.log.toStdString();
        EXPECT_FALSE(fs::exists(home.path() / "out/a"));
    }
}

} // namespace
} // namespace corvane::widget::testing
