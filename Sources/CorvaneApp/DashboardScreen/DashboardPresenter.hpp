#pragma once

// Builds the Ridev Edoz dashboard from the view model's published values: one input value in, one
// DashboardPresentation out, nothing kept between calls. The view model fills the input from its
// records whenever one of them is published (the report's figures once per report), so a redraw
// only reads the presentation.
//
// The scan captions (percent, stage, detail, elapsed, remaining) and the modules of the running or
// last scan come ready-made from the view model's scan console texts; this presenter only places
// them. Sizes and dates go through LocaleFormatters for the settings' preferred locale.

#include <memory>
#include <optional>
#include <string>
#include <set>
#include <vector>

#include "CorvaneApp/DashboardScreen/DashboardPresentation.hpp"
#include "CorvaneApp/DashboardScreen/DashboardReportFigures.hpp"
#include "CorvaneCore/Foundation/CorvaneRecommendation.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"
#include "CorvaneCore/Safety/DatabaseStatusCards.hpp"
#include "CorvaneCore/Scan/VellScanControlState.hpp"
#include "CorvaneCore/Scan/VellScanProgress.hpp"

namespace corvane::app {

// The scan captions as the view model words them.
struct DashboardScanCaptions {
    // Overall progress; any value is accepted (NaN and values outside 0...1 are kept off the ring).
    double fraction = 0;
    std::string percentText;
    std::string stageText;
    std::string detailText;
    std::string elapsedText;
    std::string remainingText;
};

struct DashboardInput {
    bool isScanning = false;
    VellScanControlState scanControlState{false, false, false, false};
    bool scanWasCancelled = false;
    bool isExecutingActions = false;
    // The running scan's progress, or what remains of the last one (none: null). The caller's
    // value, read only while the dashboard is presented: copying its live findings on every
    // published change cost the window's thread a millisecond.
    const VellScanProgress* scanProgress = nullptr;
    DashboardScanCaptions captions;
    // The running or last scan's modules, else the modules the next full scan would run.
    std::vector<CorvaneModule> scanDisplayModules;
    // Figures of the published report; null before any scan.
    std::shared_ptr<const DashboardReportFigures> report;
    int healthScore = 100;
    // The modules the report covers (none given: every module) and whether its score is published
    // (a VellScan's): a module scan's report shows its modules' figures, no score.
    std::optional<std::set<CorvaneModule>> reportModules;
    bool scorePublished = true;
    // When the activity log's latest scan ran, read where no report is in memory (after a restart).
    std::optional<Date> loggedScanAt;
    CorvaneSettings settings;
    PermissionReadinessReport permissionReport;
    std::vector<DatabaseStatusCard> databaseStatusCards;
    std::vector<CorvaneRecommendation> recommendations;
    CorvaneDistributionPolicy policy;
    // What the formatters take from the machine (time zone, digits); empty: the process's own.
    FormattingEnvironment formatting;
    // Picks the words for this desktop's places (PlatformTerms): "This Mac" as named.
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

class DashboardPresenter {
public:
    static DashboardPresentation present(const DashboardInput& input);
};

// The orb's fill: the scan's fraction while scanning, 0 before any score, else score / 100; kept
// within 0...1, with NaN read as 0 before anything else.
double dashboardOrbFill(bool scanning, bool unscanned, double progress, int score);

} // namespace corvane::app
