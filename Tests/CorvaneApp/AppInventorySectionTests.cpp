// The apps module's applications section: the list's search and order, its states and texts, the
// detail panel, the default selection, the guarded read of an application's own image, and the
// section's model over a view model with a scripted inventory.

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "CorvaneApp/ModuleScreen/AppIconFile.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryModel.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryPresenter.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryPresentationVariant.hpp"
#include "CorvaneApp/ModuleScreen/OneLineText.hpp"
#include "CorvaneCore/Apps/DesktopApplications.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

struct InventoryApp {
    const char* name;
    std::int64_t size = 0;
    const char* publisher = nullptr;
    const char* identifier = nullptr;
};

std::vector<AppRecord> inventoryRecords(const std::vector<InventoryApp>& apps) {
    std::vector<AppRecord> records;
    for (std::size_t index = 0; index < apps.size(); ++index) {
        AppRecord record;
        record.name = apps[index].name;
        record.path = "/Applications/app" + std::to_string(index) + ".app";
        record.sizeBytes = apps[index].size;
        if (apps[index].publisher) record.publisher = apps[index].publisher;
        if (apps[index].identifier) record.bundleIdentifier = apps[index].identifier;
        record.installSource = "Direct";
        records.push_back(record);
    }
    return records;
}

std::vector<std::string> inventoryNames(const std::vector<AppRecord>& apps, const std::vector<std::size_t>& order) {
    std::vector<std::string> names;
    for (const auto position : order) names.push_back(apps[position].name);
    return names;
}

struct OrderCase {
    const char* label;
    std::vector<InventoryApp> apps;
    const char* query;
    bool enriching;
    std::vector<std::string> expected;
};

TEST(AppInventoryOrder, FiltersAndSortsAsTheListShowsThem) {
    constexpr std::int64_t GB = 1'000'000'000;
    const std::vector<OrderCase> cases = {
        {"measuring: by name, case aside", {{"Banana", 9 * GB}, {"apple", 1}}, "", true, {"apple", "Banana"}},
        {"measuring: same name in other case keeps the inventory's order",
         {{"Zed"}, {"apple"}, {"Apple"}},
         "",
         true,
         {"apple", "Apple", "Zed"}},
        {"measuring: the other way round too", {{"Apple"}, {"apple"}}, "", true, {"Apple", "apple"}},
        {"measured: largest first whatever the names", {{"Atlas", GB / 2}, {"Zed", 2 * GB}}, "", false, {"Zed", "Atlas"}},
        {"measured: equal sizes by name", {{"beta", 5}, {"Alpha", 5}}, "", false, {"Alpha", "beta"}},
        {"measured: size 0 after every positive size", {{"Aardvark", 0}, {"Zulu", 1}}, "", false, {"Zulu", "Aardvark"}},
        {"blanks only filter nothing", {{"Atlas"}, {"Brio"}}, " \n ", true, {"Atlas", "Brio"}},
        {"name, any case, query trimmed", {{"Atlas"}, {"Brio"}}, "  ATL ", true, {"Atlas"}},
        {"a pasted line break inside is not searched for", {{"git"}, {"gitk"}, {"Brio"}}, "gi\nt", true, {"git", "gitk"}},
        {"nor a tab or carriage return", {{"git"}, {"Brio"}}, "g\ti\r\nt", true, {"git"}},
        {"publisher only, any case",
         {{"Atlas", 0, "Acme Labs"}, {"Brio", 0, "Other"}},
         "acme",
         true,
         {"Atlas"}},
        {"bundle identifier only, any case",
         {{"Atlas", 0, nullptr, "com.example.atlas"}, {"Brio", 0, nullptr, "org.brio"}},
         "COM.EXAMPLE",
         true,
         {"Atlas"}},
        {"beyond ASCII", {{"\u00C9clair"}, {"Brio"}}, "\u00E9CL", true, {"\u00C9clair"}},
        {"nothing matches", {{"Atlas"}}, "zzz", false, {}},
    };
    for (const auto& c : cases) {
        const auto records = inventoryRecords(c.apps);
        const AppInventoryIndex index(records, "en_US");
        EXPECT_EQ(inventoryNames(records, index.filteredOrder(c.query, c.enriching)), c.expected) << c.label;
    }
}

