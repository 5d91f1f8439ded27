// Saving "Launch at login" on this desktop also starts the menu-bar agent in the running session,
// once, and switching it off ends the running one: through a recording starter for the rules, and
// as the built agent on a temporary home (its lock file and its process), with no login involved.

#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>

#include <signal.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "CorvaneCore/MenuSupport/MenuAgentStarter.hpp"
#include "CorvaneCore/MenuSupport/MenuInstanceLock.hpp"
#include "ViewModelOperationsFixture.hpp"

extern char** environ;

namespace corvane::app {
namespace {

namespace fs = std::filesystem;
using Outcome = MenuAgentStart::Outcome;

struct MenuAgentStartTest : vmtest::OperationsFixture {
    // The agent packaged in a bundle under the temporary home (a script that is never run).
    fs::path packagedAgent() const {
        const auto file = home.write("Corvane.app/Contents/Library/LoginItems/CorvaneMenu.app/Contents/MacOS/CorvaneMenu",
                                     "#!/bin/sh\n");
        ::chmod(file.c_str(), 0755);
        return file;
    }

    std::unique_ptr<CorvaneViewModel> modelWith(std::shared_ptr<MenuAgentStarting> starter, const fs::path& bundle) {
        services.menuAgent = std::move(starter);
        ViewModelContext context;
        context.applicationBundle = bundle;
        return makeModel(std::move(context));
    }

