/*
 * Checks how a VellScanProgress value turns its phase, module counts and module share into one
 * overall fraction, and also its equality and the text form of its phases. The values are built
 * directly by a small helper, without an engine or a scan, so odd inputs such as negative totals
 * or a fraction that is not a number can be tried.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvaneCore/Scan/VellScanProgress.hpp"

namespace corvane {
namespace {

using Phase = VellScanProgress::Phase;

// Sets just the fields that the overall fraction depends on and leaves the rest at their defaults.
// Leaving out the module fraction means "unknown", which is not the same as 0.
VellScanProgress progress(Phase phase, std::int64_t completed, std::int64_t total,
                          std::optional<CorvaneModule> module = std::nullopt,
                          std::optional<double> moduleFraction = std::nullopt) {
    VellScanProgress value;
    value.phase = phase;
    value.completedModules = completed;
    value.totalModules = total;
    value.currentModule = module;
    value.moduleFractionComplete = moduleFraction;
    return value;
}

TEST(VellScanProgressTest, OverallFractionFollowsPhaseModulesAndModuleShare) {
    const auto running = CorvaneModule::files;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* label;
        VellScanProgress value;
        double expected;
    };
    // A total of 0 or less is decided first: finished gives 1.0 and the other phases tried give
    // 0.0, even preparing. Otherwise scanning gives (completed + share) / total * 0.92, so 2 of 4
    // with 0.5 is 2.5 / 4 * 0.92 = 0.575. The share is held between 0.02 and 0.95, and counts 0.35
    // when unknown; not-a-number falls to 0.02. Negative completed counts are treated as 0.
    const Case cases[] = {
        {"no modules, finished", progress(Phase::finished, 0, 0), 1.0},
        {"no modules, scanning", progress(Phase::scanning, 0, 0, running), 0.0},
        {"no modules, cancelled", progress(Phase::cancelled, 0, 0), 0.0},
        {"negative total, preparing", progress(Phase::preparing, 0, -2), 0.0},
        {"preparing", progress(Phase::preparing, 0, 4), 0.01},
        {"half of the third of four", progress(Phase::scanning, 2, 4, running, 0.5), 0.575},
        {"first of nine without fraction", progress(Phase::scanning, 0, 9, running), 0.35 / 9 * 0.92},
        {"last module nearly done", progress(Phase::scanning, 4, 4, running, 0.98), 0.92},
        {"no current module", progress(Phase::scanning, 0, 4), 0.02},
        {"fraction above the ceiling", progress(Phase::scanning, 0, 2, running, 1.4), 0.95 / 2 * 0.92},
        {"negative fraction", progress(Phase::scanning, 1, 2, running, -1), 1.02 / 2 * 0.92},
        {"fraction not a number", progress(Phase::scanning, 1, 2, running, nan), 1.02 / 2 * 0.92},
        {"completed above total", progress(Phase::cancelled, 7, 5), 0.99},
        {"negative completed", progress(Phase::scanning, -3, 5, running, 0.5), 0.5 / 5 * 0.92},
        {"filtering", progress(Phase::filtering, 1, 5), 0.96},
        {"finished", progress(Phase::finished, 2, 5), 1.0},
        {"cancelled after 3 of 5", progress(Phase::cancelled, 3, 5), 0.6},
        {"cancelled after 5 of 5", progress(Phase::cancelled, 5, 5), 0.99},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.value.fractionComplete(), c.expected, 1e-12) << c.label;
    // A rounded figure as a cross-check on the formula above: 0.35 / 9 * 0.92 is about 0.03578.
    EXPECT_NEAR(progress(Phase::scanning, 0, 9, running).fractionComplete(), 0.0358, 1e-4);
}

TEST(VellScanProgressTest, EqualityCoversEveryFieldIncludingDates) {
    VellScanProgress a = progress(Phase::scanning, 1, 3, CorvaneModule::clean, 0.4);
    VellScanProgress b = a;
    EXPECT_EQ(a, b);
    // Changes nothing but the timestamp, so two values with the same progress still differ when
    // they were updated at different times.
    b.updatedAt = a.updatedAt + std::chrono::seconds(1);
    EXPECT_NE(a, b);
}

TEST(VellScanProgressTest, PhaseRawValuesAreExactCaseNames) {
    EXPECT_EQ(toString(Phase::cancelled), "cancelled");
    EXPECT_EQ(parseVellScanProgressPhase("filtering"), Phase::filtering);
    // Parsing neither folds case nor trims spaces; an unknown text gives nullopt, not a default
    // phase.
    EXPECT_EQ(parseVellScanProgressPhase("Finished"), std::nullopt);
    EXPECT_EQ(parseVellScanProgressPhase(" scanning"), std::nullopt);
}

} // namespace
} // namespace corvane
