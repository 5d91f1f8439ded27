#pragma once

// The fixed catalogue of 21 guided tools. A tool is a named entry point into one care module:
// launching it opens the module narrowed to the findings the tool is about (its launch scope),
// reports how many findings match and how many bytes they hold, and counts the launch in the
// tool usage store. Catalogues, tools, scopes and launches are plain values.
//
// CorvaneToolID follows the enumeration naming of Foundation/CorvaneModule.hpp:
// toString / parseCorvaneToolID / allCorvaneToolIDs, JSON as the raw value.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Maintenance/ToolUsageStore.hpp"

namespace corvane {

enum class CorvaneToolID {
    appLeftovers,
    appUpdater,
    applicationPermissions,
    backgroundItems,
    downloads,
    duplicateFinder,
    largeAndOldFiles,
    cliEditorCaches,
    localAIModels,
    localAIVectors,
    loginItems,
    mailAttachments,
    maintenanceTasks,
    malwareFinder,
    privacyItems,
    similarImages,
    systemJunk,
    swapWriteMonitor,
    timeMachineSnapshot,
    trashBins,
    uninstaller,
};

inline constexpr EnumTable<CorvaneToolID, 21> kCorvaneToolIDNames{{{
    {CorvaneToolID::appLeftovers, "app-leftovers"},
    {CorvaneToolID::appUpdater, "app-updater"},
    {CorvaneToolID::applicationPermissions, "application-permissions"},
    {CorvaneToolID::backgroundItems, "background-items"},
    {CorvaneToolID::downloads, "downloads"},
    {CorvaneToolID::duplicateFinder, "duplicate-finder"},
    {CorvaneToolID::largeAndOldFiles, "large-and-old-files"},
    {CorvaneToolID::cliEditorCaches, "cli-editor-caches"},
    {CorvaneToolID::localAIModels, "local-ai-models"},
    {CorvaneToolID::localAIVectors, "local-ai-vectors"},
    {CorvaneToolID::loginItems, "login-items"},
    {CorvaneToolID::mailAttachments, "mail-attachments"},
    {CorvaneToolID::maintenanceTasks, "maintenance-tasks"},
    {CorvaneToolID::malwareFinder, "malware-finder"},
    {CorvaneToolID::privacyItems, "privacy-items"},
    {CorvaneToolID::similarImages, "similar-images"},
    {CorvaneToolID::systemJunk, "system-junk"},
    {CorvaneToolID::swapWriteMonitor, "swap-write-monitor"},
    {CorvaneToolID::timeMachineSnapshot, "time-machine-snapshot"},
    {CorvaneToolID::trashBins, "trash-bins"},
    {CorvaneToolID::uninstaller, "uninstaller"},
}}};

std::string_view toString(CorvaneToolID id);
std::optional<CorvaneToolID> parseCorvaneToolID(std::string_view rawValue);
const std::array<CorvaneToolID, 21>& allCorvaneToolIDs();

CORVANE_JSON_ENUM(CorvaneToolID, kCorvaneToolIDNames)

// Which findings a tool opens. Empty kind or behaviour sets mean "any"; every metadata entry
// must be present with exactly that value.
struct ToolLaunchScope {
    CorvaneModule destinationModule = CorvaneModule::clean;
    std::set<CandidateKind> candidateKinds{};
    std::set<RemovalBehavior> behaviors{};
    std::map<std::string, std::string> metadataMatches{};
    // The launch needs scan results: the app starts a scan after the launch when none exists.
    bool requiresFreshScan = true;
    // Empty for every default tool; carried, compared and encoded only.
    std::vector<std::string> settingsAnchors{};

    bool operator==(const ToolLaunchScope&) const = default;

