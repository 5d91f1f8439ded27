// The monitor screen in its snapshot states: no reading yet; ten passes (light and dark); paused;
// no swap reading and no battery. The battery and disk cards: loading; a charging battery at 87 %
// with a verified disk and a swap echo (light and dark); no battery, a disk that reports nothing
// and no echo; a failing disk at 90 %. Each state is written as <name>.png and .json by the shared
// capture writer, and its visible texts must equal the committed fixture
// (CORVANE_UPDATE_MONITOR_FIXTURES=1 rewrites the fixtures instead). The pause button and Refresh
// must reach their models. At rest a reading costs the window at most one frame, and only every
// third reading is drawn.

#include <QtCore/QDir>
#include <QtCore/QRectF>
#include <QtCore/QThreadPool>
#include <QtGui/QCursor>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "CorvaneApp/MonitorScreen/MonitorScreenEngine.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"
#include "CorvaneUI/Qt/DecorMotion.hpp"
#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;

// Fixed readings that change with each pass (a gentle wave), held at a pass's start when asked.
class ScriptedVitals final : public MonitorVitalsReading {
public:
    // Both flags are plain fields that a pass reads on a pool thread without the lock, so a test
    // sets them before it runs the first pass.
    bool withSwap = true;
    bool withBattery = true;

    // Closes the gate for the next memoryMetric() call. A pass that has already gone through it
    // runs on to its end.
    void hold() {
        const std::lock_guard guard(lock_);
        open_ = false;
    }
    void release() {
        {
            // The lock is dropped before the notify, so that a woken reader doesn't run straight
            // into a mutex that is still held.
            const std::lock_guard guard(lock_);
            open_ = true;
        }
        changed_.notify_all();
    }

