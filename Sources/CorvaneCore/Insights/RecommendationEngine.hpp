#pragma once

// Turns the machine's current state (last scan, health, permission checklist, settings, last
// system snapshot) into a ranked list of recommendation cards. Pure: no state and no I/O; the
// edition is fixed when the engine is made.

#include <optional>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneRecommendation.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/SystemSnapshot.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"

namespace corvane {

class RecommendationEngine {
public:
    // The running program's edition, in the layout this process runs under.
    RecommendationEngine();
    // `layout` picks the words for this desktop's places in the texts (PlatformTerms); it has no
    // default, so no caller speaks of a Mac by leaving it out.
    RecommendationEngine(CorvaneDistributionPolicy distributionPolicy, HomeLayoutKind layout)
        : distributionPolicy_(std::move(distributionPolicy)), layout_(layout) {}

    // Every card that applies (not capped), highest ranking score first, ties by composed title
    // in code-point order, then in the order they were produced.
    std::vector<CorvaneRecommendation> recommendations(const std::optional<ScanReport>& report,
                                                       const std::optional<HealthSummary>& health,
                                                       const PermissionReadinessReport& permissions,
                                                       const CorvaneSettings& settings,
                                                       const std::optional<SystemSnapshot>& systemSnapshot) const;

    // One card per checklist item that needs action or is unavailable, in checklist order.
    // Their action titles name this desktop's words (`layout`, PlatformTerms).
    static std::vector<CorvaneRecommendation> permissionRecommendations(const PermissionReadinessReport& permissions,
                                                                        HomeLayoutKind layout);
    // The scan cards whose condition holds, in their fixed order.
    static std::vector<CorvaneRecommendation> scanRecommendations(const ScanReport& report,
                                                                  HomeLayoutKind layout = HomeLayoutKind::macOS);
    // The free-storage card's rule: available below 10 percent of a reported total.
    static bool lowFreeStorage(const StorageMetric& storage);
    // Keeps the first card of each id.
    static std::vector<CorvaneRecommendation> deduplicate(const std::vector<CorvaneRecommendation>& cards);

private:
    CorvaneDistributionPolicy distributionPolicy_;
    HomeLayoutKind layout_ = HomeLayoutKind::macOS;
};

} // namespace corvane