    bool matches(const ScanCandidate& candidate) const;
};

// Only "destinationModule" is required when decoding; missing keys take the defaults above.
void to_json(Json& json, const ToolLaunchScope& scope);
void from_json(const Json& json, ToolLaunchScope& scope);

struct CorvaneTool {
    CorvaneToolID id = CorvaneToolID::appLeftovers;
    std::string displayName{};
    CorvaneModule parentModule = CorvaneModule::clean; // the module the tool is listed under
    std::string purpose{};                               // one sentence
    ToolLaunchScope scope{};
    std::vector<std::string> requirementIDs{};           // such as "APPS-LO-001"; searched too
    std::vector<std::string> searchKeywords{};           // lower-case words and phrases

    bool operator==(const CorvaneTool&) const = default;
};

// All seven keys required.
void to_json(Json& json, const CorvaneTool& tool);
void from_json(const Json& json, CorvaneTool& tool);

struct ToolLaunch {
    CorvaneTool tool{};
    Date launchedAt{};
    std::int64_t matchingCandidateCount = 0;
    std::int64_t matchingBytes = 0; // saturates rather than overflowing

    ToolLaunch() = default;
    // Counts the matching findings and sums their sizes.
    ToolLaunch(CorvaneTool tool, Date launchedAt, const std::vector<ScanCandidate>& matchingCandidates);

    bool operator==(const ToolLaunch&) const = default;
};

// All four keys required.
void to_json(Json& json, const ToolLaunch& launch);
void from_json(const Json& json, ToolLaunch& launch);

class ToolCatalog {
public:
    // Keeps the tools sorted by display name (stable, by code point: a space before any letter,
    // upper case before lower case), so every catalogue is in display-name order.
    explicit ToolCatalog(std::vector<CorvaneTool> tools);

    // The built-in table, in its own (unsorted) order, as named (the macOS layout).
    static const std::vector<CorvaneTool>& defaultTools();
    // The table of the layout: the freedesktop one names this desktop's startup items, places and
    // hardware, and leaves out the Time Machine snapshot tool (no Time Machine exists there).
    static const std::vector<CorvaneTool>& defaultTools(HomeLayoutKind layout);
    // The process-wide catalogue built from defaultTools(), once, on first use.
    static const ToolCatalog& shared();
    static const ToolCatalog& shared(HomeLayoutKind layout);
    // The catalogue of the layout this process runs under.
    static const ToolCatalog& ofProcess() { return shared(HomeLayout::processKind()); }

    const std::vector<CorvaneTool>& tools() const { return tools_; }

    // Tools whose search text (raw id, display name, parent module title, purpose, keywords,
    // requirement ids) contains every white-space separated term of the query, case-insensitively,
    // in catalogue order. A blank query gives every tool. The module title is the running
    // edition's (the guard module is "Privacy" in the store edition); the second form takes the
    // edition explicitly.
    std::vector<CorvaneTool> search(std::string_view query) const;
    std::vector<CorvaneTool> search(std::string_view query, const CorvaneDistributionPolicy& policy) const;

    std::optional<CorvaneTool> tool(CorvaneToolID id) const;
    // Exact, case-sensitive raw value; nothing for an unknown one.
    std::optional<CorvaneTool> toolWithRawID(std::string_view rawID) const;

    // Launches a tool: the report's candidates (in order) that its scope matches, none without a
    // report. With a store the launch is counted first; a store error propagates (FileOperationError)
    // and there is no launch. Nothing (and nothing recorded) for an id the catalogue lacks.
    std::optional<ToolLaunch> launch(CorvaneToolID id, const ScanReport* report, const ToolUsageStore* usageStore,
                                     Date now) const;

    bool operator==(const ToolCatalog&) const = default;

private:
    std::vector<CorvaneTool> tools_{};
};

// Whether the edition exposes a tool: the store edition never exposes the malware finder;
// otherwise the answer is whether the edition exposes the tool's parent module in the shared
// catalogue (a tool the catalogue lacks is exposed).
bool exposesTool(const CorvaneDistributionPolicy& policy, CorvaneToolID id);

} // namespace corvane
