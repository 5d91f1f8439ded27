#pragma once

// Everything a module's screen shows, ready to lay out: which page it is, the scan button, the
// guided tool banner, the hero, the live scan card, the order of the care surface's sections and
// the texts of the workflow grid, the protection data tiles, the results section and the two
// sheets. Built by ModuleScreenPresenter from plain values; the screen binds to it and decides
// nothing itself. Tones are the design system's names ("neutral", "brand", "energy", "danger",
// "soft").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"

namespace corvane::app {

// The page a module gets: the edition page for a module the edition does not offer, the shredder's
// or the monitor's own page, or the care surface.
enum class ModulePage { edition, shredder, monitor, surface };

// The care surface's sections, in page order; a section not listed takes no space. The module
// blocks that other screens provide are named so their slot can be filled by name.
enum class ModuleSection {
    toolBanner,
    hero,
    liveStatus,
    localAIBlock,
    siliconHealthBlock,
    siliconHealthExtras,
    appInventory,
    workflowGrid,
    databases,
    quarantine,  // Guard's quarantine list (ModuleScreen/Panels/GuardQuarantinePresenter.hpp)
    storageMapView,
    storageMapBlock,
    results,
};

struct ModuleScanButton {
    std::string symbol;
    std::string title;
    bool enabled = true;
    std::string accessibilityLabel;
    std::string accessibilityHint;

    bool operator==(const ModuleScanButton&) const = default;
};

struct ModuleToolBanner {
    std::string toolID; // raw value; empty without a banner
    std::string pill;
    std::string name;
    std::string purpose;
    std::string matchLine;
    std::string exitHelp;
    std::string exitAccessibilityLabel;

    bool operator==(const ModuleToolBanner&) const = default;
};

struct ModuleHeroStat {
    std::string title;
    std::string valueText;
    // The value rolls as a number; otherwise `valueText` is shown as it is.
    bool counted = false;
    std::int64_t count = 0;
    std::string detail;
    std::string tone;
    std::string accessibilityValue;

    bool operator==(const ModuleHeroStat&) const = default;
};

struct ModuleHero {
    std::string eyebrow;
    std::string headline;
    std::vector<ModuleHeroStat> stats;
    std::string accessibilityLabel;
    std::string accessibilityValue;

    bool operator==(const ModuleHero&) const = default;
};

struct ModuleScanMetric {
    std::string caption; // upper case on screen
    std::string value;

    bool operator==(const ModuleScanMetric&) const = default;
};

struct ModuleLiveStatus {
    std::string stateLabel;
    std::string stageText;
    std::string percentText;
    std::string detail;
    std::string workText; // empty: no work line
    double fraction = 0;
    bool paused = false;
    std::vector<ModuleScanMetric> metrics;
    std::string cancelTitle;
    bool cancelEnabled = false;
    std::string cancelAccessibilityLabel;
    std::string cancelAccessibilityHint;
    std::string accessibilityLabel;
    std::string accessibilityValue;

    bool operator==(const ModuleLiveStatus&) const = default;
};

struct ModuleWorkflowTile {
    std::string toolID;
    std::string icon;
    std::string title;
    std::string detail;
    std::string kind;     // "tool" or "flow"
    std::string kindPill; // "Tool" or "Flow"
    std::string kindTone;
    std::string accessibilityLabel;
    std::string accessibilityValue;
    std::string accessibilityHint;

    bool operator==(const ModuleWorkflowTile&) const = default;
};

struct ModuleDatabaseTile {
    std::string id;
    std::string symbol;
    std::string title;
    std::string freshnessLabel;
    std::string freshnessTone;
    std::string versionText;
    std::string itemsText;
    std::string message;
    std::string accessibilityValue;

    bool operator==(const ModuleDatabaseTile&) const = default;
};

// What the results section shows under its header and notices.
enum class ModuleResultsBody { list, progress, empty };

struct ModuleProgressBlock {
    std::string title;
    std::string detail;
    std::string workText;
    std::string pillText;
    std::string pillTone;
    std::string accessibilityLabel;
    std::string accessibilityValue;

    bool operator==(const ModuleProgressBlock&) const = default;
};

struct ModuleEmptyState {
    std::string icon;
    std::string title;
    std::string detail;
    std::string actionTitle; // empty: no button

    bool operator==(const ModuleEmptyState&) const = default;
};

struct ModuleResults {
    std::string eyebrow;
    std::string title;
    std::string trailing;
    bool showsIssues = false;
    std::string issuesTitle;
    ModuleResultsBody body = ModuleResultsBody::empty;
    // The scope name the action panel acts under: the module's title.
    std::string scopeName;
    ModuleProgressBlock progress;
    ModuleEmptyState empty;

    bool operator==(const ModuleResults&) const = default;
};

// The update install sheet while a request waits. Without an installer it explains why nothing can
// be installed and offers only Close.
struct ModuleUpdateSheet {
    bool presented = false;
    bool hasInstaller = false;
    std::string missingInstallerText;
    std::string closeTitle;

    bool operator==(const ModuleUpdateSheet&) const = default;
};

struct ModuleScreenPresentation {
    CorvaneModule module = CorvaneModule::clean;
    ModulePage page = ModulePage::surface;
    std::string eyebrow;
    std::string title;

    // Edition page.
    std::string editionHeadline;
    std::string editionDetail;

    // Care surface.
    ModuleScanButton scanButton;
    std::vector<ModuleSection> sections;
    ModuleToolBanner banner;
    ModuleHero hero;
    ModuleLiveStatus live;

    std::string workflowEyebrow;
    std::string workflowTitle;
    std::string workflowTrailing;
    std::vector<ModuleWorkflowTile> workflowTiles;

    std::string databaseEyebrow;
    std::string databaseTitle;
    std::string databaseRefreshTitle;
    std::string databaseRefreshAccessibilityLabel;
    std::string databaseRefreshAccessibilityHint;
    std::vector<ModuleDatabaseTile> databaseTiles;

    ModuleResults results;

    // The apps page reads the inventory when it comes on screen with none read and no read running.
    bool loadsAppInventoryOnAppear = false;

    bool uninstallSheetPresented = false;
    ModuleUpdateSheet updateSheet;

    bool operator==(const ModuleScreenPresentation&) const = default;
};

std::string_view toString(ModulePage page);
std::string_view toString(ModuleSection section);
std::string_view toString(ModuleResultsBody body);

} // namespace corvane::app