// ---- Presenter

struct PresenterInputs {
    std::vector<AppRecord> apps;
    std::set<std::string> enriched;
    AppInventoryInput input;

    explicit PresenterInputs(std::vector<AppRecord> records) : apps(std::move(records)) {
        input.apps = &apps;
        input.enrichedPaths = &enriched;
        input.preferredLocaleIdentifier = "en_US";
        input.formatting = {"en_US", "UTC"};
        input.dateLocaleIdentifier = "en_US";
        input.layout = HomeLayoutKind::macOS;
        reorder();
    }
    void reorder() { input.order = AppInventoryIndex(apps, "en_US").filteredOrder(input.query, input.appEnrichmentInProgress); }
    AppInventoryPresentation present() { return AppInventoryPresenter::present(input); }
};

TEST(AppInventoryPresenter, StatesHeaderAndSearchRow) {
    PresenterInputs none({});
    auto empty = none.present();
    EXPECT_EQ(empty.state, AppInventoryState::empty);
    EXPECT_EQ(empty.title, "Applications on this Mac");
    EXPECT_EQ(empty.emptyTitle, "No applications loaded");
    EXPECT_EQ(empty.emptyDetail, "Corvane can list removable applications, measure their size, and review related "
                                 "support files before uninstalling.");
    EXPECT_EQ(empty.emptyActionTitle, "Load applications");
    none.input.appInventoryMessage = "No removable applications were found in the standard application folders.";
    EXPECT_EQ(none.present().emptyDetail, none.input.appInventoryMessage);
    none.input.layout = HomeLayoutKind::freedesktop;
    EXPECT_EQ(none.present().title, "Applications on this computer");

    // Reading wins over everything else, and Refresh waits for it (and for an action batch).
    none.input.isScanningAppInventory = true;
    auto loading = none.present();
    EXPECT_EQ(loading.state, AppInventoryState::loading);
    EXPECT_EQ(loading.refreshTitle, "Loading\u2026");
    EXPECT_FALSE(loading.refreshEnabled);
    none.input.isScanningAppInventory = false;
    EXPECT_TRUE(none.present().refreshEnabled);
    EXPECT_EQ(none.present().refreshTitle, "Refresh");
    none.input.isExecutingActions = true;
    EXPECT_FALSE(none.present().refreshEnabled);

    PresenterInputs some(inventoryRecords({{"Atlas"}, {"Brio"}, {"Cobalt"}}));
    some.input.query = "   ";
    some.input.appEnrichmentInProgress = true;
    some.reorder();
    auto browsing = some.present();
    EXPECT_EQ(browsing.state, AppInventoryState::browsing);
    EXPECT_EQ(browsing.countText, "3 of 3 apps");
    EXPECT_TRUE(browsing.showsClearButton);
    EXPECT_TRUE(browsing.showsMeasuring);
    EXPECT_EQ(browsing.tiles.size(), 3u);

    some.input.query = "zzz";
    some.reorder();
    auto noMatch = some.present();
    EXPECT_EQ(noMatch.state, AppInventoryState::noMatch);
    EXPECT_EQ(noMatch.countText, "0 of 3 apps");
    EXPECT_EQ(noMatch.emptyTitle, "No matching applications");
    EXPECT_EQ(noMatch.emptyDetail, "Try a different application name, publisher, or bundle identifier.");
    EXPECT_EQ(noMatch.emptyActionTitle, "Clear search");
    some.input.query = "";
    EXPECT_FALSE(some.present().showsClearButton);
}

