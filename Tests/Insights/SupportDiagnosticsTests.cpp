/*
 * Builds support bundles from stores and a fake machine kept in a temporary folder, then checks
 * the text summaries and the exported JSON file. The fixture hands out stores and a builder that
 * share the same file paths, so what a test saves through one store is what the next builder
 * reads. Summary lines are checked by position, so adding or moving a line in a section shifts the
 * indexes used here. Further tests make sure that private values do not reach the export and that
 * writing the file replaces, protects or fails as expected.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CorvaneCore/Insights/SupportDiagnostics.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

// Stores and a machine view inside one temporary folder: the home is the folder itself.
struct DiagnosticsFixture {
    // Declared before support, whose initializer calls home.path(); members are initialized in
    // order of declaration.
    testing::TempDir home;
    std::filesystem::path support = home.path() / ".local/share/Corvane";

    // Each call makes a new store object on the same file, so state passes between calls through
    // the disk and not through memory.
    SettingsStore settings() const { return SettingsStore(support / "settings.json"); }
    ActivityStore activity() const { return ActivityStore(support / "activity.json"); }
    ActionAuditStore audit() const { return ActionAuditStore(support / "action-audit.json"); }

    // Points the home, the system root and the monitor's proc, sys and dev folders into the
    // temporary folder, so the counts come from what a test wrote there. The variables replace the
    // process environment and are empty unless a test passes some.
    SupportDiagnosticsBuilder builder(std::map<std::string, std::string> variables = {}) const {
        SupportDiagnosticsEnvironment environment;
        environment.homeDirectory = home.path();
        environment.systemRoot = home.path();
        environment.distributionPolicy = CorvaneDistributionPolicy("direct");
        environment.monitorSources.storageFolder = home.path();
        environment.monitorSources.procRoot = home.path() / "proc";
        environment.monitorSources.sysRoot = home.path() / "sys";
        environment.monitorSources.devRoot = home.path() / "dev";
        // Addresses come from a callback and not from a file, so it is replaced with one that
        // returns none; otherwise the host's own addresses could enter the summary.
        environment.monitorSources.ipv4Addresses = [] { return std::map<std::string, std::string>{}; };
        environment.environment = std::move(variables);
        return SupportDiagnosticsBuilder(settings(), activity(), audit(),
                                         ProtectionStateStore{support / "protection-state.json"},
                                         NetworkThroughputHistoryStore::agentStore(support / "throughput.json"),
                                         environment);
    }
};

// Returns the line at a zero-based index, or an empty string when the text is shorter. An expected
// empty line would therefore look the same as a missing one.
std::string diagnosticsLine(const std::string& text, std::size_t index) {
    std::istringstream stream(text);
    std::string line;
    for (std::size_t at = 0; std::getline(stream, line); ++at) {
        if (at == index) return line;
    }
    return {};
}

TEST(SupportDiagnostics, EmptyStoresGiveDefaultSummaries) {
    DiagnosticsFixture fixture;
    const auto bundle = fixture.builder().build(dateFromUnixSeconds(1000));
    EXPECT_EQ(bundle.generatedAt, dateFromUnixSeconds(1000));
    EXPECT_EQ(bundle.preview, SupportDiagnosticsBuilder::preview());
    // The seven sections are activity, audit, requirements, protection, system, settings and
    // permissions. The count makes a new section fail here until the test takes account of it.
    ASSERT_EQ(bundle.payload.size(), 7U);
    // A store without events gives an empty section, not a missing key.
    EXPECT_EQ(bundle.payload.at("activity"), "");
    EXPECT_EQ(bundle.payload.at("audit"), "");
    EXPECT_EQ(bundle.payload.at("requirements"), "implemented=195");
    EXPECT_EQ(diagnosticsLine(bundle.payload.at("protection"), 0), "lastThreatCount=0");
    EXPECT_EQ(diagnosticsLine(bundle.payload.at("system"), 8), "networkThroughputSamples=0");
    EXPECT_EQ(diagnosticsLine(bundle.payload.at("settings"), 8), "automaticUpdatesEnabled=true");
    const auto permissions = bundle.payload.at("permissions");
    EXPECT_EQ(diagnosticsLine(permissions, 0), "overallStatus=needsAction");
    // Nothing here needs the helper; the layout as named misses it (no helper tool under the
    // fixture's system root).
    EXPECT_NE(permissions.find("privilegedHelper=notRequired:none"), std::string::npos);
    // The same empty folder with one variable changed: the macOS layout turns the helper row from
    // "notRequired:none" into a row that asks for the installation.
    EXPECT_NE(fixture.builder({{"CORVANE_HOME_LAYOUT", "macos"}})
                  .build(Date{})
                  .payload.at("permissions")
                  .find("privilegedHelper=needsAction:installPrivilegedHelper"),
              std::string::npos);
    for (const auto& item : bundle.preview) EXPECT_FALSE(item.includesPersonalData);
}

// The network and device lines count what the machine has, whatever the menu shows.
TEST(SupportDiagnostics, SystemLinesCountTheInterfacesAndDevicesOfProcAndSys) {
    DiagnosticsFixture fixture;
    // Four interfaces with counters: lo and eth0 and wlan0 have traffic, usb0 has none. The count
    // expected below is 2, so loopback traffic does not make lo an active interface.
    fixture.home.write("proc/net/dev",
                       "Inter-|   Receive                                                |  Transmit\n"
                       " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop "
                       "fifo colls carrier compressed\n"
                       "    lo:  900 9 0 0 0 0 0 0  900 9 0 0 0 0 0 0\n"
                       "  eth0: 6789012 12345 0 0 0 0 0 0 345678 2345 0 0 0 0 0 0\n"
                       " wlan0: 5000 50 0 0 0 0 0 0 7000 70 0 0 0 0 0 0\n"
                       "  usb0: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
    fixture.home.write("proc/self/mountinfo", "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n");
    // All three get the same flags, so these cannot tell usb0 from the others; its state is down
    // and its counters are zero.
    for (const auto& [name, state] : {std::pair{"eth0", "up"}, {"wlan0", "up"}, {"usb0", "down"}}) {
        fixture.home.write(std::string("sys/class/net/") + name + "/operstate", std::string(state) + "\n");
        fixture.home.write(std::string("sys/class/net/") + name + "/flags", "0x1003\n");
    }
    // Writes one folder per USB entry and one file per attribute, each ending in a newline as in
    // sysfs, so the reader has to trim the values.
    const auto usb = [&](const std::string& name, const std::map<std::string, std::string>& attributes) {
        fixture.home.mkdir("sys/bus/usb/devices/" + name);
        for (const auto& [key, value] : attributes) fixture.home.write("sys/bus/usb/devices/" + name + "/" + key, value + "\n");
    };
    // Three entries lead to one device. Class 09 marks usb1 as a hub, and the colon in 1-1:1.0
    // marks an interface of the device 1-1.
    usb("usb1", {{"product", "xHCI Host Controller"}, {"bDeviceClass", "09"}, {"idVendor", "1d6b"}});
    usb("1-1", {{"product", "USB Receiver"}, {"bDeviceClass", "00"}, {"idVendor", "046d"}, {"idProduct", "c52b"},
                {"manufacturer", "Logitech"}, {"speed", "12"}});
    usb("1-1:1.0", {{"bInterfaceClass", "03"}});

    const auto system = fixture.builder().build(Date{}).payload.at("system");
    EXPECT_EQ(diagnosticsLine(system, 6), "activeNetworkInterfaces=2");
    EXPECT_EQ(diagnosticsLine(system, 7), "connectedDevices=1"); // the receiver; hubs and interfaces are parts
}

TEST(SupportDiagnostics, SummariesCountWithoutNamingAnything) {
    DiagnosticsFixture fixture;
    CorvaneSettings settings;
    settings.enabledModules = {CorvaneModule::files, CorvaneModule::apps, CorvaneModule::clean};
    // Private text is planted in four places: an excluded path, an ignored candidate key, the
    // event messages and the metadata of the settings event. The export below is searched for all
    // of it.
    settings.excludedPaths = {(fixture.home.path() / "Secret Project").string()};
    settings.ignoredCandidateKeys = {"clean|userCache|token-ghp_abcdef1234567890|"};
    fixture.settings().save(settings);
    for (int index = 0; index < 3; ++index) {
        // The type is not set, so these events count under the default one, which the summary
        // shows as scanCompleted.
        ActivityEvent scan;
        scan.date = dateFromUnixSeconds(100 + index);
        scan.message = "Scanned " + fixture.home.path().string();
        fixture.activity().append(scan);
    }
    ActivityEvent change;
    change.type = ActivityEventType::settingsChanged;
    change.date = dateFromUnixSeconds(200);
    change.metadata = {{"token", "token-ghp_abcdef1234567890"}};
    fixture.activity().append(change);

    const auto bundle = fixture.builder().build(dateFromUnixSeconds(1000));
    // The modules were given as files, apps, clean but are listed alphabetically, so the text does
    // not depend on the order in which they were enabled.
    EXPECT_EQ(diagnosticsLine(bundle.payload.at("settings"), 0), "enabledModules=apps,clean,files");
    EXPECT_EQ(diagnosticsLine(bundle.payload.at("settings"), 2), "exclusionCount=1");
    EXPECT_EQ(bundle.payload.at("activity"), "scanCompleted=3\nsettingsChanged=1");

    const auto file = fixture.builder().exportBundle(fixture.home.path() / "exports", dateFromUnixSeconds(1000));
    std::ifstream in(file);
    // Searches the raw file and not the parsed payload, so a leak in a key or in the preview is
    // found too.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& secret : {fixture.home.path().string(), std::string("Secret Project"),
                                     std::string("ghp_abcdef1234567890")}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }

    settings.enabledModules.clear();
    fixture.settings().save(settings);
    // With no modules the line keeps its key and has an empty value. A missing line would read as
    // an empty string and fail.
    EXPECT_EQ(diagnosticsLine(fixture.builder().build(Date{}).payload.at("settings"), 0), "enabledModules=");
}

TEST(SupportDiagnostics, ExportNamesTheFileBySecondsAndReplacesIt) {
    DiagnosticsFixture fixture;
    // Neither folder exists yet, so the export has to create both levels.
    const auto folder = fixture.home.path() / "new/exports";
    const Date first = dateFromUnixSeconds(1'700'000'000) + std::chrono::milliseconds(250);
    // The two dates are 250 and 900 milliseconds into the same second. The name uses whole seconds
    // rounded down, so the later one also gives 1700000000 and not 1700000001.
    const Date later = dateFromUnixSeconds(1'700'000'000) + std::chrono::milliseconds(900);
    const auto path = fixture.builder().exportBundle(folder, first);
    EXPECT_EQ(path, folder / "Corvane-Diagnostics-1700000000.json");
    EXPECT_EQ(fixture.builder().exportBundle(folder, later), path);

    // One entry shows that the second export replaced the first and that no temporary file stays
    // behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    EXPECT_EQ(files, 1U);
    std::ifstream in(path);
    const auto decoded = Json::parse(in).get<SupportDiagnosticBundle>();
    EXPECT_EQ(unixSeconds(decoded.generatedAt), 1'700'000'000);
    EXPECT_EQ(decoded.preview, SupportDiagnosticsBuilder::preview());
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions, which must let the owner alone
    // read and write the bundle.
    EXPECT_EQ(info.st_mode & 0777, 0600U);
}

TEST(SupportDiagnostics, ExportIntoAFileReportsAndWritesNothing) {
    DiagnosticsFixture fixture;
    const auto blocker = fixture.home.write("blocked", "not a folder");
    // The export folder is first the file itself and then a path below it. No folder can be made
    // in either case, and both must report a CorvaneError.
    for (const auto& target : {blocker, blocker / "below"}) {
        EXPECT_THROW((void)fixture.builder().exportBundle(target, dateFromUnixSeconds(5)), CorvaneError) << target;
    }
    // Reads the file again to show that the failed exports neither replaced nor truncated it.
    std::ifstream in(blocker);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "not a folder");
}

} // namespace
} // namespace corvane
