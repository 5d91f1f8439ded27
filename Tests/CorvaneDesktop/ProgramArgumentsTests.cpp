// The desktop programs' command line: the parser's table, and the agent and the widget as built
// refusing what they do not take before anything starts (nothing written in their home).

#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneDesktop/ProgramArguments.hpp"
#include "Support/TempDir.hpp"

namespace corvane::desktop {
namespace {

const std::vector<ProgramOption> kOptions{{"--family", {"small", "medium"}, "the size"}};

TEST(ProgramArgumentsTest, TakesOnlyDeclaredOptionsWithValuesFromTheirSet) {
    struct Case {
        std::vector<const char*> arguments;
        std::optional<int> exitStatus;
        std::optional<std::string> family;
        const char* saying;  // the first line printed; "" when the program starts
    };
    const Case cases[] = {
        {{}, std::nullopt, std::nullopt, ""},
        {{"--family", "medium"}, std::nullopt, "medium", ""},
        {{"--family=small"}, std::nullopt, "small", ""},
        {{"--family", "small", "--family", "medium"}, std::nullopt, "medium", ""},
        {{"--family"}, 2, std::nullopt, "Prog: --family needs a value"},
        {{"--family="}, 2, std::nullopt, "Prog: --family does not take \"\""},
        {{"--family", "huge"}, 2, std::nullopt, "Prog: --family does not take \"huge\""},
        {{"--family", "--bogus"}, 2, std::nullopt, "Prog: --family does not take \"--bogus\""},
        {{"--bogus-option"}, 2, std::nullopt, "Prog: unknown option --bogus-option"},
        {{"--family", "small", "-platform"}, 2, std::nullopt, "Prog: unknown option -platform"},
        {{"medium"}, 2, std::nullopt, "Prog: unexpected argument medium"},
        {{"--help"}, 0, std::nullopt, "Usage: Prog [--family small|medium]"},
        {{"--family", "huge", "-h"}, 2, std::nullopt, "Prog: --family does not take \"huge\""},
        {{"-h", "--bogus"}, 0, std::nullopt, "Usage: Prog [--family small|medium]"},
    };
    for (const auto& row : cases) {
        std::vector<const char*> argv{"Prog"};
        argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
        const auto parsed = ProgramArguments::parse("Prog", kOptions, static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(parsed.exitStatus, row.exitStatus);
        EXPECT_EQ(parsed.value("--family"), row.family);
        EXPECT_EQ(parsed.output.substr(0, parsed.output.find('\n')), row.saying);
        // A refusal or help carries the whole usage.
        if (row.exitStatus) {
            EXPECT_NE(parsed.output.find("--help, -h"), std::string::npos) << parsed.output;
        }
    }
}

#if defined(CORVANE_MENU_PROGRAM) && defined(CORVANE_WIDGET_PROGRAM)

// Run without a display or a bus: a start that got past its arguments would fail in other ways,
// and these must end first, cleanly, with the usage where the status says.
TEST(ProgramArgumentsTest, TheAgentAndTheWidgetRefuseBeforeTheyStart) {
    struct Case {
        const char* program;
        QStringList arguments;
        int exitStatus;
        const char* stdoutStart;
        const char* stderrStart;
    };
    const Case cases[] = {
        {CORVANE_MENU_PROGRAM, {"--help"}, 0, "Usage: CorvaneMenu", ""},
        {CORVANE_MENU_PROGRAM, {"-h"}, 0, "Usage: CorvaneMenu", ""},
        {CORVANE_MENU_PROGRAM, {"--bogus-option"}, 2, "", "CorvaneMenu: unknown option --bogus-option\nUsage: CorvaneMenu"},
        {CORVANE_MENU_PROGRAM, {"--family", "small"}, 2, "", "CorvaneMenu: unknown option --family\n"},
        {CORVANE_WIDGET_PROGRAM, {"--help"}, 0, "Usage: CorvaneWidget [--family small|medium]", ""},
        {CORVANE_WIDGET_PROGRAM, {"--family", "huge"}, 2, "", "CorvaneWidget: --family does not take \"huge\"\nUsage:"},
        {CORVANE_WIDGET_PROGRAM, {"--family"}, 2, "", "CorvaneWidget: --family needs a value\nUsage:"},
        {CORVANE_WIDGET_PROGRAM, {"--bogus-option"}, 2, "", "CorvaneWidget: unknown option --bogus-option\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.program) + " " + row.arguments.join(' ').toStdString());
        const corvane::testing::TempDir home;
        auto environment = QProcessEnvironment::systemEnvironment();
        const auto at = [&home](const char* relative) { return QString::fromStdString((home.path() / relative).string()); };
        environment.insert("HOME", at(""));
        environment.insert("XDG_DATA_HOME", at(".local/share"));
        environment.insert("XDG_CONFIG_HOME", at(".config"));
        environment.insert("XDG_CACHE_HOME", at(".cache"));
        environment.insert("XDG_RUNTIME_DIR", at("runtime"));
        environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + at("no-bus"));
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "CORVANE_SNAPSHOT_DIR"}) {
            environment.remove(name);
        }
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QString::fromLocal8Bit(row.program), row.arguments);
        ASSERT_TRUE(process.waitForFinished(60'000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), row.exitStatus);
        const std::string out = process.readAllStandardOutput().toStdString();
        const std::string err = process.readAllStandardError().toStdString();
        EXPECT_TRUE(out.starts_with(row.stdoutStart)) << out;
        EXPECT_TRUE(err.starts_with(row.stderrStart)) << err;
        if (!*row.stdoutStart) {
            EXPECT_EQ(out, "");
        }
        if (!*row.stderrStart) {
            EXPECT_EQ(err, "");
        }
        // Nothing started: no folder was made in the home.
        EXPECT_TRUE(std::filesystem::is_empty(home.path())) << "something was written";
    }
}

#endif

} // namespace
} // namespace corvane::desktop
