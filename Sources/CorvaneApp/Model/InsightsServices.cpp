#include "CorvaneApp/Model/InsightsServices.hpp"

#include "CorvaneCore/Insights/ActivitySummaryBuilder.hpp"
#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"
#include "CorvaneCore/Insights/RecommendationEngine.hpp"

namespace corvane::app {

ActivitySummary InsightsActivitySummary::build(const std::vector<ActivityEvent>& events, const CorvaneSettings& settings,
                                               Date now) const {
    return ActivitySummaryBuilder().build(events, settings, ProductAnnouncementCatalog::defaultAnnouncements(), now);
}

PermissionReadinessReport InsightsPermissionReadiness::evaluate(const CorvaneSettings& settings,
                                                                const ScanContext& context,
                                                                const PermissionAppState& appState) const {
    auto input = PermissionReadinessEvaluator::gatheredInput(settings, context, environment_);
    input.notificationsAuthorized = appState.notificationsAuthorized;
    input.menuBarLoginItemEnabled = appState.menuBarLoginItemEnabled;
    return PermissionReadinessEvaluator(policy_).evaluate(input, context.now);
}

std::vector<CorvaneRecommendation> InsightsRecommendations::recommendations(
    const std::optional<ScanReport>& report, const HealthSummary& health, const PermissionReadinessReport& permissions,
    const CorvaneSettings& settings, const SystemSnapshot& snapshot) const {
    return RecommendationEngine(policy_, layout_).recommendations(report, health, permissions, settings, snapshot);
}

} // namespace corvane::app
