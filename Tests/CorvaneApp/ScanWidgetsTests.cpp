// The issues panel, the progress meter and the hero orb: overflow of notices, clamped and spoken
// percentages (NaN included), and the orb's caption, headline and ring in each state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CorvaneApp/ReviewViews/ScanWidgetsPresenter.hpp"

namespace corvane::app::reviewtest {
namespace {

std::vector<ScanIssue> widgetsIssues(int count) {
    std::vector<ScanIssue> issues;
    for (int i = 0; i < count; ++i) {
        ScanIssue issue;
        issue.module = CorvaneModule::files;
        issue.message = "Could not read folder " + std::to_string(i);
        issue.recovery = "Grant access.";
        issues.push_back(issue);
    }
    return issues;
}

TEST(ScanWidgets, IssuesPanelShowsSixAndCountsTheRest) {
    const CorvaneDistributionPolicy policy("direct");
    auto six = ScanWidgetsPresenter::issuesPanel(widgetsIssues(6), "Scan notices", policy);
    EXPECT_EQ(six.rows.size(), 6U);
    EXPECT_EQ(six.overflowText, "");
    EXPECT_FALSE(six.rows.back().dividerAfter);
    auto seven = ScanWidgetsPresenter::issuesPanel(widgetsIssues(7), "Scan notices", policy);
    EXPECT_EQ(seven.rows.size(), 6U);
    EXPECT_EQ(seven.countText, "7");
    EXPECT_EQ(seven.overflowText, "+ 1 more notice(s)");
    EXPECT_FALSE(seven.rows.back().dividerAfter);
    EXPECT_TRUE(seven.rows.front().dividerAfter);
    EXPECT_EQ(seven.eyebrow, "Coverage");
    EXPECT_EQ(seven.rows.front().moduleTitle, "Files");
    EXPECT_EQ(seven.rows.front().accessibilityLabel, "Files notice");
}

TEST(ScanWidgets, MeterClampsAndSpeaksWholePercent) {
    struct Case {
        double value;
        bool paused;
        double fraction;
        const char* spoken;
    };
    const Case cases[] = {
        {0.125, false, 0.125, "13 percent"},
        {0, false, 0, "0 percent"},
        {1.5, false, 1, "100 percent"},
        {-0.2, false, 0, "0 percent"},
        {std::numeric_limits<double>::quiet_NaN(), true, 0, "0 percent"},
        {std::numeric_limits<double>::infinity(), false, 1, "100 percent"},
    };
    for (const auto& c : cases) {
        const auto meter = ScanWidgetsPresenter::progressMeter(c.value, c.paused);
        EXPECT_EQ(meter.fraction, c.fraction) << c.value;
        EXPECT_EQ(meter.accessibilityValue, c.spoken) << c.value;
    }
    EXPECT_EQ(ScanWidgetsPresenter::progressMeter(0.5, true).accessibilityLabel, "Paused scan progress");
    EXPECT_EQ(ScanWidgetsPresenter::progressMeter(0.5, true).barColor, "warning");
    EXPECT_EQ(ScanWidgetsPresenter::progressMeter(0.5, false).accessibilityLabel, "Scan progress");
}

TEST(ScanWidgets, OrbFollowsItsInputs) {
    struct Case {
        ScanHeroOrbInput input;
        std::string caption;
        double ring;
        bool symbol;
        std::string headline;
        bool paused;
        bool follows;  // the ring draws each value at once while the scan runs
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {{false, false, false, false, false, 0, "0%", 0}, "ready to scan", 0.08, true, "", false, false},
        {{true, false, false, false, false, 0.01, "1%", 0}, "scanning", 0.02, false, "1%", false, true},
        // The badge stands in for the caption: the ring never reads "paused PAUSED" or "stopping PAUSED".
        {{true, true, false, false, false, 0.4, "40%", 0}, "", 0.4, false, "40%", true, true},
        {{true, true, true, false, false, 0.45, "45%", 0}, "stopping", 0.45, false, "45%", false, true},
        {{false, false, false, true, false, nan, "0%", 3}, "cancelled", 0.02, false, "0%", false, false},
        {{false, false, false, false, true, 1, "100%", 0}, "all clear", 1, false, "0", false, false},
        {{false, false, false, false, true, 1, "100%", 1}, "finding", 1, false, "1", false, false},
        {{false, false, false, false, true, 1, "100%", 12}, "findings", 1, false, "12", false, false},
    };
    for (const auto& c : cases) {
        const auto orb = ScanWidgetsPresenter::heroOrb(c.input);
        EXPECT_EQ(orb.caption, c.caption);
        EXPECT_DOUBLE_EQ(orb.ringFraction, c.ring) << c.caption;
        EXPECT_EQ(orb.headlineSymbol, c.symbol) << c.caption;
        EXPECT_EQ(orb.headlineText, c.headline) << c.caption;
        EXPECT_EQ(orb.pausedBadge, c.paused) << c.caption;
        EXPECT_EQ(orb.ringFollows, c.follows) << c.caption;
    }
}

} // namespace
} // namespace corvane::app::reviewtest
