#include "CorvaneApp/ModuleScreen/ModuleScreenPresenter.hpp"

#include "CorvaneApp/ModuleScreen/ModuleToolSymbols.hpp"
#include "CorvaneApp/ReviewViews/ReviewPresentation.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvaneModuleSummary.hpp"

namespace corvane::app {

namespace {

// The shown tiles of the workflow grid; the header still counts every tool.
constexpr std::size_t moduleGridTileLimit = 6;
const std::string moduleEnDash = "\u2013";

class ModuleFacts {
public:
    explicit ModuleFacts(const ModuleScreenInput& input)
        : in(input),
          state(moduleScanState(input.module, input.scan)),
          formatters(input.preferredLocaleIdentifier, input.formatting),
          title(corvane::title(input.module, input.policy)),
          launch(ModuleScreenPresenter::activeLaunch(input.module, input.activeToolLaunch)) {}

    const ModuleScreenInput& in;
    ModuleScanState state;
    LocaleFormatters formatters;
    std::string title;
    const ToolLaunch* launch;

    bool hasResult() const { return state.hasModuleScanResult; }
    std::string size(std::int64_t bytes) const { return formatters.fileSize(bytes); }
};

std::string moduleLower(const std::string& text) { return asciiLowercased(text); }
std::string moduleUpper(const std::string& text) { return asciiUppercased(text); }

// ---- Header

ModuleScanButton moduleScanButton(const ModuleFacts& f) {
    const bool scanning = f.in.isScanning;
    return {"arrow.triangle.2.circlepath",
            scanning ? "Scanning\u2026" : "Scan " + f.title,
            !scanning && !f.in.isExecutingActions,
            (scanning ? "Scanning " : "Scan ") + f.title,
            "Runs a scan for the " + f.title + " care surface."};
}

ModuleToolBanner moduleToolBanner(const ModuleFacts& f) {
    const ToolLaunch& launch = *f.launch;
    return {std::string(toString(launch.tool.id)),
            "Tool scope",
            launch.tool.displayName,
            launch.tool.purpose,
            reviewCountNoun(launch.matchingCandidateCount, "match", "matches") + " \u00B7 " + f.size(launch.matchingBytes),
            "Exit tool scope",
            "Exit " + launch.tool.displayName + " tool scope"};
}

// ---- Hero

std::string pendingStatDetail(const ModuleFacts& f) { return f.state.inScan ? "Classifying" : "Not scanned"; }

// Safe, Review and Blocked leave out the findings that go through a guided workflow (a reveal, a
// swap baseline, a storage map node): the Findings count says how many of them it holds, so the
// four figures add up.
std::string moduleGuidedNote(const ModuleFacts& f, const char* separator) {
    const std::int64_t guided = f.in.findings.workflowCount;
    return guided > 0 ? separator + std::to_string(guided) + " guided" : std::string();
}

std::string moduleFindingsDetail(const ModuleFacts& f) {
    if (f.state.isActiveScanModule) return f.in.currentWorkDescription.value_or("Scanning");
    if (!f.hasResult()) return f.state.isQueuedScanModule ? "Queued" : "Scan this module";
    // The storage map is a map of the disk: its nodes are looked at, never added up as the module's bytes.
    if (f.in.module == CorvaneModule::storageMap && f.in.findings.totalBytes == 0 && f.in.findings.workflowCount > 0) {
        return moduleGuidedNote(f, "");
    }
    return f.size(f.in.findings.totalBytes) + moduleGuidedNote(f, " \u00B7 ");
}

ModuleHeroStat moduleHeroStat(std::string title, bool result, std::int64_t count, std::string detail, std::string tone) {
    ModuleHeroStat stat;
    stat.title = std::move(title);
    stat.valueText = result ? std::to_string(count) : moduleEnDash;
    stat.counted = result;
    stat.count = result ? count : 0;
    stat.detail = std::move(detail);
    stat.tone = std::move(tone);
    stat.accessibilityValue = stat.valueText + ", " + stat.detail;
    return stat;
}

ModuleHero moduleHero(const ModuleFacts& f) {
    const auto& plan = f.in.findings;
    const bool result = f.hasResult();
    const std::string pending = pendingStatDetail(f);
    ModuleHero hero;
    hero.eyebrow = moduleUpper(f.title);
    hero.headline = std::string(heroHeadline(f.in.module, f.in.policy, f.in.layout));
    hero.stats = {
        moduleHeroStat("Findings", result, f.in.displayCandidateCount, moduleFindingsDetail(f), "neutral"),
        moduleHeroStat("Safe", result, plan.selectedCount, result ? f.size(plan.selectedBytes) : pending,
                       result ? "brand" : "neutral"),
        moduleHeroStat("Review", result, plan.reviewCount, result ? f.size(plan.reviewBytes) : pending,
                       result ? "energy" : "neutral"),
        moduleHeroStat("Blocked", result, plan.blockedCount,
                       !result ? pending : plan.blockedCount > 0 ? "Permission gate" : "No blocks",
                       result && plan.blockedCount > 0 ? "danger" : "neutral"),
    };
    hero.accessibilityLabel = f.title + " summary";

    std::string status;
    if (f.state.isActiveScanModule) status = f.in.captions.stageText + ", " + f.in.captions.percentText;
    else if (f.state.isQueuedScanModule) status = "Queued in the current VellScan";
    else if (result) status = "Last scan results are available";
    else status = "Not scanned";
    const std::string opening = hero.headline + " " + std::string(surfaceSummary(f.in.module, f.in.policy, f.in.layout)) + " ";
    if (!result && !f.state.inScan) {
        hero.accessibilityValue = opening + status + ".";
    } else {
        hero.accessibilityValue = opening + std::to_string(f.in.displayCandidateCount) + " findings, " +
                                  hero.stats[1].valueText + " safe, " + hero.stats[2].valueText + " review, " +
                                  hero.stats[3].valueText + " blocked" + (result ? moduleGuidedNote(f, ", ") : "") +
                                  ". " + status + ".";
    }
    return hero;
}

// ---- Live status and progress block

std::string moduleScanLiveDetail(const ModuleFacts& f) {
    if (!f.in.scan.hasProgress) return "Scanning " + f.title + ".";
    return f.in.captions.progressDetailText + " \u00B7 " + std::to_string(f.in.progressModuleFindings) + " " +
           moduleLower(f.title) + " finding(s), " + std::to_string(f.in.progressModuleIssues) + " issue(s).";
}

ModuleLiveStatus moduleLiveStatus(const ModuleFacts& f) {
    const auto& control = f.in.scanControlState;
    const auto& captions = f.in.captions;
    ModuleLiveStatus live;
    live.stateLabel = control.cancellationRequested ? "Stopping" : control.isPaused ? "Paused" : "Scanning";
    live.stageText = captions.stageText;
    live.percentText = captions.percentText;
    live.detail = moduleScanLiveDetail(f);
    live.workText = captions.workDetailText;
    live.fraction = captions.fraction;
    live.paused = control.isPaused;
    live.metrics = {{"ELAPSED", captions.elapsedText},
                    {"THIS MODULE", captions.currentModuleElapsedText},
                    {"REMAINING", captions.remainingText}};
    live.cancelTitle = control.cancellationRequested ? "Stopping" : "Cancel";
    live.cancelEnabled = control.isScanning && !control.cancellationRequested;
    live.cancelAccessibilityLabel = control.cancellationRequested ? "Stopping scan" : "Cancel scan";
    live.cancelAccessibilityHint = "Stops the active VellScan after the current safe checkpoint.";
    live.accessibilityLabel = f.title + " scan status";
    live.accessibilityValue = live.stateLabel + ", " + live.stageText + ", " + live.percentText + ", " + live.detail +
                              ", Elapsed " + captions.elapsedText + ", This module " +
                              captions.currentModuleElapsedText + ", Remaining " + captions.remainingText;
    if (!live.workText.empty()) live.accessibilityValue += ", " + live.workText;
    return live;
}

std::string moduleScanProgressDetail(const ModuleFacts& f) {
    if (!f.state.isActiveScanModule) return f.title + " is queued behind earlier VellScan modules.";
    const CorvaneModule module = f.in.module;
    const bool counts = module == CorvaneModule::files || module == CorvaneModule::localAI;
    const std::int64_t scanned = f.in.scannedItemCount;
    if (counts && f.in.scan.hasProgress && scanned > 0) {
        const bool files = module == CorvaneModule::files;
        const std::string work =
            f.in.currentWorkDescription.value_or(files ? "Scanning files" : "Mapping Local AI artifacts");
        std::string count = std::to_string(scanned);
        if (f.in.estimatedItemCount && *f.in.estimatedItemCount >= 1) {
            count += " of " + std::to_string(*f.in.estimatedItemCount);
        }
        return work + " \u00B7 " + count + (files ? " files checked." : " locations checked.");
    }
    return f.title + " is being scanned now. Results appear here as soon as this module completes.";
}

ModuleProgressBlock moduleProgressBlock(const ModuleFacts& f) {
    const bool active = f.state.isActiveScanModule;
    ModuleProgressBlock block;
    block.title = (active ? "Scanning " : "Waiting for ") + f.title;
    block.detail = moduleScanProgressDetail(f);
    if (active) block.workText = f.in.captions.workDetailText;
    block.pillText = active ? f.in.captions.percentText : "Queued";
    block.pillTone = active ? "brand" : "soft";
    block.accessibilityLabel = f.title + (active ? " scan progress" : " queued");
    block.accessibilityValue = active ? f.in.captions.percentText + ", " + block.detail : block.detail;
    return block;
}

// ---- Sections

std::vector<ModuleWorkflowTile> moduleWorkflowTiles(const ModuleFacts& f, const std::vector<CorvaneTool>& tools) {
    std::vector<ModuleWorkflowTile> tiles;
    for (std::size_t i = 0; i < tools.size() && i < moduleGridTileLimit; ++i) {
        const auto& tool = tools[i];
        tiles.push_back({std::string(toString(tool.id)), std::string(toolSymbolName(tool.id)), tool.displayName,
                         tool.purpose, "tool", "Tool", "brand", "Open " + tool.displayName, f.title, tool.purpose});
    }
    return tiles;
}

std::pair<std::string, std::string> moduleFreshness(DatabaseFreshnessStatus status) {
    switch (status) {
    case DatabaseFreshnessStatus::current: return {"Current", "brand"};
    case DatabaseFreshnessStatus::stale: return {"Stale", "energy"};
    case DatabaseFreshnessStatus::expired: return {"Expired", "danger"};
    case DatabaseFreshnessStatus::missing: return {"Missing", "danger"};
    }
    return {"Missing", "danger"};
}

ModuleDatabaseTile moduleDatabaseTile(const DatabaseStatusCard& card) {
    const auto [label, tone] = moduleFreshness(card.freshness.status);
    ModuleDatabaseTile tile;
    tile.id = std::string(toString(card.id));
    tile.symbol = card.id == DatabaseStatusKind::malwareSignatures ? "shield.lefthalf.filled" : "checkmark.shield";
    tile.title = card.title;
    tile.freshnessLabel = label;
    tile.freshnessTone = tone;
    tile.versionText = "v" + card.version;
    tile.itemsText = std::to_string(card.itemCount) + " items";
    tile.message = card.freshness.message;
    tile.accessibilityValue = label + ", version " + card.version + ", " + tile.itemsText;
    return tile;
}

ModuleResults moduleResults(const ModuleFacts& f) {
    const auto& state = f.state;
    ModuleResults results;
    results.eyebrow = f.launch ? "Tool-scoped findings" : "Findings";
    results.title = f.launch ? "Scoped results" : "Results";
    if (f.in.isScanning) {
        if (state.isActiveScanModule) results.trailing = f.in.captions.percentText;
        else if (state.hasModuleScanResult) results.trailing = "Scanned in current VellScan";
        else if (state.isQueuedScanModule) results.trailing = "Queued";
        else results.trailing = "Scanning";
    } else if (f.in.scan.hasReport && f.in.reportCompletedAt) {
        results.trailing = "Updated " + f.formatters.date(*f.in.reportCompletedAt);
    }
    results.showsIssues = f.in.findings.issueCount > 0;
    results.issuesTitle = "Scan notices";
    results.scopeName = f.title;
    if (f.in.findings.count > 0) {
        results.body = ModuleResultsBody::list;
    } else if (f.in.isScanning && (state.isActiveScanModule || state.isQueuedScanModule)) {
        results.body = ModuleResultsBody::progress;
        results.progress = moduleProgressBlock(f);
    } else {
        results.body = ModuleResultsBody::empty;
        std::optional<std::string> toolName;
        if (f.launch) toolName = f.launch->tool.displayName;
        results.empty = {std::string(emptyStateIcon(f.in.module)),
                         state.hasModuleScanResult ? "No findings" : "Not scanned yet",
                         emptyStateDetail(f.in.module, state.hasModuleScanResult, toolName, f.in.policy, f.in.layout),
                         f.in.isScanning ? std::string() : "Scan " + f.title};
    }
    return results;
}

} // namespace

const ToolLaunch* ModuleScreenPresenter::activeLaunch(CorvaneModule module, const std::optional<ToolLaunch>& launch) {
    return launch && launch->tool.scope.destinationModule == module ? &*launch : nullptr;
}

std::vector<CorvaneTool> ModuleScreenPresenter::moduleTools(CorvaneModule module,
                                                            const std::vector<CorvaneTool>& catalogue,
                                                            const CorvaneDistributionPolicy& policy) {
    std::vector<CorvaneTool> tools;
    for (const auto& tool : catalogue) {
        if (tool.parentModule == module && exposesTool(policy, tool.id)) tools.push_back(tool);
    }
    return tools;
}

const std::string& ModuleScreenPresenter::missingUpdateInstallerText() {
    static const std::string text = "Update installer is not configured.";
    return text;
}

ModuleScreenPresentation ModuleScreenPresenter::present(const ModuleScreenInput& input) {
    const ModuleFacts f(input);
    ModuleScreenPresentation p;
    p.module = input.module;
    p.title = f.title;
    if (!input.policy.exposes(input.module)) {
        p.page = ModulePage::edition;
        p.eyebrow = "Edition";
        p.editionHeadline = "Not available in the App Store edition";
        p.editionDetail = "App Sandbox rules prevent broad filesystem cleanup. This surface is available in the Direct "
                          "edition of Corvane, which is signed and notarized outside the Mac App Store.";
        return p;
    }
    if (input.module == CorvaneModule::shredder || input.module == CorvaneModule::monitor) {
        p.page = input.module == CorvaneModule::shredder ? ModulePage::shredder : ModulePage::monitor;
        return p;
    }

    p.page = ModulePage::surface;
    p.eyebrow = "Care surface";
    p.scanButton = moduleScanButton(f);
    const CorvaneModule module = input.module;
    const auto& state = f.state;
    const bool hasFindings = input.findings.count > 0;
    const auto tools = moduleTools(module, input.tools, input.policy);

    auto& sections = p.sections;
    if (f.launch) {
        sections.push_back(ModuleSection::toolBanner);
        p.banner = moduleToolBanner(f);
    }
    sections.push_back(ModuleSection::hero);
    p.hero = moduleHero(f);
    if (state.isActiveScanModule) {
        sections.push_back(ModuleSection::liveStatus);
        p.live = moduleLiveStatus(f);
    }
    if (module == CorvaneModule::localAI && hasFindings) sections.push_back(ModuleSection::localAIBlock);
    if (module == CorvaneModule::siliconHealth && hasFindings) {
        sections.push_back(ModuleSection::siliconHealthBlock);
        sections.push_back(ModuleSection::siliconHealthExtras);
    }
    if (module == CorvaneModule::apps) {
        sections.push_back(ModuleSection::appInventory);
    } else if (!tools.empty()) {
        sections.push_back(ModuleSection::workflowGrid);
        p.workflowEyebrow = "Tools";
        p.workflowTitle = "Focused " + moduleLower(f.title) + " workflows";
        p.workflowTrailing = std::to_string(tools.size()) + (tools.size() == 1 ? " tool" : " tools");
        p.workflowTiles = moduleWorkflowTiles(f, tools);
    }
    if (module == CorvaneModule::guardModule && input.policy.enablesMalwareScanner()) {
        sections.push_back(ModuleSection::databases);
        p.databaseEyebrow = "Protection data";
        p.databaseTitle = "Signatures & rules";
        p.databaseRefreshTitle = "Refresh";
        p.databaseRefreshAccessibilityLabel = "Refresh protection data";
        p.databaseRefreshAccessibilityHint = "Reloads local safety rule and malware signature status.";
        for (const auto& card : input.databaseStatusCards) p.databaseTiles.push_back(moduleDatabaseTile(card));
        sections.push_back(ModuleSection::quarantine);
    }
    if (module == CorvaneModule::storageMap) {
        sections.push_back(ModuleSection::storageMapView);
        sections.push_back(ModuleSection::storageMapBlock);
    }
    if (module != CorvaneModule::apps || state.hasModuleScanResult || state.isActiveScanModule ||
        state.isQueuedScanModule) {
        sections.push_back(ModuleSection::results);
        p.results = moduleResults(f);
    }

    p.loadsAppInventoryOnAppear =
        module == CorvaneModule::apps && input.installedAppCount == 0 && !input.isScanningAppInventory;
    p.uninstallSheetPresented = input.uninstallPending;
    p.updateSheet = {input.updateRequestPending, input.hasUpdateInstaller, missingUpdateInstallerText(), "Close"};
    return p;
}

std::string_view toString(ModulePage page) {
    switch (page) {
    case ModulePage::edition: return "edition";
    case ModulePage::shredder: return "shredder";
    case ModulePage::monitor: return "monitor";
    case ModulePage::surface: return "surface";
    }
    return "surface";
}

std::string_view toString(ModuleSection section) {
    switch (section) {
    case ModuleSection::toolBanner: return "toolBanner";
    case ModuleSection::hero: return "hero";
    case ModuleSection::liveStatus: return "liveStatus";
    case ModuleSection::localAIBlock: return "localAIBlock";
    case ModuleSection::siliconHealthBlock: return "siliconHealthBlock";
    case ModuleSection::siliconHealthExtras: return "siliconHealthExtras";
    case ModuleSection::appInventory: return "appInventory";
    case ModuleSection::workflowGrid: return "workflowGrid";
    case ModuleSection::databases: return "databases";
    case ModuleSection::quarantine: return "quarantine";
    case ModuleSection::storageMapView: return "storageMapView";
    case ModuleSection::storageMapBlock: return "storageMapBlock";
    case ModuleSection::results: return "results";
    }
    return "results";
}

std::string_view toString(ModuleResultsBody body) {
    switch (body) {
    case ModuleResultsBody::list: return "list";
    case ModuleResultsBody::progress: return "progress";
    case ModuleResultsBody::empty: return "empty";
    }
    return "empty";
}

} // namespace corvane::app
