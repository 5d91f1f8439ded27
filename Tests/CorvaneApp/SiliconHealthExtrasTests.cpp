// The battery and disk health cards: their texts, tones and colours from fixed reports, and the
// loader's one read at a time.

#include <QtCore/QThreadPool>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>

#include <nlohmann/json.hpp>

#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"
#include "Support/ScopedEnvironment.hpp"

namespace corvane::app {
namespace {

BatteryHealthReport extrasBattery() {
    BatteryHealthReport b;
    b.isPresent = true;
    b.cycleCount = 412;
    b.healthPercent = 87;
    b.cycleLifeUsedPercent = 41;
    b.condition = BatteryCondition::normal;
    b.chargeState = BatteryChargeState::onBattery;
    b.chargePercent = 64;
    b.temperatureCelsius = 31.25;
    b.timeRemainingMinutes = 190;
    return b;
}

DiskHealthReport extrasDisk(DiskSMARTHealth health, std::int64_t usedPercent) {
    DiskHealthReport d;
    d.smartHealth = std::move(health);
    d.smartSource = DiskSMARTSource::smartctl;
    d.capacity = DiskCapacitySnapshot{1'000'000'000'000, 1'000'000'000'000 - usedPercent * 10'000'000'000,
                                      usedPercent * 10'000'000'000, usedPercent};
    return d;
}

ScanCandidate extrasSwapFinding(const std::string& signal) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::siliconHealth;
    candidate.kind = CandidateKind::ssdSwapWriteRisk;
    candidate.displayName = "Swap";
    candidate.metadata["writeCycleSignal"] = signal;
    candidate.metadata["estimatedSwapWriteBytes"] = "-5";
    candidate.metadata["swapWriteBytesPerHour"] = "2000000";
    candidate.metadata["trendSummary"] = "Swap writes are steady.";
    return candidate;
}

// No battery, and a count of the reads.
class CountingBatterySource final : public BatteryInfoSource {
public:
    std::optional<Json> batteryInfo() const override {
        ++reads;
        return std::nullopt;
    }
    mutable std::atomic<int> reads{0};
};

class ExtrasTest : public ::testing::Test {
protected:
    void SetUp() override { environment_.set("LC_ALL", "en_US.UTF-8"); }
    corvane::testing::ScopedEnvironment environment_;
};

TEST_F(ExtrasTest, BatteryCard) {
    SiliconHealthCardsInput input;
    input.state = SiliconHealthExtrasState::loaded;
    input.battery = extrasBattery();
    auto card = SiliconHealthCardsPresenter::present(input).battery;
    EXPECT_EQ(card.conditionPill, (SiliconHealthPill{"Normal", "brand"}));
    EXPECT_EQ(card.capacityValue, "87%");
    EXPECT_EQ(card.temperatureValue, "31.2 °C");
    EXPECT_EQ(card.chargeLine, "On battery · 64% charge · 3:10 remaining");
    EXPECT_EQ(card.cyclesText, "412 cycles");
    EXPECT_EQ(card.cycleLifeText, "41% of 1000-cycle design life");
    EXPECT_EQ(card.accessibilityValue, "Maximum capacity 87 percent of design, 412 charge cycles, Condition Normal, "
                                       "Temperature 31.2 degrees Celsius, On battery");

    struct Capacity { std::optional<std::int64_t> percent; const char* text; SiliconHealthColor color; };
    for (const auto& c : {Capacity{79, "79%", {"palette", "warning"}}, Capacity{80, "80%", {"ink", "primary"}},
                          Capacity{std::nullopt, "—", {"ink", "tertiary"}}}) {
        input.battery->healthPercent = c.percent;
        card = SiliconHealthCardsPresenter::present(input).battery;
        EXPECT_EQ(card.capacityValue, c.text);
        EXPECT_EQ(card.capacityColor, c.color) << c.text;
    }

    input.battery->cycleLifeUsedPercent = 130;
    input.battery->timeRemainingMinutes = 59;
    input.battery->chargeState = BatteryChargeState::charging;
    input.battery->recommendations = {"One.", "Two.", "Three."};
    card = SiliconHealthCardsPresenter::present(input).battery;
    EXPECT_EQ(card.cycleLifeText, "130% of 1000-cycle design life");
    EXPECT_EQ(card.cycleBarValue, 130);
    EXPECT_EQ(card.chargeLine, "Charging · 64% charge · 0:59 remaining");
    EXPECT_EQ(card.firstRecommendation, "One.");
    EXPECT_EQ(card.otherRecommendations, "Two. Three.");

    input.battery->chargePercent.reset();
    input.battery->timeRemainingMinutes.reset();
    input.battery->cycleCount.reset();
    input.battery->cycleLifeUsedPercent.reset();
    card = SiliconHealthCardsPresenter::present(input).battery;
    EXPECT_EQ(card.chargeLine, "Charging");
    EXPECT_EQ(card.cyclesText, "Cycles not reported");
    EXPECT_EQ(card.cycleLifeText, "");

    input.battery->isPresent = false;
    card = SiliconHealthCardsPresenter::present(input).battery;
    EXPECT_FALSE(card.present);
    EXPECT_EQ(card.conditionPill.text, "");
    EXPECT_EQ(card.accessibilityValue, "No battery detected on this Mac");
    input.battery.reset();
    EXPECT_EQ(SiliconHealthCardsPresenter::present(input).battery.accessibilityValue, "No battery detected on this Mac");
}

TEST_F(ExtrasTest, DiskCard) {
    SiliconHealthCardsInput input;
    input.state = SiliconHealthExtrasState::loaded;
    input.disk = extrasDisk(DiskSMARTHealth::verified(), 74);
    auto card = SiliconHealthCardsPresenter::present(input).disk;
    EXPECT_EQ(card.smartPill, (SiliconHealthPill{"SMART Verified", "brand"}));
    EXPECT_EQ(card.smartText, "The disk's S.M.A.R.T. self-report is \"Verified\" (read via smartctl). No failure is "
                              "predicted by the drive itself.");
    EXPECT_EQ(card.usedText, "740 GB used of 1 TB");
    EXPECT_EQ(card.freeText, "260 GB free");
    EXPECT_FALSE(card.hasEcho);
    EXPECT_EQ(card.accessibilityValue, "SMART status Verified, 74 percent used, 260 GB available of 1 TB");

    for (const auto& [percent, color] : std::vector<std::pair<std::int64_t, std::string>>{
             {74, "blue"}, {75, "energy"}, {89, "energy"}, {90, "danger"}, {0, "blue"}}) {
        EXPECT_EQ(SiliconHealthCardsPresenter::usageColor(percent), color) << percent;
    }
    input.disk = extrasDisk(DiskSMARTHealth::failing(), 90);
    card = SiliconHealthCardsPresenter::present(input).disk;
    EXPECT_EQ(card.smartPill, (SiliconHealthPill{"SMART Failing", "danger"}));
    EXPECT_EQ(card.smartColor, (SiliconHealthColor{"palette", "danger"}));
    EXPECT_EQ(card.usageColor, "danger");
    EXPECT_DOUBLE_EQ(card.usageFraction, 0.9);

    input.disk = extrasDisk(DiskSMARTHealth::notReportable("Not here."), 0);
    input.disk->capacity.reset();
    input.swapRiskCandidate = extrasSwapFinding("high");
    card = SiliconHealthCardsPresenter::present(input).disk;
    EXPECT_EQ(card.smartPill, (SiliconHealthPill{"Not reported by this disk", "neutral"}));
    EXPECT_EQ(card.smartText, "Not here.");
    EXPECT_FALSE(card.showsCapacity);
    ASSERT_TRUE(card.hasEcho);
    EXPECT_EQ(card.echoPill, (SiliconHealthPill{"High", "danger"}));
    // A negative count in the finding's metadata shows as zero.
    EXPECT_TRUE(card.echoDetail.starts_with("Swap writes since boot: Zero KB · rate: 2 MB/hr. This")) << card.echoDetail;
    EXPECT_EQ(card.echoSummary, "Swap writes are steady.");
    EXPECT_EQ(card.accessibilityValue, "SMART status not reported by this disk, Swap-write load High");

    for (const auto& [signal, pill] : std::vector<std::pair<std::string, SiliconHealthPill>>{
             {"normal", {"Normal", "brand"}}, {"moderate", {"Moderate", "energy"}},
             {"elevated", {"Elevated", "energy"}}, {"Normal", {"Unknown", "neutral"}},
             {"unknown", {"Unknown", "neutral"}}}) {
        EXPECT_EQ(SiliconHealthCardsPresenter::signalPill(signal), pill) << signal;
    }

    input.disk.reset();
    card = SiliconHealthCardsPresenter::present(input).disk;
    EXPECT_FALSE(card.hasReport);
    EXPECT_EQ(card.missingText, "Disk diagnostics could not be read on this Mac.");
    EXPECT_EQ(card.accessibilityValue, "Disk diagnostics unavailable");
}

TEST_F(ExtrasTest, TwoQuickRefreshesReadOnce) {
    auto battery = std::make_shared<CountingBatterySource>();
    SiliconHealthExtrasModel::Dependencies dependencies;
    dependencies.batterySource = battery;
    dependencies.collector.smartctlPath.reset();
    dependencies.collector.runProcess = [](const std::string&, const std::vector<std::string>&) {
        return ProcessOutput{1, "", ""};
    };
    QThreadPool pool;
    dependencies.pool = &pool;
    SiliconHealthExtrasModel model(dependencies);
    EXPECT_EQ(model.stateName(), "idle");
    EXPECT_TRUE(model.presentation().wantsRefresh);
    model.refresh();
    model.refresh();
    EXPECT_EQ(model.stateName(), "loading");
    EXPECT_FALSE(model.presentation().refreshEnabled);
    ASSERT_TRUE(QTest::qWaitFor([&model] { return model.state() == SiliconHealthExtrasState::loaded; }, 10000));
    pool.waitForDone();
    EXPECT_EQ(battery->reads.load(), 1);
    ASSERT_TRUE(model.battery());
    EXPECT_FALSE(model.battery()->isPresent);
    ASSERT_TRUE(model.disk());
    EXPECT_FALSE(model.disk()->swapWriteRisk);
    EXPECT_TRUE(model.presentation().showsCards);
    EXPECT_EQ(model.presentation().battery.accessibilityValue, "No battery detected on this Mac");
}

} // namespace
} // namespace corvane::app
