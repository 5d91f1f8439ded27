#pragma once

// The local AI management panel as a pure function of the module's findings (in the order the
// module screen lists them), the settings' locale and whether an action batch runs.
//
// - Providers: findings grouped by their "provider" metadata ("Unknown" without it); a provider's
//   largest finding is the first of the strictly largest, and its "managementAction" (else a fixed
//   sentence) is the provider's action. Providers sort by bytes (largest first), equal bytes by name
//   ignoring case in the settings' locale; the sort is stable.
// - Privacy: a prompt history or vector store of any safety, or any high-risk finding. Metadata
//   plays no part here (the map's own count also reads "privacyRisk", so the two may differ).
// - The queue: high risk first, blocked last, larger first within one safety class, eight at most.
// - Command-line and editor caches: "artifactCategory" exactly "cli-editor-cache", larger first.
// - The map is the engine's LocalAIVisualMapBuilder over the same findings.
// Byte sums saturate and count each byte once, as du counts the store (a blob the models share,
// a folder and what lies inside it: outermostItemBytes); every sort keeps the input order of equal
// elements.

#include <vector>

#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPresentation.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app {

struct LocalAIPanelInput {
    std::vector<ScanCandidate> candidates;
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
    bool isExecutingActions = false;
    // Names the file manager of the reveal button's spoken texts.
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

class LocalAIPanelPresenter {
public:
    static LocalAIPanelPresentation present(const LocalAIPanelInput& input);

    static std::vector<LocalAIProviderSummary> summaries(const std::vector<ScanCandidate>& candidates,
                                                         const LocaleCollator& collator);
    // Kind aiPromptHistory or vectorDatabase, or safety highRisk.
    static bool isPrivacySensitive(const ScanCandidate& candidate);
    // At most eight, in queue order.
    static std::vector<const ScanCandidate*> reviewCandidates(const std::vector<ScanCandidate>& candidates);
    // Every command-line and editor cache, larger first.
    static std::vector<const ScanCandidate*> cliEditorCandidates(const std::vector<ScanCandidate>& candidates);

    static LocalAIActionTile actionTile(const ScanCandidate& candidate, const LocaleFormatters& formatters,
                                        bool isExecutingActions, HomeLayoutKind layout = HomeLayoutKind::macOS);
    static LocalAICacheTile cacheTile(const ScanCandidate& candidate, const LocaleFormatters& formatters);
    // The finding's action may run from its tile: not blocked, and a move to the Trash or a
    // provider command.
    static bool canRunPrimaryAction(const ScanCandidate& candidate);
};

} // namespace corvane::app