    static void saveLaunchAtLogin(CorvaneViewModel& model, bool on) {
        CorvaneSettings settings = model.settings();
        settings.menuLaunchAtLoginEnabled = on;
        model.setSettings(settings);
        model.saveSettings();
    }
};

TEST_F(MenuAgentStartTest, SwitchingTheLoginItemOnStartsTheAgentOnceAndOnlyOnThisDesktop) {
    const auto agent = packagedAgent();
    const auto autostart = CorvanePaths(home.path()).defaultMenuAutostartURL();

    // Freedesktop: the entry is written and the agent started; a second save finds it running.
    environment = {};
    auto starter = std::make_shared<InMemoryMenuAgentStarter>();
    auto model = modelWith(starter, home.path() / "Corvane.app");
    EXPECT_TRUE(starter->started.empty()) << "nothing starts it before a save";
    saveLaunchAtLogin(*model, true);
    EXPECT_TRUE(fs::exists(autostart));
    EXPECT_FALSE(fs::exists(home.path() / "Library/LaunchAgents")) << "no launch agent in a Linux home";
    EXPECT_TRUE(model->menuLoginItemState().matchesExpectedProgram);
    EXPECT_EQ(starter->started, std::vector<fs::path>{agent});
    EXPECT_EQ(model->menuLoginItemMessage().toStdString(), "Menu startup entry is installed.");
    saveLaunchAtLogin(*model, true);
    EXPECT_EQ(starter->started.size(), 1u);

    // Switched off: the entry goes and the running agent is ended, once; saving again while off
    // ends none (an agent the user started by hand stays).
    saveLaunchAtLogin(*model, false);
    EXPECT_FALSE(fs::exists(autostart));
    EXPECT_EQ(starter->started.size(), 1u);
    EXPECT_EQ(starter->stopped, 1);
    starter->running = true;
    saveLaunchAtLogin(*model, false);
    EXPECT_EQ(starter->stopped, 1);

    // A start that fails is said after the installed state; the entry stays for the next login.
    auto refusing = std::make_shared<InMemoryMenuAgentStarter>();
    refusing->failure = "Corvane Menu could not be started from " + agent.string() + ".";
    auto failing = modelWith(refusing, home.path() / "Corvane.app");
    saveLaunchAtLogin(*failing, true);
    EXPECT_TRUE(fs::exists(autostart));
    EXPECT_EQ(failing->menuLoginItemMessage().toStdString(), "Menu startup entry is installed. " + *refusing->failure);

    // No agent to install: nothing is started.
    auto noAgent = std::make_shared<InMemoryMenuAgentStarter>();
    auto elsewhere = modelWith(noAgent, home.path() / "Other/Corvane.app");
    saveLaunchAtLogin(*elsewhere, true);
    EXPECT_TRUE(noAgent->started.empty());

    // The macOS layout keeps to the launch agent file, read at the next login.
    environment = {{"CORVANE_HOME_LAYOUT", "macos"}};
    auto macStarter = std::make_shared<InMemoryMenuAgentStarter>();
    auto mac = modelWith(macStarter, home.path() / "Corvane.app");
    saveLaunchAtLogin(*mac, true);
    EXPECT_TRUE(mac->menuLoginItemState().matchesExpectedProgram);
    EXPECT_TRUE(fs::is_regular_file(CorvanePaths(home.path()).defaultMenuLaunchAgentURL()));
    EXPECT_TRUE(macStarter->started.empty());
    macStarter->running = true;
    saveLaunchAtLogin(*mac, false);
    EXPECT_EQ(macStarter->stopped, 0);
}

// The built agent's processes whose runtime folder is `runtime` (so only this test's).
std::vector<pid_t> agentProcesses(const fs::path& agent, const fs::path& runtime) {
    std::error_code error;
    const auto program = fs::canonical(agent, error);
    const std::string marker = "XDG_RUNTIME_DIR=" + runtime.string();
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const auto name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code ignored;
        if (fs::read_symlink(entry.path() / "exe", ignored) != program) continue;
        std::ifstream file(entry.path() / "environ", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        std::size_t start = 0;
        while (start < text.size()) {
            const auto end = text.find('\0', start);
            if (text.compare(start, (end == std::string::npos ? text.size() : end) - start, marker) == 0) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
                break;
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
    return found;
}

bool waitUntil(const std::function<bool()>& done, int milliseconds = 60'000) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

// Hands each start to the real starter and keeps what it answered.
class RecordingStarter final : public MenuAgentStarting {
public:
    explicit RecordingStarter(MenuAgentStarter::Environment environment) : real_(std::move(environment)) {}
    MenuAgentStart startIfNotRunning(const fs::path& program) override {
        outcomes.push_back(real_.startIfNotRunning(program).outcome);
        return {outcomes.back(), {}};
    }
    MenuAgentStop stopIfRunning() override {
        stops.push_back(real_.stopIfRunning().outcome);
        return {stops.back(), {}};
    }
    std::vector<Outcome> outcomes;
    std::vector<MenuAgentStop::Outcome> stops;

private:
    MenuAgentStarter real_;
};

#ifdef CORVANE_APP_EXECUTABLE
TEST_F(MenuAgentStartTest, SavingStartsTheBuiltAgentInTheSessionOnceOnATemporaryHome) {
    // The bundle the build laid out, with the agent inside it.
    const fs::path bundle = fs::path(CORVANE_APP_EXECUTABLE).parent_path().parent_path().parent_path();
    const auto runtime = home.mkdir("runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    const auto agentHome = home.mkdir("agent-home");

    // The agent's session: this process's (display, sanitizer options), its home and runtime folder
    // the temporary ones, and a bus nobody listens on.
    MenuAgentStarter::Environment session;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos) session[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const char* name : {"CORVANE_SNAPSHOT_DIR", "CORVANE_SNAPSHOT_APPEARANCES", "CORVANE_MENU_SNAPSHOT_TICKS",
                             "CORVANE_HOME_LAYOUT"}) {
        session.erase(name);
    }
    session["HOME"] = agentHome.string();
    session["XDG_DATA_HOME"] = (agentHome / ".local/share").string();
    session["XDG_CONFIG_HOME"] = (agentHome / ".config").string();
    session["XDG_CACHE_HOME"] = (agentHome / ".cache").string();
    session["XDG_RUNTIME_DIR"] = runtime.string();
    session["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (home.path() / "no-bus").string();
    if (!session.contains("QT_QPA_PLATFORM")) session["QT_QPA_PLATFORM"] = "offscreen";

    environment = {};
    auto starter = std::make_shared<RecordingStarter>(session);
    auto model = modelWith(starter, bundle);
    const auto agent = model->menuExecutableURL();
    ASSERT_TRUE(fs::exists(agent)) << agent;
    // Whatever happens below, no agent of this test outlives it.
    struct Stop {
        fs::path agent, runtime;
        ~Stop() {
            for (const pid_t pid : agentProcesses(agent, runtime)) ::kill(pid, SIGTERM);
        }
    } stop{agent, runtime};

    const auto lockFolder = runtime / "corvane";
    EXPECT_FALSE(MenuInstanceLock::isHeld(lockFolder));
    saveLaunchAtLogin(*model, true);
    EXPECT_TRUE(fs::exists(CorvanePaths(home.path()).defaultMenuAutostartURL()));
    ASSERT_EQ(starter->outcomes, std::vector<Outcome>{Outcome::started});
    ASSERT_TRUE(waitUntil([&] { return MenuInstanceLock::isHeld(lockFolder); })) << "the agent took its lock";
    EXPECT_TRUE(fs::is_regular_file(lockFolder / MenuInstanceLock::fileName));
    const auto running = agentProcesses(agent, runtime);
    ASSERT_EQ(running.size(), 1u);

    // A second save finds it running and starts no other.
    saveLaunchAtLogin(*model, true);
    EXPECT_EQ(starter->outcomes, (std::vector<Outcome>{Outcome::started, Outcome::alreadyRunning}));
    EXPECT_EQ(agentProcesses(agent, runtime), running);

    EXPECT_EQ(MenuInstanceLock::holder(lockFolder), running.front());

    // Switched off, the entry goes and the running agent ends with its lock.
    saveLaunchAtLogin(*model, false);
    EXPECT_FALSE(fs::exists(CorvanePaths(home.path()).defaultMenuAutostartURL()));
    EXPECT_EQ(starter->outcomes.size(), 2u);
    EXPECT_EQ(starter->stops, std::vector<MenuAgentStop::Outcome>{MenuAgentStop::Outcome::stopped});
    EXPECT_TRUE(waitUntil([&] { return !MenuInstanceLock::isHeld(lockFolder); })) << "its lock ends with it";
    EXPECT_TRUE(waitUntil([&] { return agentProcesses(agent, runtime).empty(); })) << "and so does the agent";
    EXPECT_EQ(MenuInstanceLock::holder(lockFolder), std::nullopt);
}
#endif

} // namespace
} // namespace corvane::app