    // The gate and the pass counter both live here: the call waits while held, then counts one
    // pass. The other readings only load the counter, so their values belong to a pass only if
    // this one is read first.
    MemoryMetric memoryMetric() const override {
        std::unique_lock guard(lock_);
        // The predicate covers spurious wake-ups and a release() that came before the wait began;
        // in both cases open_ alone decides.
        changed_.wait(guard, [this] { return open_; });
        ++pass_;
        return {17'179'869'184, 8, 3600, "nominal"};
    }
    std::vector<NetworkInterfaceMetric> networkInterfaces() const override {
        const auto p = static_cast<std::uint64_t>(pass_.load());
        // Both counters are running totals. The first grows faster each time: 2,000,000 at pass 1,
        // 3,800,000 at pass 2 and 6,400,000 at pass 3, so its steps are 1,800,000 and then
        // 2,600,000. The second grows by a steady 150,000, which gives a flat rate beside a rising
        // one.
        return {{"eth0", "eth0", true, "192.168.1.4", "ethernet-or-wifi", 1'000'000 + p * p * 400'000 + p * 600'000,
                 500'000 + p * 150'000}};
    }
    std::optional<MemoryUsage> memoryUsage() const override {
        // The sine takes the pass number and not the time, so pass n gives the same value in every
        // run. Usage stays within 6.0e8 of 9.0e9; pass 1 gives about 9.39e9.
        const double wave = std::sin(pass_.load() * 0.7);
        return MemoryUsage{17'179'869'184, static_cast<std::int64_t>(9.0e9 + wave * 6.0e8), 0, 0};
    }
    std::optional<SwapUsageSnapshot> swapUsage() const override {
        if (!withSwap) return std::nullopt;
        // Swap grows by 52,428,800 bytes a pass, so pass 10 reports 1,598,029,824 used. The last
        // field is the remainder, which keeps the two parts equal to the total.
        const std::int64_t used = 1'073'741'824 + pass_.load() * 52'428'800;
        return SwapUsageSnapshot{4'294'967'296, used, 4'294'967'296 - used};
    }
    BatteryMetric battery() const override {
        return withBattery ? BatteryMetric{87, true, "AC Power"} : BatteryMetric::unknown();
    }
    std::optional<StorageMetric> storage() const override {
        return StorageMetric{"/", 500'107'862'016, 120'000'000'000, 118'000'000'000};
    }
    std::optional<CPULoadTicks> cpuTicks() const override {
        const auto p = static_cast<std::uint32_t>(pass_.load());
        // Busy share per pass: 20 % rising to 60 %.
        std::uint32_t busy = 0;
        // Ticks are running totals too, so each pass adds its own share to those before it. Pass k
        // adds 20 + 4k busy ticks out of 100: the total is 24 after pass 1, 52 after pass 2 and
        // 420 of 1,000 after pass 10, whose own share is 60 %. The share reaches 100 % at pass 20,
        // so the script is meant for shorter runs than that.
        for (std::uint32_t k = 1; k <= p; ++k) busy += 20 + 4 * k;
        return CPULoadTicks{busy, 0, 100 * p - busy, 0};
    }

private:
    // The lock, the condition and the counter are mutable because the readings that use them are
    // const overrides.
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool open_ = true;
    mutable std::atomic<int> pass_{0};
};

// Owns all that an engine needs to give the same result on every machine: the scripted source, a
// clock that counts calls, a fixed locale and time zone, and a pool of its own that can be waited
// for.
class MonitorRenderStage {
public:
    explicit MonitorRenderStage(std::shared_ptr<ScriptedVitals> source) : source_(std::move(source)) {
        MonitorScreenEngine::Dependencies dependencies;
        dependencies.source = source_;
        // Each call moves the time on by two seconds from a fixed start: 1,800,000,000, then
        // 1,800,000,002. Timestamps and the rates drawn from them therefore don't depend on how
        // fast the test runs. The lambda holds this, so the stage must outlive any use of the
        // clock.
        dependencies.clock = [this] { return dateFromUnixSeconds(1'800'000'000 + 2 * clockTicks_++); };
        dependencies.localeIdentifier = "en_US";
        dependencies.formatting = {"en_US", "UTC"};
        dependencies.pool = &pool_;
        dependencies.timerMilliseconds = 3'600'000;  // no tick lands during a capture
        engine_ = std::make_unique<MonitorScreenEngine>(dependencies);
    }
    ~MonitorRenderStage() {
        // The gate has to open before the wait. A pass still held in memoryMetric() would
        // otherwise never finish, and waitForDone() would block for good.
        source_->release();
        pool_.waitForDone();
    }

    MonitorScreenEngine& engine() { return *engine_; }

    // Runs `count` passes to their end.
    void run(int count) {
        for (int pass = 0; pass < count; ++pass) {
            // The first pass comes from start() and the later ones from tick(). A second run() on
            // the same stage would lose its first pass, because start() reads nothing once a
            // reading exists; a test therefore calls run() once. With a count of 0 the engine
            // isn't even started.
            if (pass == 0) {
                engine_->start();
            } else {
                engine_->tick();
            }
            // A tick during a pass is ignored, so each pass must land before the next is asked
            // for. The wait also keeps the event loop turning, which the queued delivery of a
            // reading needs.
            ASSERT_TRUE(QTest::qWaitFor([this] { return !engine_->isPassInFlight(); }, 5000));
        }
    }

private:
    std::shared_ptr<ScriptedVitals> source_;
    std::atomic<int> clockTicks_{0};
    QThreadPool pool_;
    // Declared last and so destroyed first, while the pool, the clock's counter and the source it
    // was given still exist.
    std::unique_ptr<MonitorScreenEngine> engine_;
};

// Parks the pointer outside the scene, where nothing shows a hover fill.
void monitorParkPointer(RenderedScene& scene) {
    // The synthetic move updates the window's own hover state, and the next line moves the real
    // cursor, which could otherwise rest over the window and bring the hover back. Events are then
    // processed so that both take effect before a capture.
    QTest::mouseMove(scene.window(), QPoint(-50, -50));
    QCursor::setPos(scene.window()->mapToGlobal(QPoint(-50, -50)));
    QCoreApplication::processEvents();
}

void monitorCapture(RenderedScene& scene, const QString& name) {
    monitorParkPointer(scene);
    const char* output = std::getenv("CORVANE_RENDER_OUTPUT");
    // An unset or empty output folder fails the test instead of writing to the working directory.
    // This ASSERT, like the one on the capture, leaves the function, so the texts are compared
    // only after the picture has been written.
    ASSERT_TRUE(output && *output);
    QDir().mkpath(QString::fromLocal8Bit(output));
    QString error;
    ASSERT_TRUE(ui::writeScreenCapture(scene.window(), QDir(QString::fromLocal8Bit(output)).filePath(name + ".png"), &error))
        << error.toStdString();
    ui::testing::expectTextFixture("CORVANE_MONITOR_FIXTURES", "CORVANE_UPDATE_MONITOR_FIXTURES", name,
                                  ui::visibleTexts(scene.window()->contentItem()));
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, while the states
// use hyphens for their file names: "ten-passes-light" becomes "ten_passes_light".
std::string monitorTestName(std::string name) {
    for (auto& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

// ---- The monitor screen.

struct MonitorState {
    const char* name;
    const char* appearance;
    int passes;        // 0: the first pass is held until the capture is taken
    bool paused;
    bool withSwapAndBattery;
};

class MonitorRender : public ::testing::TestWithParam<MonitorState> {};

TEST_P(MonitorRender, MatchesItsFixture) {
    const auto& state = GetParam();
    auto source = std::make_shared<ScriptedVitals>();
    source->withSwap = state.withSwapAndBattery;
    source->withBattery = state.withSwapAndBattery;
    // Declared before the scene, so that the scene goes first at the end of the test. The scene
    // holds only a bare pointer to the engine.
    MonitorRenderStage stage(source);
    // With 0 passes run() starts nothing, and the closed gate stops any pass that the loaded
    // screen starts. The stage's destructor opens it again.
    if (state.passes == 0) source->hold();
    stage.run(state.passes);
    // Pausing comes after the passes, so the paused picture still shows a history of ten readings.
    if (state.paused) stage.engine().togglePause();
    RenderedScene scene(QStringLiteral("monitor"), QString::fromLatin1(state.appearance),
                        {{QStringLiteral("engine"), QVariant::fromValue<QObject*>(&stage.engine())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    monitorCapture(scene, QStringLiteral("monitor-%1").arg(QLatin1String(state.name)));
}

// Three passes are enough for the state without swap and battery: the CPU's first reading only
// primes it, and the next two give its graph two samples.
INSTANTIATE_TEST_SUITE_P(States, MonitorRender,
                         ::testing::Values(MonitorState{"no-reading-light", "light", 0, false, true},
                                           MonitorState{"ten-passes-light", "light", 10, false, true},
                                           MonitorState{"ten-passes-dark", "dark", 10, false, true},
                                           MonitorState{"paused-light", "light", 10, true, true},
                                           MonitorState{"no-swap-no-battery-light", "light", 3, false, false}),
                         [](const auto& info) { return monitorTestName(info.param.name); });

// At the widths the detail pane takes (the smallest window's, a 1366-point screen's, the default
// window's, a wide one) no graph card's text reaches past the card's padding, where the card cuts
// it (the network card's two values, its trend pill and its "now" once did), nor is shortened.
class MonitorCardWidths : public ::testing::TestWithParam<int> {};

TEST_P(MonitorCardWidths, EveryCardKeepsItsTextsInside) {
    auto source = std::make_shared<ScriptedVitals>();
    MonitorRenderStage stage(source);
    stage.run(10);
    RenderedScene scene(QStringLiteral("monitor"), QStringLiteral("light"),
                        {{QStringLiteral("engine"), QVariant::fromValue<QObject*>(&stage.engine())},
                         {QStringLiteral("width"), GetParam()}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    // Rendering once first lets the layout settle, so the positions measured below are final.
    scene.grab(false);
    // Walks the item tree and collects the texts that break the limit. A lambda can't name itself,
    // so it receives itself as self. A hidden item ends the walk for its whole subtree.
    const auto cut = [](auto&& self, QQuickItem* item, qreal right, QStringList& found) -> void {
        if (!item->isVisible()) return;
        if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty()) {
            // Measures contentWidth and not the item's width, because a text can be painted wider
            // than the item that holds it. Scene coordinates make it comparable with the card's
            // edge however deep it is nested.
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->property("contentWidth").toReal(), 1));
            // Past the padding, or shortened to "…" (the network card's title once was).
            if (box.right() > right + 0.5 || item->property("truncated").toBool()) {
                found.append(item->property("text").toString());
            }
        }
        for (QQuickItem* child : item->childItems()) self(self, child, right, found);
    };
    int cards = 0;
    for (int index = 0; index < 8; ++index) {
        QQuickItem* card = scene.item(QStringLiteral("graphCard_%1").arg(index));
        // Eight indices are tried and absent ones skipped, so the test doesn't fix the number of
        // cards; the check after the loop keeps it from passing with none found.
        if (!card) continue;
        ++cards;
        QStringList found;
        // The limit is the card's right edge less its padding of 16. For a card that ends at 320
        // the limit is 304: a text ending at 304.4 is within the half-point tolerance, one ending
        // at 304.6 is reported.
        cut(cut, card, card->mapRectToScene(QRectF(0, 0, card->width(), card->height())).right() - 16, found);
        // Comparing the joined texts with an empty string makes a failure print the offending
        // texts themselves.
        EXPECT_EQ(found.join(QStringLiteral("; ")).toStdString(), "") << "card " << index;
    }
    EXPECT_GE(cards, 4);
}

INSTANTIATE_TEST_SUITE_P(PaneWidths, MonitorCardWidths, ::testing::Values(795, 1000, 1098, 1211, 1500));

TEST(MonitorRenderControls, ThePauseButtonPausesAndResumes) {
    auto source = std::make_shared<ScriptedVitals>();
    MonitorRenderStage stage(source);
    stage.run(2);
    RenderedScene scene(QStringLiteral("monitor"), QStringLiteral("light"),
                        {{QStringLiteral("engine"), QVariant::fromValue<QObject*>(&stage.engine())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    monitorParkPointer(scene);
    scene.grab(false);
    QQuickItem* button = scene.item(QStringLiteral("pauseButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(button).toPoint());
    EXPECT_TRUE(stage.engine().isPaused());
    // The centre is worked out again because the label has changed from "Pause" to "Resume", which
    // can change the button's size.
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(button).toPoint());
    EXPECT_FALSE(stage.engine().isPaused());
    // Resuming starts a pass at once; it is left to land before the scene and the stage are torn
    // down.
    ASSERT_TRUE(QTest::qWaitFor([&stage] { return !stage.engine().isPassInFlight(); }, 5000));
}

// On a machine that draws in software every frame of the window costs tens of milliseconds of
// processor time. A reading drawn once asked for a second frame when its graphs sat in layers (a
// multisampled one per line, the card's clip), and every reading was drawn while nobody used the
// window.
TEST(MonitorRenderControls, AtRestOnlyEveryThirdReadingIsDrawnAndInOneFrame) {
    auto source = std::make_shared<ScriptedVitals>();
    MonitorRenderStage stage(source);
    // Three readings give the CPU graph its first two samples. Until then the engine shows each
    // reading even at rest, and the count of three below wouldn't hold.
    stage.run(3);
    RenderedScene scene(QStringLiteral("monitor"), QStringLiteral("light"),
                        {{QStringLiteral("engine"), QVariant::fromValue<QObject*>(&stage.engine())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    monitorParkPointer(scene);
    ui::DecorMotion* motion = ui::DecorMotion::instance();
    motion->setWindowActive(true);
    EXPECT_FALSE(stage.engine().windowAtRest()) << "the window in use";
    // Going through the active state first shows that the flag follows the window's activity, and
    // leaves nothing held back, so the count of readings starts from zero here.
    motion->setWindowActive(false);
    ASSERT_TRUE(stage.engine().windowAtRest());
    scene.grab(false);

    // Atomic, with a direct connection below, because frameSwapped may come from the render
    // thread: the lambda runs there while the test reads the count on its own thread.
    std::atomic<int> frames{0};
    QObject::connect(scene.window(), &QQuickWindow::frameSwapped, scene.window(), [&frames] { ++frames; },
                     Qt::DirectConnection);
    // Returns true once 300 ms go by without a frame. It gives up after 20 tries, about six
    // seconds, which means that something keeps the window drawing.
    const auto settle = [&frames] {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int before = frames.load();
            QTest::qWait(300);
            if (frames.load() == before) return true;
        }
        return false;
    };
    // The window must be quiet before the count begins, or a late frame from loading would be
    // charged to the first reading.
    ASSERT_TRUE(settle()) << "the screen at rest keeps drawing";
    for (int reading = 1; reading <= 3; ++reading) {
        frames = 0;
        stage.engine().tick();
        ASSERT_TRUE(QTest::qWaitFor([&stage] { return !stage.engine().isPassInFlight(); }, 5000));
        // Waits past the first frame on purpose: a second one asked for by the same reading has to
        // be counted too.
        ASSERT_TRUE(settle());
        // Readings 1 and 2 must cost no frame at all and reading 3 exactly one, so both a missing
        // redraw and a double one fail.
        EXPECT_EQ(frames.load(), reading == 3 ? 1 : 0) << "reading " << reading;
    }
}

// ---- The battery and disk cards.

BatteryHealthReport cardsChargingBattery() {
    BatteryHealthReport b;
    b.isPresent = true;
    b.cycleCount = 412;
    // This is the battery's health; its charge is the separate 76 below. The two differ so that a
    // card showing one in place of the other changes the fixture.
    b.healthPercent = 87;
    b.cycleLifeUsedPercent = 41;
    b.condition = BatteryCondition::normal;
    b.chargeState = BatteryChargeState::charging;
    b.chargePercent = 76;
    b.temperatureCelsius = 31.4;
    // Two hours and five minutes, so the text needs both hours and minutes; the failing state uses
    // 59 to stay just under an hour.
    b.timeRemainingMinutes = 125;
    b.recommendations = {"Battery health is good; no action is needed.", "Keep the battery between 20 and 80 percent.",
                         "Avoid heat while charging."};
    return b;
}

DiskHealthReport cardsDisk(DiskSMARTHealth health, std::int64_t usedPercent) {
    DiskHealthReport d;
    d.smartHealth = std::move(health);
    d.smartSource = DiskSMARTSource::smartctl;
    // Multiplying before dividing keeps the integer result exact to the byte. At 62 % used the
    // second argument is 500,107,862,016 * 38 / 100 = 190,040,987,566; at 90 % it is
    // 50,010,786,201.
    d.capacity = DiskCapacitySnapshot::make(500'107'862'016, 500'107'862'016 * (100 - usedPercent) / 100);
    return d;
}

ScanCandidate cardsSwapFinding() {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::siliconHealth;
    candidate.kind = CandidateKind::ssdSwapWriteRisk;
    candidate.displayName = "Swap";
    candidate.metadata["writeCycleSignal"] = "moderate";
    // Metadata values are strings, so the byte counts are written as decimal text: 45 GiB in total
    // here and 1.5 GiB per hour below.
    candidate.metadata["estimatedSwapWriteBytes"] = "48318382080";
    candidate.metadata["swapWriteBytesPerHour"] = "1610612736";
    candidate.metadata["trendSummary"] = "Swap writes rose over the last day.";
    return candidate;
}

SiliconHealthCardsInput cardsLoading() {
    SiliconHealthCardsInput input;
    input.state = SiliconHealthExtrasState::loading;
    return input;
}

SiliconHealthCardsInput cardsCharging() {
    SiliconHealthCardsInput input;
    input.state = SiliconHealthExtrasState::loaded;
    input.battery = cardsChargingBattery();
    input.disk = cardsDisk(DiskSMARTHealth::verified(), 62);
    input.swapRiskCandidate = cardsSwapFinding();
    return input;
}

SiliconHealthCardsInput cardsNothing() {
    SiliconHealthCardsInput input;
    input.state = SiliconHealthExtrasState::loaded;
    // A default report and not an empty optional: the reading has finished and describes no
    // battery, unlike the loading state, where the field is left unset.
    input.battery = BatteryHealthReport{};
    input.disk = cardsDisk(DiskSMARTHealth::notReportable(DiskHealthReport::notReportableExplanation()), 48);
    return input;
}

SiliconHealthCardsInput cardsFailing() {
    // Starts from the charging state, so what isn't changed below, such as the 412 cycles and the
    // temperature, carries over. It also guarantees that battery holds a value, which the arrow
    // accesses rely on.
    SiliconHealthCardsInput input = cardsCharging();
    input.disk = cardsDisk(DiskSMARTHealth::failing(), 90);
    input.swapRiskCandidate.reset();
    input.battery->healthPercent = 74;
    input.battery->condition = BatteryCondition::serviceRecommended;
    input.battery->chargeState = BatteryChargeState::onBattery;
    input.battery->timeRemainingMinutes = 59;
    // Keeps only the first recommendation, so the card is also drawn with a single line of advice.
    input.battery->recommendations.resize(1);
    return input;
}

struct CardsState {
    const char* name;
    const char* appearance;
    // A function and not a value, so the input is built inside the running test and not while the
    // tests are being registered.
    SiliconHealthCardsInput (*input)();
};

class CardsRender : public ::testing::TestWithParam<CardsState> {};

TEST_P(CardsRender, MatchesItsFixture) {
    const auto& state = GetParam();
    // No engine or model takes part: the input goes through the presenter, becomes a variant and
    // is handed to the scene as a property.
    RenderedScene scene(
        QStringLiteral("cards"), QString::fromLatin1(state.appearance),
        {{QStringLiteral("presentation"),
          siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(state.input()))}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    monitorCapture(scene, QStringLiteral("silicon-cards-%1").arg(QLatin1String(state.name)));
}

INSTANTIATE_TEST_SUITE_P(States, CardsRender,
                         ::testing::Values(CardsState{"loading-light", "light", cardsLoading},
                                           CardsState{"charging-light", "light", cardsCharging},
                                           CardsState{"charging-dark", "dark", cardsCharging},
                                           CardsState{"no-battery-light", "light", cardsNothing},
                                           CardsState{"failing-light", "light", cardsFailing}),
                         [](const auto& info) { return monitorTestName(info.param.name); });

// The cards come in after the loading placeholders, as they do on screen: the disk card's
// S.M.A.R.T. pill must still sit right of the card's title, not over it.
TEST(CardsRenderLayout, ThePillOfCardsThatArriveAfterLoadingKeepsClearOfTheTitle) {
    RenderedScene scene(QStringLiteral("cards"), QStringLiteral("light"),
                        {{QStringLiteral("presentation"),
                          siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(cardsLoading()))}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    // The placeholders must really be drawn before the data changes. Without this grab the cards
    // would be laid out as if they had been there from the start.
    scene.grab(false);
    // Replaces the property on the live root instead of loading a new scene, since the arrival of
    // the cards in an existing layout is what is being tested.
    scene.root()->setProperty("presentation",
                              siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(cardsNothing())));
    scene.grab(false);
    QQuickItem* disk = scene.item(QStringLiteral("diskCard"));
    ASSERT_NE(disk, nullptr);
    // Depth-first search by object name below one item, returning the first match or null.
    // Starting at the disk card keeps it from finding a title or pill of the same name in another
    // card.
    const auto named = [](QQuickItem* root, const QString& name) {
        const auto find = [&](auto&& self, QQuickItem* node) -> QQuickItem* {
            if (node->objectName() == name) return node;
            for (QQuickItem* child : node->childItems()) {
                if (QQuickItem* found = self(self, child)) return found;
            }
            return nullptr;
        };
        return find(find, root);
    };
    QQuickItem* title = named(disk, QStringLiteral("cardTitleText"));
    QQuickItem* pill = named(disk, QStringLiteral("cardTitlePill"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(pill, nullptr);
    ASSERT_TRUE(pill->isVisible());
    // The title and the pill may have different parents, so both boxes are mapped to the scene
    // before they are compared.
    const QRectF titleBox = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
    const QRectF pillBox = pill->mapRectToScene(QRectF(0, 0, pill->width(), pill->height()));
    // Requires a gap of at least 8: with a title that ends at 120 the pill may start at 128 or
    // later. The next check rules out a pill squeezed below its natural width to make room.
    EXPECT_GE(pillBox.left(), titleBox.right() + 8) << "pill at " << pillBox.left() << ", title ends at " << titleBox.right();
    EXPECT_GE(pill->width(), pill->implicitWidth());
    EXPECT_NEAR(pillBox.center().y(), titleBox.center().y(), 2);
}

TEST(CardsRenderControls, RefreshIsAskedOnceAndNotWhileLoading) {
    // A default input stands for the idle state, in which the cards ask for a refresh by
    // themselves as soon as they are shown.
    SiliconHealthCardsInput idle;
    RenderedScene first(QStringLiteral("cards"), QStringLiteral("light"),
                        {{QStringLiteral("presentation"),
                          siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(idle))}});
    ASSERT_TRUE(first.loaded()) << first.errors().toStdString();
    QObject* standIn = qvariant_cast<QObject*>(first.root()->property("standIn"));
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->property("calls").toStringList(), QStringList{"refresh"});  // shown while idle

    RenderedScene loaded(QStringLiteral("cards"), QStringLiteral("light"),
                         {{QStringLiteral("presentation"),
                           siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(cardsCharging()))}});
    ASSERT_TRUE(loaded.loaded()) << loaded.errors().toStdString();
    monitorParkPointer(loaded);
    loaded.grab(false);
    QObject* loadedStandIn = qvariant_cast<QObject*>(loaded.root()->property("standIn"));
    // Loaded cards must not refresh when they appear, so the single call found after the click can
    // come only from the button.
    EXPECT_TRUE(loadedStandIn->property("calls").toStringList().isEmpty());
    QQuickItem* refresh = loaded.item(QStringLiteral("refreshButton"));
    ASSERT_NE(refresh, nullptr);
    QTest::mouseClick(loaded.window(), Qt::LeftButton, Qt::NoModifier, loaded.centerOf(refresh).toPoint());
    EXPECT_EQ(loadedStandIn->property("calls").toStringList(), QStringList{"refresh"});

    RenderedScene loading(QStringLiteral("cards"), QStringLiteral("light"),
                          {{QStringLiteral("presentation"),
                            siliconHealthCardsPresentationVariant(SiliconHealthCardsPresenter::present(cardsLoading()))}});
    ASSERT_TRUE(loading.loaded()) << loading.errors().toStdString();
    monitorParkPointer(loading);
    loading.grab(false);
    QQuickItem* disabled = loading.item(QStringLiteral("refreshButton"));
    ASSERT_NE(disabled, nullptr);
    EXPECT_FALSE(disabled->isEnabled());
    QTest::mouseClick(loading.window(), Qt::LeftButton, Qt::NoModifier, loading.centerOf(disabled).toPoint());
    // An empty list proves two things at once: cards shown while loading ask for nothing
    // themselves, and a click on the disabled button doesn't get through.
    EXPECT_TRUE(qvariant_cast<QObject*>(loading.root()->property("standIn"))->property("calls").toStringList().isEmpty());
}

} // namespace
} // namespace corvane::app
