#pragma once

// Everything the main window's frame shows, computed from the view model's records: the four
// confirmation alerts (title, message, confirm button), the sidebar's rows with their badges, the
// footer's health status, which screen the detail pane shows, and the onboarding gate. QML only
// lays these out, so each text and decision is pinned by a table test without a display.
//
// Counts in the alert texts are plain decimal numbers (no grouping); sizes come from the locale
// formatters' byte-count text.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {
class CorvaneDistributionPolicy;
struct LocaleFormatters;
struct VellScanProgress;
} // namespace corvane

namespace corvane::app {

// One modal confirmation: the confirm button has the destructive role, "Cancel" the other.
struct ConfirmationAlert {
    std::string title;
    std::string message;
    std::string confirmTitle;

    bool operator==(const ConfirmationAlert&) const = default;
};

// The row alert of one candidate, by its removal behaviour (moveToTrash, removePermanently,
// quarantine, providerCommand, terminateProcess; any other behaviour is never proposed and reads
// as moveToTrash).
ConfirmationAlert manualActionAlert(const ScanCandidate& candidate, const LocaleFormatters& formatters);
// The batch alert. `scopeName` names the result section ("Similar images" for the compare sheet).
ConfirmationAlert batchActionAlert(std::string_view scopeName, const std::vector<ScanCandidate>& candidates,
                                   bool allowsPermanentDelete, const LocaleFormatters& formatters);
// "<kind title>: <count>" per kind present, sorted by code point, at most the first eight lines.
std::string batchKindSummary(const std::vector<ScanCandidate>& candidates);
ConfirmationAlert clearActivityAlert();
ConfirmationAlert accountDeletionAlert();

// ---- Footer status

// The dot's colour, named by its theme token.
enum class FooterTone { brand, energy, danger, quaternary };
std::string_view themeToken(FooterTone tone); // "palette.brand", "palette.energy", "palette.danger", "ink.quaternary"

struct FooterStatusInput {
    bool isScanning = false;
    bool isPaused = false;
    bool cancellationRequested = false;
    bool scanWasCancelled = false;
    bool hasReport = false;
    int score = 100;
    std::string percentText; // the view model's whole percent followed by "%"
    // The score covers a VellScan; a report of one module's scan shows no score.
    bool scorePublished = true;
};

struct FooterStatus {
    FooterTone dot = FooterTone::quaternary;
    std::string label;
    std::string value;

    bool operator==(const FooterStatus&) const = default;
};

FooterStatus footerStatus(const FooterStatusInput& input);
// The health band of a score: "Attention" below 50, "Watch" below 80, else "Healthy".
std::string_view healthBandLabel(int score);

// ---- Sidebar

struct SidebarEntry {
    enum class Kind { section, row };
    Kind kind = Kind::row;
    std::string title;
    // Rows only.
    std::optional<CorvaneModule> module;
    std::string symbol;
    std::optional<std::string> badge;

    bool operator==(const SidebarEntry&) const = default;
};

// A count shown on a row: the number when at least 1, else none.
std::optional<std::string> countBadge(std::int64_t count);
// The Scan console row's badge: while scanning, the running scan's findings (none before its first
// progress); otherwise the last report's candidates; none for 0.
std::optional<std::string> vellScanBadge(bool isScanning, const std::optional<VellScanProgress>& progress,
                                         const std::optional<ScanReport>& report);

// The scrolling list: Overview (dashboard), Care (the edition's care modules with their counts),
// Workspace (Scan console, Tools, Activity). Fixed texts in `localeIdentifier`.
std::vector<SidebarEntry> sidebarNavigation(const CorvaneDistributionPolicy& policy, std::string_view localeIdentifier,
                                            const std::function<std::int64_t(CorvaneModule)>& careCount,
                                            std::optional<std::string> scanConsoleBadge);
// The Settings row kept below the list.
SidebarEntry sidebarSettingsRow(std::string_view localeIdentifier);
// The row's symbol: the sidebar symbol table's entry (every row of the sidebar has one).
std::string sidebarSymbol(CorvaneModule module);

// ---- Detail pane

enum class DetailScreen { dashboard, vellScan, module, tools, activity, settings, placeholder };
// Which screen the pane shows for a selection; the eleven care modules share the module screen,
// the requirement and readiness areas show the placeholder (their title, centred).
DetailScreen detailScreen(CorvaneModule module);
std::string_view toString(DetailScreen screen);

// ---- Onboarding gate

// CORVANE_SNAPSHOT_ONBOARDING exactly "1" shows onboarding; else CORVANE_SNAPSHOT_DIR present (any
// value) shows the workspace; else the stored flag decides.
bool showsOnboarding(const std::map<std::string, std::string>& environment, bool hasCompletedOnboarding);

} // namespace corvane::app
