// The live monitor's engine over readings held in memory: its timer, its one pass in flight, what a
// pass publishes, pause and resume, a reading that lands after stop() or after the engine, and the
// sparser redraws while the window is at rest.

#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "CorvaneApp/MonitorScreen/MonitorScreenEngine.hpp"

namespace corvane::app {
namespace {

// Readings in memory whose passes can be held at their start until the test lets them go.
class GatedVitals final : public MonitorVitalsReading {
public:
    explicit GatedVitals(InMemoryMonitorVitalsReading::Values values) : inner_(std::move(values)) {}

    void hold() {
        const std::lock_guard guard(lock_);
        open_ = false;
    }
    void release() {
        {
            const std::lock_guard guard(lock_);
            open_ = true;
        }
        changed_.notify_all();
    }
    int passes() const { return inner_.passCount(); }
    void setValues(InMemoryMonitorVitalsReading::Values values) { inner_.setValues(std::move(values)); }

    MemoryMetric memoryMetric() const override {
        std::unique_lock guard(lock_);
        changed_.wait(guard, [this] { return open_; });
        guard.unlock();
        return inner_.memoryMetric();
    }
    std::vector<NetworkInterfaceMetric> networkInterfaces() const override { return inner_.networkInterfaces(); }
    std::optional<MemoryUsage> memoryUsage() const override { return inner_.memoryUsage(); }
    std::optional<SwapUsageSnapshot> swapUsage() const override { return inner_.swapUsage(); }
    BatteryMetric battery() const override { return inner_.battery(); }
    std::optional<StorageMetric> storage() const override { return inner_.storage(); }
    std::optional<CPULoadTicks> cpuTicks() const override {
        auto ticks = inner_.cpuTicks();
        // Every pass adds 10 busy and 30 idle ticks: 25 % once primed.
        const int pass = ++ticks_;
        if (ticks) ticks = CPULoadTicks{ticks->user + 10u * pass, ticks->system, ticks->idle + 30u * pass, 0};
        return ticks;
    }

private:
    InMemoryMonitorVitalsReading inner_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool open_ = true;
    mutable std::atomic<int> ticks_{0};
};

InMemoryMonitorVitalsReading::Values engineValues() {
    InMemoryMonitorVitalsReading::Values values;
    values.memory.physicalBytes = 16'000;
    values.memory.thermalState = "nominal";
    values.memoryUsage = MemoryUsage{16'000, 4'000, 0, 0};
    values.swap = SwapUsageSnapshot{2'048, 1'024, 1'024};
    values.battery = BatteryMetric{87, true, "AC Power"};
    values.storage = StorageMetric{"/", 1'000, 600, 500};
    values.cpuTicks = CPULoadTicks{0, 0, 0, 0};
    return values;
}

class MonitorEngineTest : public ::testing::Test {
protected:
    MonitorEngineTest() : source_(std::make_shared<GatedVitals>(engineValues())) {}

    std::unique_ptr<MonitorScreenEngine> makeEngine() {
        MonitorScreenEngine::Dependencies dependencies;
        dependencies.source = source_;
        dependencies.clock = [this] { return dateFromUnixSeconds(1'800'000'000 + 2 * clockTicks_++); };
        dependencies.localeIdentifier = "en_US";
        dependencies.formatting = {"en_US", "UTC"};
        dependencies.pool = &pool_;
        return std::make_unique<MonitorScreenEngine>(dependencies);
    }

    static bool waitForIngest(MonitorScreenEngine& engine) {
        return QTest::qWaitFor([&engine] { return !engine.isPassInFlight(); }, 5000);
    }

    std::size_t count(const MonitorScreenEngine& engine, MonitorMetricKind kind) const {
        const auto found = engine.published().series.find(kind);
        return found == engine.published().series.end() ? 0 : found->second.size();
    }

    void TearDown() override {
        source_->release();
        pool_.waitForDone();
    }

    std::shared_ptr<GatedVitals> source_;
    std::atomic<int> clockTicks_{0};
    QThreadPool pool_;
};

TEST_F(MonitorEngineTest, StartRunsOnePassAndSchedulesOneTimer) {
    auto engine = makeEngine();
    EXPECT_FALSE(engine->hasTimer());
    engine->start();
    EXPECT_TRUE(engine->hasTimer());
    EXPECT_TRUE(engine->isPassInFlight());
    ASSERT_TRUE(waitForIngest(*engine));
    EXPECT_EQ(source_->passes(), 1);
    EXPECT_TRUE(engine->published().lastUpdated);
    EXPECT_EQ(engine->published().thermalState, "nominal");
    EXPECT_EQ(engine->presentation().tiles[1].value, "87%");
    EXPECT_EQ(engine->presentation().tiles[1].detail, "Charging · AC Power");
    EXPECT_EQ(count(*engine, MonitorMetricKind::cpuLoadPercent), 0u);  // the first pass only primes

    engine->start();  // a second start: no second timer, no pass once a reading exists
    EXPECT_FALSE(engine->isPassInFlight());
    EXPECT_EQ(engine->timersScheduled(), 1);

    engine->tick();
    ASSERT_TRUE(waitForIngest(*engine));
    EXPECT_EQ(count(*engine, MonitorMetricKind::cpuLoadPercent), 1u);
    EXPECT_DOUBLE_EQ(engine->published().series.at(MonitorMetricKind::cpuLoadPercent).back().value, 25);
}

TEST_F(MonitorEngineTest, ATickDuringAPassStartsNothingAndStopStillIngests) {
    auto engine = makeEngine();
    source_->hold();
    engine->start();
    engine->tick();
    engine->tick();
    engine->stop();
    EXPECT_FALSE(engine->hasTimer());
    source_->release();
    ASSERT_TRUE(waitForIngest(*engine));
    QTest::qWait(50);
    EXPECT_EQ(source_->passes(), 1);
    EXPECT_TRUE(engine->published().lastUpdated);  // the pass in flight at stop() still landed
    EXPECT_EQ(count(*engine, MonitorMetricKind::batteryPercent), 1u);
}

TEST_F(MonitorEngineTest, PauseKeepsTheHistoryAndResumeRePrimesTheCpu) {
    auto engine = makeEngine();
    engine->start();
    ASSERT_TRUE(waitForIngest(*engine));
    engine->tick();
    ASSERT_TRUE(waitForIngest(*engine));
    ASSERT_EQ(count(*engine, MonitorMetricKind::cpuLoadPercent), 1u);

    engine->togglePause();
    EXPECT_TRUE(engine->isPaused());
    EXPECT_FALSE(engine->hasTimer());
    EXPECT_EQ(engine->presentation().pauseText, "Resume");
    EXPECT_EQ(engine->presentation().livePillText, "Paused");
    EXPECT_EQ(engine->presentation().graphsTrailing, "Sampling paused");

    engine->togglePause();
    EXPECT_FALSE(engine->isPaused());
    EXPECT_TRUE(engine->hasTimer());
    ASSERT_TRUE(waitForIngest(*engine));
    EXPECT_EQ(count(*engine, MonitorMetricKind::cpuLoadPercent), 1u);  // no CPU sample right after resuming
    EXPECT_EQ(count(*engine, MonitorMetricKind::batteryPercent), 3u);
    EXPECT_EQ(engine->presentation().pauseText, "Pause");
}

TEST_F(MonitorEngineTest, ReadingsAfterTheEngineAreDropped) {
    auto engine = makeEngine();
    source_->hold();
    engine->start();
    engine.reset();
    source_->release();
    pool_.waitForDone();
    QCoreApplication::processEvents();  // the queued ingest of a deleted engine never runs
    EXPECT_EQ(source_->passes(), 1);
}

TEST_F(MonitorEngineTest, PlotsTheCardsForACanvas) {
    auto engine = makeEngine();
    engine->start();
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_TRUE(waitForIngest(*engine));
        engine->tick();
    }
    ASSERT_TRUE(waitForIngest(*engine));
    const QVariantMap plot = engine->plot(0, 600, 128);
    EXPECT_EQ(plot.value("series").toList().size(), 1);
    EXPECT_EQ(plot.value("gridLines").toList().size(), 4);
    EXPECT_TRUE(engine->plot(7, 600, 128).isEmpty());
    const QVariantMap presentation = engine->presentationValue();
    EXPECT_EQ(presentation.value("cards").toList().size(), 4);
    EXPECT_EQ(presentation.value("cards").toList().at(0).toMap().value("state").toString(), "graph");
}

TEST_F(MonitorEngineTest, AtRestEveryReadingJoinsTheHistoryButOnlyEveryThirdIsRedrawn) {
    auto engine = makeEngine();
    engine->setWindowAtRest(true);
    QSignalSpy redraws(engine.get(), &MonitorScreenEngine::changed);
    // The screen shows the latest reading when its window label is the one the history gives.
    const auto showsTheLatestReading = [&engine] {
        return engine->presentation().windowLabel == MonitorScreenPresenter::timeWindowLabel(engine->published());
    };
    const auto nextReading = [&engine] {
        engine->tick();
        return waitForIngest(*engine);
    };

    // While a graph waits for its first two samples each reading is shown as it comes: the CPU's
    // has them at the third reading (the first only primes it).
    engine->start();
    ASSERT_TRUE(waitForIngest(*engine));
    ASSERT_TRUE(nextReading());
    ASSERT_TRUE(nextReading());
    EXPECT_EQ(redraws.count(), 3);
    EXPECT_TRUE(showsTheLatestReading());

    // Then readings 4 and 5 join the history unseen; reading 6, the third since the last redraw,
    // shows all of them.
    for (int reading = 4; reading <= 6; ++reading) {
        ASSERT_TRUE(nextReading());
        EXPECT_EQ(count(*engine, MonitorMetricKind::batteryPercent), static_cast<std::size_t>(reading));
        EXPECT_EQ(showsTheLatestReading(), reading == 6) << reading;
    }
    EXPECT_EQ(redraws.count(), 4);

    ASSERT_TRUE(nextReading());
    EXPECT_EQ(redraws.count(), 4);
    EXPECT_FALSE(showsTheLatestReading());

    // The window used again: what was held back is shown at once, and every reading after it.
    engine->setWindowAtRest(false);
    EXPECT_EQ(redraws.count(), 5);
    EXPECT_TRUE(showsTheLatestReading());
    ASSERT_TRUE(nextReading());
    EXPECT_EQ(redraws.count(), 6);
    engine->setWindowAtRest(true);
    engine->setWindowAtRest(false);
    EXPECT_EQ(redraws.count(), 6) << "nothing held back, nothing to redraw";
}

} // namespace
} // namespace corvane::app