TEST(AppInventoryPresenter, TilesAndPanelBeforeAndAfterMeasuring) {
    auto records = inventoryRecords({{"<b>x</b>\nsecond line", 2'000'000'000, nullptr, "com.example.x"}});
    records[0].version = "2.1\r\n(beta)";
    records[0].architecture = "unknown";
    records[0].signatureStatus = "";
    records[0].path = "/Applications/Tools/X.app";
    PresenterInputs in(records);
    in.input.selectedAppPath = records[0].path;

    auto before = in.present();
    ASSERT_EQ(before.tiles.size(), 1u);
    EXPECT_EQ(before.tiles[0].name, "<b>x</b> second line");
    EXPECT_EQ(before.tiles[0].sizeText, "Measuring\u2026");
    EXPECT_EQ(before.tiles[0].accessibilityValue, "Measuring size, selected");
    ASSERT_TRUE(before.panel);
    EXPECT_EQ(before.panel->pills, (std::vector<AppInventoryPill>{{"Checking signature", "neutral"}, {"Direct", "neutral"}}));
    EXPECT_EQ(before.panel->rows[0].value, "Measuring\u2026");
    EXPECT_EQ(before.panel->rows[1].value, "Measuring\u2026");
    EXPECT_EQ(before.panel->versionText, "Version 2.1 (beta)");
    EXPECT_EQ(before.panel->publisherText, "com.example.x");
    EXPECT_EQ(before.panel->rows[2].label, "Location");
    EXPECT_EQ(before.panel->rows[2].value, "/Applications/Tools");
    EXPECT_EQ(before.panel->uninstallAccessibilityLabel, "Review uninstall for <b>x</b>\nsecond line");

    in.enriched.insert(records[0].path);
    auto after = in.present();
    EXPECT_EQ(after.tiles[0].sizeText, "2 GB");
    EXPECT_EQ(after.tiles[0].accessibilityValue, "2 GB, selected");
    EXPECT_EQ(after.panel->pills, (std::vector<AppInventoryPill>{{"Unsigned", "energy"}, {"Direct", "neutral"}}));
    EXPECT_EQ(after.panel->rows[0].value, "2 GB");
    EXPECT_EQ(after.panel->rows[1].value, "Not recorded");

    in.apps[0].signatureStatus = "valid";
    in.apps[0].architecture = "x86_64";
    in.apps[0].publisher = "Example Ltd";
    in.apps[0].version.reset();
    in.apps[0].lastOpenedAt = Date{std::chrono::seconds(1'765'000'000)};
    auto signedApp = in.present();
    EXPECT_EQ(signedApp.panel->pills, (std::vector<AppInventoryPill>{{"Signed", "brand"}, {"x86_64", "neutral"},
                                                                     {"Direct", "neutral"}}));
    EXPECT_EQ(signedApp.panel->publisherText, "Example Ltd");
    EXPECT_EQ(signedApp.panel->versionText, "");
    EXPECT_EQ(signedApp.panel->rows[1].value, "Dec 6, 2025");

    // Unselected tiles say nothing more; no publisher and no identifier read "Unknown publisher".
    in.apps[0].publisher.reset();
    in.apps[0].bundleIdentifier.reset();
    EXPECT_EQ(in.present().panel->publisherText, "Unknown publisher");
    in.input.selectedAppPath.reset();
    auto unselected = in.present();
    EXPECT_FALSE(unselected.panel);
    EXPECT_EQ(unselected.tiles[0].accessibilityValue, "2 GB");
}

TEST(AppInventoryPresenter, ReviewUninstallWaitsForScansBatchesAndPlanning) {
    PresenterInputs in(inventoryRecords({{"Atlas"}}));
    in.input.selectedAppPath = in.apps[0].path;
    struct Case {
        bool preparing, scanning, executing;
        const char* title;
        bool enabled;
    };
    for (const auto& c : std::vector<Case>{{false, false, false, "Review uninstall", true},
                                           {false, true, false, "Review uninstall", false},
                                           {false, false, true, "Review uninstall", false},
                                           {true, false, false, "Reviewing\u2026", false}}) {
        in.input.isPreparingAppUninstall = c.preparing;
        in.input.isScanning = c.scanning;
        in.input.isExecutingActions = c.executing;
        const auto panel = *in.present().panel;
        EXPECT_EQ(panel.uninstallTitle, c.title);
        EXPECT_EQ(panel.uninstallEnabled, c.enabled) << c.preparing << c.scanning << c.executing;
    }
}

TEST(AppInventoryPresenter, DefaultSelectionAndTheSelectedApplication) {
    const auto apps = inventoryRecords({{"Brio"}, {"Atlas"}, {"Cobalt"}});
    const std::vector<std::size_t> order{1, 0};  // Cobalt hidden by the search
    using P = std::optional<std::string>;
    EXPECT_EQ(AppInventoryPresenter::defaultSelection(apps, order, std::nullopt), P(apps[1].path));
    EXPECT_EQ(AppInventoryPresenter::defaultSelection(apps, order, P("/gone.app")), P(apps[1].path));
    // A selection the search hides stays, and so does its panel.
    EXPECT_EQ(AppInventoryPresenter::defaultSelection(apps, order, P(apps[2].path)), P(apps[2].path));
    EXPECT_EQ(AppInventoryPresenter::selectedApp(apps, apps[2].path), &apps[2]);
    EXPECT_EQ(AppInventoryPresenter::defaultSelection(apps, {}, P("/gone.app")), std::nullopt);
    EXPECT_EQ(AppInventoryPresenter::selectedApp(apps, std::nullopt), nullptr);
}

TEST(AppInventoryText, LineBreaksInOneLineFieldsReadAsBlanks) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "plain"},           {"a\nb", "a b"},          {"a\r\nb", "a b"},
        {"a\rb\vc\fd", "a b c d"},    {"a\u2028b\u2029c", "a b c"}, {"a\u0085b", "a b"},
        {"\u00E9t\u00E9", "\u00E9t\u00E9"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(oneLineText(text), expected) << text;
}

// ---- The application's own image

TEST(AppIconFile, ReadsOnlyARegularFileBelowItsRootReachedWithoutLinks) {
    corvane::testing::TempDir folder;
    const auto bundle = folder.mkdir("Tools/X.app");
    const auto icon = folder.write("Tools/X.app/Contents/Resources/icon.png", "PNGDATA");
    std::filesystem::create_symlink(icon, bundle / "linked.png");
    std::filesystem::create_directory_symlink(bundle / "Contents", bundle / "LinkedContents");
    ASSERT_EQ(::mkfifo((bundle / "pipe.png").c_str(), 0600), 0);
    {
        std::ofstream large(bundle / "large.png", std::ios::binary);
        large.seekp(AppIconFile::maximumBytes);
        large.put('x');
    }
    const auto linkedRoot = folder.path() / "LinkedTools";
    std::filesystem::create_directory_symlink(folder.path() / "Tools", linkedRoot);

    const std::string b = bundle.string();
    EXPECT_EQ(AppIconFile::read({b, icon.string()}), std::optional<std::string>("PNGDATA"));
    EXPECT_EQ(AppIconFile::read({"/", icon.string()}), std::optional<std::string>("PNGDATA"));
    const std::vector<std::pair<const char*, AppIconSource>> refused = {
        {"a link as the file", {b, b + "/linked.png"}},
        {"a link on the way", {b, b + "/LinkedContents/Resources/icon.png"}},
        {"a link above the root", {"/", (linkedRoot / "X.app/Contents/Resources/icon.png").string()}},
        {"a pipe", {b, b + "/pipe.png"}},
        {"larger than 8 MiB", {b, b + "/large.png"}},
        {"outside the root", {b + "/Contents/Resources", b + "/../X.app/Contents/Resources/icon.png"}},
        {"not below the root", {b + "/Contents", "/etc/passwd"}},
        {"relative", {b, "Contents/Resources/icon.png"}},
        {"a folder", {b, b + "/Contents"}},
        {"missing", {b, b + "/none.png"}},
    };
    for (const auto& [label, source] : refused) EXPECT_EQ(AppIconFile::read(source), std::nullopt) << label;
}

TEST(AppIconFile, TheSourceKeepsABundlesImageInsideTheBundleAndTheAddressRoundTrips) {
    AppRecord app;
    app.path = "/Applications/X.app";
    const std::vector<std::pair<std::optional<std::string>, AppIconSource>> cases = {
        {std::nullopt, {}},
        {"/Applications/X.app/Contents/Resources/AppIcon.icns",
         {"/Applications/X.app", "/Applications/X.app/Contents/Resources/AppIcon.icns"}},
        {"/usr/share/icons/hicolor/48x48/apps/x.png", {"/", "/usr/share/icons/hicolor/48x48/apps/x.png"}},
        {"/Applications/X.app/../Y.app/icon.png", {}},
        {"icons/x.png", {}},
    };
    for (const auto& [iconPath, expected] : cases) {
        app.iconPath = iconPath;
        const auto source = AppInventoryPresenter::iconSource(app);
        EXPECT_EQ(source, expected) << iconPath.value_or("none");
        if (source.present()) {
            const QString address = appIconAddress(source);
            const QString prefix = QStringLiteral("image://appicon/");
            ASSERT_TRUE(address.startsWith(prefix));
            EXPECT_EQ(appIconSourceFromID(address.mid(prefix.size())), source);
        }
    }
    EXPECT_EQ(appIconSourceFromID(QStringLiteral("%2Fa%20b/%2Fx%25%2Fy%C3%A9")), (AppIconSource{"/a b", "/x%/y\u00E9"}));
}

// A Flatpak exports its icon as a link into its deploy folder: the tile shows that image, while
// an icon linked to a file outside the icon places and the app's folder still shows the symbol.
TEST(AppIconFile, AnExportedLinkShowsAndALinkOutOfTheIconPlacesDoesNot) {
    corvane::testing::TempDir folder;
    const auto deploy = folder.mkdir("flatpak/app/org.example.Paint/x86_64/stable/0123abcd");
    folder.write("flatpak/app/org.example.Paint/x86_64/stable/0123abcd/export/share/icons/hicolor/48x48/apps/paint.png",
                 "PAINT");
    folder.write("secret/key.png", "PRIVATE");
    const auto icons = folder.mkdir("flatpak/exports/share/icons/hicolor/48x48/apps");
    std::filesystem::create_symlink("../../../../../../app/org.example.Paint/x86_64/stable/0123abcd/export/share/icons/"
                                    "hicolor/48x48/apps/paint.png",
                                    icons / "paint.png");
    std::filesystem::create_symlink(folder.path() / "secret/key.png", icons / "key.png");
    DesktopApplicationSources sources;
    sources.homeFolder = folder.path();
    sources.systemRoot = folder.path();
    sources.userDataFolder = folder.path() / "flatpak/exports/share";
    ScanContext context;
    context.homeDirectory = folder.path();

    const auto shown = [&](const char* iconName) {
        AppRecord app;
        app.path = std::filesystem::canonical(deploy).string();
        app.metadata["iconName"] = iconName;
        return AppIconFile::read(AppInventoryPresenter::iconSource(DesktopApplications::enriched(app, sources, context)));
    };
    EXPECT_EQ(shown("paint"), std::optional<std::string>("PAINT"));
    EXPECT_EQ(shown("key"), std::nullopt);
}

// ---- The section's model over the view model

class SectionApplications final : public InstalledApplicationsReading {
public:
    std::vector<AppRecord> inventory(const ScanContext&, const std::string&) const override {
        std::lock_guard lock(mutex);
        return records;
    }
    AppRecord enriched(const AppRecord& record, const ScanContext&) const override {
        AppRecord detailed = record;
        detailed.sizeBytes = 1000 * static_cast<std::int64_t>(record.name.size());
        return detailed;
    }
    AppUninstallPlan uninstallPlan(const AppRecord& record, const ScanContext&) const override {
        std::lock_guard lock(mutex);
        ++plans;
        AppUninstallPlan plan;
        plan.app = record;
        return plan;
    }

    mutable std::mutex mutex;
    std::vector<AppRecord> records;
    mutable int plans = 0;
};

struct AppInventoryModelTest : vmtest::OperationsFixture {
    std::shared_ptr<SectionApplications> applications = std::make_shared<SectionApplications>();

    std::unique_ptr<CorvaneViewModel> makeSectionModel() {
        services.installedApplications = applications;
        return makeModel();
    }
    static std::vector<std::string> names(const std::vector<AppRecord>& apps) {
        std::vector<std::string> out;
        for (const auto& app : apps) out.push_back(app.name);
        return out;
    }
};

TEST_F(AppInventoryModelTest, KeepsADefaultSelectionWhileOnScreenAndActsThroughTheViewModel) {
    applications->records = inventoryRecords({{"Cobalt"}, {"atlas"}, {"Brio"}});
    auto vm = makeSectionModel();
    AppInventoryModel section(*vm);
    EXPECT_EQ(section.selectedAppPath(), std::nullopt);
    section.setActive(true);
    EXPECT_EQ(section.selectedAppPath(), std::nullopt);  // nothing to choose from yet

    vm->loadInstalledApps();
    ASSERT_TRUE(waitFor(*vm, &CorvaneViewModel::appsChanged, [&] { return !vm->isScanningAppInventory(); }));
    // The list's paths changed: the first application in name order is chosen.
    EXPECT_EQ(section.selectedAppPath(), applications->records[1].path);
    ASSERT_TRUE(waitFor(*vm, &CorvaneViewModel::appsChanged, [&] { return !vm->appEnrichmentInProgress(); }));
    EXPECT_EQ(names(section.filteredInstalledApps()), (std::vector<std::string>{"Cobalt", "atlas", "Brio"}));

    // A search that hides the selection keeps its panel.
    section.setQuery(QStringLiteral("br"));
    EXPECT_EQ(names(section.filteredInstalledApps()), std::vector<std::string>{"Brio"});
    EXPECT_EQ(section.presentation().countText, "1 of 3 apps");
    ASSERT_TRUE(section.presentation().panel);
    EXPECT_EQ(section.presentation().panel->name, "atlas");
    section.clearQuery();
    EXPECT_EQ(section.presentation().countText, "3 of 3 apps");

    section.select(QString::fromStdString(applications->records[2].path));
    section.requestUninstall();
    EXPECT_TRUE(vm->isPreparingAppUninstall());
    ASSERT_TRUE(waitFor(*vm, &CorvaneViewModel::appsChanged, [&] { return vm->pendingAppUninstall().has_value(); }));
    EXPECT_EQ(vm->pendingAppUninstall()->plan.app.name, "Brio");

    // A new inventory without the selected application: the selection moves to the first listed.
    {
        std::lock_guard lock(applications->mutex);
        applications->records = inventoryRecords({{"Delta"}});
    }
    vm->loadInstalledApps();
    ASSERT_TRUE(waitFor(*vm, &CorvaneViewModel::appsChanged, [&] { return !vm->isScanningAppInventory(); }));
    EXPECT_EQ(section.selectedAppPath(), applications->records[0].path);
    EXPECT_EQ(applications->plans, 1);
}

TEST_F(AppInventoryModelTest, AnOffScreenSectionLeavesTheSelectionAlone) {
    applications->records = inventoryRecords({{"Atlas"}});
    auto vm = makeSectionModel();
    AppInventoryModel section(*vm);
    vm->loadInstalledApps();
    ASSERT_TRUE(waitFor(*vm, &CorvaneViewModel::appsChanged, [&] { return !vm->isScanningAppInventory(); }));
    EXPECT_EQ(section.selectedAppPath(), std::nullopt);
    EXPECT_EQ(section.presentation().state, AppInventoryState::browsing);
    EXPECT_FALSE(section.presentation().panel);
    // Nothing selected: the button has nothing to review.
    section.requestUninstall();
    EXPECT_FALSE(vm->isPreparingAppUninstall());
    section.setActive(true);
    EXPECT_EQ(section.selectedAppPath(), applications->records[0].path);
}

} // namespace
} // namespace corvane::app
