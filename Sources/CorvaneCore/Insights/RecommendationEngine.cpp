#include "CorvaneCore/Insights/RecommendationEngine.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "CorvaneCore/Foundation/FindingFigures.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Safety/UnicodeComposition.hpp"

namespace corvane {

namespace {

CorvaneRecommendation recommendationCard(std::string id, CorvaneModule module, std::string title, std::string detail,
                                         std::string actionTitle, RecommendationImpact impact,
                                         RecommendationEffort effort, std::string source) {
    CorvaneRecommendation card;
    card.id = std::move(id);
    card.module = module;
    card.title = std::move(title);
    card.detail = std::move(detail);
    card.actionTitle = std::move(actionTitle);
    card.impact = impact;
    card.effort = effort;
    card.source = std::move(source);
    return card;
}

std::string recommendationActionTitle(PermissionRepairAction action, HomeLayoutKind layout) {
    switch (action) {
    case PermissionRepairAction::none: return "Review";
    case PermissionRepairAction::openFullDiskAccessSettings: return "Open Settings";
    case PermissionRepairAction::requestNotifications: return "Allow notifications";
    case PermissionRepairAction::enableMenuBarLoginItem:
        return "Enable " + std::string(PlatformTerms(layout)[PlatformTerm::loginItem]);
    case PermissionRepairAction::installPrivilegedHelper: return "Install helper";
    case PermissionRepairAction::requestEndpointSecurityEntitlement: return "Review entitlement";
    case PermissionRepairAction::connectCloudProvider: return "Connect provider";
    }
    return "Review";
}


} // namespace

RecommendationEngine::RecommendationEngine()
    : distributionPolicy_(CorvaneDistributionPolicy::current()), layout_(HomeLayout::processKind()) {}

std::vector<CorvaneRecommendation> RecommendationEngine::permissionRecommendations(
    const PermissionReadinessReport& permissions, HomeLayoutKind layout) {
    std::vector<CorvaneRecommendation> cards;
    for (const auto& item : permissions.items) {
        if (item.status != PermissionReadinessStatus::needsAction && item.status != PermissionReadinessStatus::unavailable) {
            continue;
        }
        const bool entitlement = item.repairAction == PermissionRepairAction::requestEndpointSecurityEntitlement;
        auto card = recommendationCard(
            "permission-" + std::string(toString(item.id)),
            item.affectedModules.empty() ? CorvaneModule::settings : item.affectedModules.front(), item.title,
            item.message, recommendationActionTitle(item.repairAction, layout),
            item.severity == PermissionReadinessSeverity::required ? RecommendationImpact::high
                                                                   : RecommendationImpact::medium,
            entitlement ? RecommendationEffort::high : RecommendationEffort::medium, "permissions");
        card.metadata["status"] = std::string(toString(item.status));
        card.metadata["repairAction"] = std::string(toString(item.repairAction));
        for (const auto& [key, value] : item.metadata) card.metadata.emplace(key, value);
        cards.push_back(std::move(card));
    }
    return cards;
}

std::vector<CorvaneRecommendation> RecommendationEngine::scanRecommendations(const ScanReport& report,
                                                                            HomeLayoutKind layout) {
    using M = CorvaneModule;
    using Impact = RecommendationImpact;
    using Effort = RecommendationEffort;
    std::int64_t threats = 0;
    std::int64_t updates = 0;
    std::int64_t clutter = 0;
    std::int64_t localAICount = 0;
    std::int64_t swapSignals = 0;
    for (const auto& candidate : report.candidates) {
        if (candidate.kind == CandidateKind::malwareThreat) ++threats;
        if (candidate.behavior == RemovalBehavior::update) ++updates;
        if (candidate.kind == CandidateKind::duplicateFile || candidate.kind == CandidateKind::similarImage) ++clutter;
        if (candidate.module == M::localAI) ++localAICount;
        // The swap baseline card says there is no pressure to reduce.
        if (candidate.module == M::siliconHealth && reportsSwapHealthSignal(candidate)) ++swapSignals;
    }

    // A blob models share, or a folder and what lies inside it, counts once, as on the Local AI screen.
    const std::int64_t localAIBytes = outermostItemBytes(
        report.candidates, [](const ScanCandidate& candidate) { return candidate.module == M::localAI; });

    std::vector<CorvaneRecommendation> cards;
    if (threats > 0) {
        auto card = recommendationCard("quarantine-threats", M::guardModule, "Quarantine detected threats",
                                       std::to_string(threats) + " malware or suspicious item(s) need review.",
                                       "Review Guard", Impact::critical, Effort::medium, "scan");
        card.metadata["threatCount"] = std::to_string(threats);
        cards.push_back(std::move(card));
    }
    if (const std::int64_t safeBytes = report.safeDefaultBytes(); safeBytes > 0) {
        auto card = recommendationCard("remove-safe-cleanup", M::clean, "Remove safe cleanup items",
                                       formatFileSize(safeBytes) + " is classified as safe default cleanup.",
                                       "Review cleanup", safeBytes >= 1'000'000'000 ? Impact::high : Impact::medium,
                                       Effort::low, "scan");
        card.metadata["safeDefaultBytes"] = std::to_string(safeBytes);
        cards.push_back(std::move(card));
    }
    if (updates > 0) {
        auto card = recommendationCard(
            "update-apps", M::apps, "Review app update sources",
            std::to_string(updates) +
                " supported app update source(s) need trust and version review before any update is offered.",
            "Review Apps", Impact::medium, Effort::medium, "scan");
        card.metadata["updateCount"] = std::to_string(updates);
        cards.push_back(std::move(card));
    }
    if (clutter > 0) {
        auto card = recommendationCard("review-file-clutter", M::files, "Review duplicate and similar files",
                                       std::to_string(clutter) +
                                           " duplicate or similar item(s) need user review before removal.",
                                       "Review Files", Impact::medium, Effort::medium, "scan");
        card.metadata["candidateCount"] = std::to_string(clutter);
        cards.push_back(std::move(card));
    }
    if (localAICount > 0) {
        auto card = recommendationCard(
            "review-local-ai-storage", M::localAI, "Review local AI storage",
            formatFileSize(localAIBytes) + " of model caches, weights, prompt history, or vector stores need review.",
            "Review Local AI", localAIBytes > 9'999'999'999 ? Impact::high : Impact::medium, Effort::medium, "scan");
        card.metadata["candidateCount"] = std::to_string(localAICount);
        card.metadata["bytes"] = std::to_string(localAIBytes);
        cards.push_back(std::move(card));
    }
    if (swapSignals > 0) {
        auto card = recommendationCard("reduce-swap-pressure", M::siliconHealth, "Reduce swap pressure",
                                       std::to_string(swapSignals) +
                                           (layout == HomeLayoutKind::freedesktop ? " memory" : " unified-memory") +
                                           " or SSD swap health signal(s) are available for review.",
                                       "Review Silicon Health", Impact::medium, Effort::medium, "scan");
        card.metadata["candidateCount"] = std::to_string(swapSignals);
        cards.push_back(std::move(card));
    }
    return cards;
}

bool RecommendationEngine::lowFreeStorage(const StorageMetric& storage) {
    return storage.totalBytes > 0 &&
           static_cast<double>(storage.availableBytes) / static_cast<double>(storage.totalBytes) < 0.1;
}

std::vector<CorvaneRecommendation> RecommendationEngine::deduplicate(const std::vector<CorvaneRecommendation>& cards) {
    std::vector<CorvaneRecommendation> kept;
    std::set<std::string> seen;
    for (const auto& card : cards) {
        if (seen.insert(card.id).second) kept.push_back(card);
    }
    return kept;
}

std::vector<CorvaneRecommendation> RecommendationEngine::recommendations(
    const std::optional<ScanReport>& report, const std::optional<HealthSummary>& health,
    const PermissionReadinessReport& permissions, const CorvaneSettings& settings,
    const std::optional<SystemSnapshot>& systemSnapshot) const {
    using M = CorvaneModule;
    using Impact = RecommendationImpact;
    using Effort = RecommendationEffort;
    const bool appStore = distributionPolicy_.isAppStoreFreeEdition();

    auto cards = permissionRecommendations(permissions, layout_);
    if (!report) {
        cards.push_back(recommendationCard(
            "run-first-vellscan", M::vellScan, "Run VellScan",
            appStore ? "Scan this computer to find cleanup, privacy, performance, app, file, cloud, local AI, and silicon "
                       "health actions."
                     : "Scan " + std::string(PlatformTerms(layout_)[PlatformTerm::thisMac]) +
                           " to find cleanup, protection, performance, app, file, cloud, local AI, and silicon health "
                           "actions.",
            "Scan", Impact::high, Effort::low, "onboarding"));
    } else {
        auto scanCards = scanRecommendations(*report, layout_);
        cards.insert(cards.end(), scanCards.begin(), scanCards.end());
    }
    if (health && health->score <= 79) {
        std::string detail;
        for (std::size_t index = 0; index < health->reasons.size() && index < 2; ++index) {
            if (index > 0) detail += ' ';
            detail += health->reasons[index];
        }
        auto card = recommendationCard("review-health-score", M::dashboard, "Review health score", detail, "Review",
                                       health->score < 50 ? Impact::high : Impact::medium, Effort::low, "health");
        card.metadata["score"] = std::to_string(health->score);
        cards.push_back(std::move(card));
    }
    if (systemSnapshot && systemSnapshot->storage && lowFreeStorage(*systemSnapshot->storage)) {
        // Here the measured volume is the home's (or "/" when only that one is low): it is named.
        const std::string detail = layout_ == HomeLayoutKind::freedesktop
                                       ? "Available space on " + systemSnapshot->storage->mountPath + " is below 10 percent."
                                       : "Available startup-disk space is below 10 percent.";
        auto card = recommendationCard("low-free-storage", M::clean, "Free disk space", detail, "Review cleanup",
                                       Impact::high, Effort::medium, "system-monitor");
        card.metadata["availableBytes"] = std::to_string(systemSnapshot->storage->availableBytes);
        card.metadata["totalBytes"] = std::to_string(systemSnapshot->storage->totalBytes);
        cards.push_back(std::move(card));
    }
    if (!settings.automaticUpdatesEnabled) {
        cards.push_back(recommendationCard(
            "enable-corvane-updates", M::settings, "Enable Corvane updates",
            appStore ? "Automatic App Store updates keep the app current."
                     : "Automatic signed updates keep the app, safety rules, and protection workflows current.",
            "Open Settings", Impact::medium, Effort::low, "settings"));
    }

    cards = deduplicate(cards);
    std::vector<std::pair<std::string, CorvaneRecommendation>> keyed;
    keyed.reserve(cards.size());
    for (auto& card : cards) keyed.emplace_back(composedUnicode(card.title), std::move(card));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& left, const auto& right) {
        const int leftScore = left.second.rankingScore();
        const int rightScore = right.second.rankingScore();
        if (leftScore != rightScore) return leftScore > rightScore;
        return left.first < right.first;
    });
    std::vector<CorvaneRecommendation> ranked;
    ranked.reserve(keyed.size());
    for (auto& entry : keyed) ranked.push_back(std::move(entry.second));
    return ranked;
}

} // namespace corvane
