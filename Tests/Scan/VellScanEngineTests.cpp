/*
 * Runs VellScanEngine against scripted module scanners and checks which of them run, in what
 * order, with which context, what progress is published and what the final report holds. A test
 * wires scripts into an engine, scans through the fixture, then compares three records: the call
 * log the scanners fill, the fixture's list of published values, and the returned report. The log
 * and the list keep growing across scans, so a test that scans twice clears or indexes them. Tests
 * that pause a token scan on a second thread and read those records only once its future is ready.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "CorvaneCore/Scan/VellScanEngine.hpp"
#include "ScanTestSupport.hpp"

namespace corvane {
namespace {

using testing::makeCandidate;
using testing::makeEvaluator;
using testing::makeIssue;
using ::testing::ElementsAre;
using Phase = VellScanProgress::Phase;

// One recorded scan call. The context is held by value, so the derived depth, threshold and token
// can still be checked after the scan has returned.
struct ScannerCall {
    CorvaneModule module;
    ScanContext context;
    bool hadLiveHandler = false;
};

// Shared by all scripted scanners of a fixture, so the order of the entries is the order in which
// the modules were started. Appending and modules() take the mutex; tests touch calls directly
// only while no scan is running.
struct CallLog {
    std::mutex mutex;
    std::vector<ScannerCall> calls;

    // Returns a copy in call order with repeats kept, so a module that ran twice shows up twice
    // and fails an ElementsAre check.
    std::vector<CorvaneModule> modules() {
        std::lock_guard lock(mutex);
        std::vector<CorvaneModule> out;
        for (const auto& call : calls) out.push_back(call.module);
        return out;
    }
};

using ScriptBody = std::function<VellScanModuleResult(const ScanContext&, const VellScanLiveProgressHandler&)>;

// A module scanner that records how it was called and returns what its script says.
class ScriptedScanner final : public VellScanModuleScanning {
public:
    ScriptedScanner(CorvaneModule module, std::shared_ptr<CallLog> log, ScriptBody body)
        : module_(module), log_(std::move(log)), body_(std::move(body)) {}

    // Logs the call before running the body, so a module whose script throws is still counted as
    // run. The lock covers the append alone; the body runs outside it and is free to publish
    // progress or change the token.
    VellScanModuleResult scan(const ScanContext& context, const CorvaneSettings&,
                              const VellScanLiveProgressHandler& liveProgress) const override {
        {
            std::lock_guard lock(log_->mutex);
            // The cast turns the handler into a flag: false means the engine passed an empty
            // function, which a script must not call.
            log_->calls.push_back({module_, context, static_cast<bool>(liveProgress)});
        }
        // An empty body means a wired scanner that finds nothing. Without the check, calling an
        // empty std::function would throw std::bad_function_call.
        return body_ ? body_(context, liveProgress) : VellScanModuleResult{};
    }

private:
    CorvaneModule module_;
    std::shared_ptr<CallLog> log_;
    ScriptBody body_;
};

// GoogleTest builds a new fixture object for each test, so the log and the published values start
// empty every time.
class VellScanEngineTest : public ::testing::Test {
protected:
    // Wires a scripted scanner for each module named in `scripts` (an empty body returns nothing).
    VellScanEngine engineWith(const std::map<CorvaneModule, ScriptBody>& scripts) {
        // A module missing from the map gets an empty Scanner and counts as unavailable, whereas a
        // module mapped to an empty body gets a real scanner that runs and is logged. The two
        // cases look alike in a script map but lead to different totals.
        const auto scanner = [&](CorvaneModule module) -> VellScanEngine::Scanner {
            const auto it = scripts.find(module);
            if (it == scripts.end()) return {};
            return std::make_shared<ScriptedScanner>(module, log, it->second);
        };
        // The constructor takes its scanners by position, so this order must match its parameters.
        // A swapped pair would still compile, because the arguments share one type.
        return VellScanEngine(scanner(CorvaneModule::clean), scanner(CorvaneModule::guardModule),
                              scanner(CorvaneModule::tune), scanner(CorvaneModule::apps), scanner(CorvaneModule::files),
                              scanner(CorvaneModule::storageMap), scanner(CorvaneModule::cloud),
                              scanner(CorvaneModule::localAI), scanner(CorvaneModule::siliconHealth));
    }

    // Takes the module list from the engine's own scanOrder(), so a module added there gets a
    // scripted entry here. engineWith still has to pass that scanner on to the constructor.
    VellScanEngine engineWithAllModules() {
        std::map<CorvaneModule, ScriptBody> scripts;
        for (const auto module : VellScanEngine::scanOrder()) scripts[module] = {};
        return engineWith(scripts);
    }

    // Replaces the default set of enabled modules instead of adding to it. The other settings keep
    // their defaults.
    static CorvaneSettings settingsWith(std::set<CorvaneModule> modules) {
        CorvaneSettings settings;
        settings.enabledModules = std::move(modules);
        return settings;
    }

    // Fixed inputs that don't depend on the machine running the tests. The home directory matters
    // for the "~" paths checked below, and the depth of 12 equals the deep setting's bound, so
    // that setting leaves it unchanged.
    ScanContext context() const {
        ScanContext context;
        context.homeDirectory = "/home/tester";
        context.systemRoot = "/fake-root";
        context.maximumTraversalDepth = 12;
        context.now = dateFromUnixSeconds(1'800'000'000);
        return context;
    }

    // Runs the scan and keeps every published value.
    ScanReport scanCollecting(const VellScanEngine& engine, const CorvaneSettings& settings,
                              const std::shared_ptr<ScanCancellationToken>& token = {}) {
        // Values are appended, never reset, so a second call in the same test adds to those of the
        // first. The handler runs on the thread that calls it, without a lock around the list.
        return engine.scan(context(), settings, evaluator, token,
                           [this](const VellScanProgress& value) { published.push_back(value); });
    }

    // The first value a scanner's live callback published.
    const VellScanProgress* firstLiveValue() const {
        // Values published at module boundaries carry a scanned item count of 0, so a positive
        // count marks a value that came from a script's live callback. A script must therefore set
        // scannedItemCount for this lookup to find it.
        const auto it = std::find_if(published.begin(), published.end(),
                                     [](const auto& value) { return value.scannedItemCount > 0; });
        return it == published.end() ? nullptr : &*it;
    }

    // Starts the scan on another thread and returns once its first module has ended; every value
    // is kept in `published` (read it only after the scan's future is ready).
    std::future<ScanReport> scanInBackgroundPastFirstModule(const VellScanEngine& engine, const CorvaneSettings& settings,
                                                            const std::shared_ptr<ScanCancellationToken>& token) {
        // The promise is held by a shared_ptr because the scan thread may still be using it when
        // this function returns.
        auto firstEnded = std::make_shared<std::promise<void>>();
        auto ended = firstEnded->get_future();
        // The engine is captured by reference and must outlive the scan, while settings and token
        // are copied. The explicit async policy is needed: a deferred task would not start until
        // get(), and the wait below would never end.
        auto scan = std::async(std::launch::async, [this, &engine, settings, token, firstEnded] {
            // This handler runs on the scan thread and writes to published. Calling get() on the
            // returned future makes those writes visible to the test thread.
            return engine.scan(context(), settings, evaluator, token, [&](const VellScanProgress& value) {
                published.push_back(value);
                // Picks out the end value of the first module: one module completed, with the
                // fraction 0.98. The start value of the second module also has completedModules at
                // 1 but carries no fraction. The condition must match once only, since a second
                // set_value would throw, so scripts used here must not publish a live fraction of
                // 0.98 in the second module.
                if (value.phase == Phase::scanning && value.completedModules == 1 &&
                    value.moduleFractionComplete == 0.98) {
                    firstEnded->set_value();
                }
            });
        });
        // Blocks until a module has ended, so the settings must enable at least one module that
        // has a scanner; otherwise the promise is never fulfilled.
        ended.wait();
        // Nothing is asserted about time: the pause only gives an engine that wrongly goes on
        // past a paused token the chance to start the next module before the test acts.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return scan;
    }

    // Lets a script return candidates alone, or candidates with issues, as one result. The
    // parameters are taken by value and moved on, so passing a named vector leaves the caller's
    // copy intact.
    static VellScanModuleResult results(std::vector<ScanCandidate> candidates, std::vector<ScanIssue> issues = {}) {
        return {std::move(candidates), std::move(issues)};
    }

    // Shared ownership keeps the log alive for as long as a scanner holds it, even if the engine
    // were to outlive the fixture's own pointer.
    std::shared_ptr<CallLog> log = std::make_shared<CallLog>();
    SafetyRuleEvaluator evaluator = makeEvaluator();
    std::vector<VellScanProgress> published;
};

TEST_F(VellScanEngineTest, RunsEnabledModulesInTheFixedOrderAndIgnoresOtherModules) {
    const auto engine = engineWithAllModules();
    // Eleven modules end up enabled: the nine from scanOrder() plus monitor and shredder.
    // siliconHealth is inserted twice, which a set ignores. The expected total of 9 shows that
    // modules outside the scan order are neither run nor counted.
    auto every = settingsWith({CorvaneModule::siliconHealth, CorvaneModule::monitor, CorvaneModule::shredder});
    for (const auto module : VellScanEngine::scanOrder()) every.enabledModules.insert(module);
    scanCollecting(engine, every);
    EXPECT_THAT(log->modules(),
                ElementsAre(CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune, CorvaneModule::apps,
                            CorvaneModule::files, CorvaneModule::storageMap, CorvaneModule::cloud,
                            CorvaneModule::localAI, CorvaneModule::siliconHealth));
    EXPECT_EQ(published.back().totalModules, 9);

    // Both records must be emptied here, or the second round would be compared with the calls and
    // values of the first.
    log->calls.clear();
    published.clear();
    // siliconHealth is named first and clean third, yet clean must run first: the order comes from
    // the engine, not from the settings. dashboard has no place in the scan order, which leaves a
    // total of 3.
    scanCollecting(engine, settingsWith({CorvaneModule::siliconHealth, CorvaneModule::files, CorvaneModule::clean,
                                         CorvaneModule::dashboard}));
    EXPECT_THAT(log->modules(), ElementsAre(CorvaneModule::clean, CorvaneModule::files, CorvaneModule::siliconHealth));
    EXPECT_EQ(published.front().totalModules, 3);
}

TEST_F(VellScanEngineTest, ModulesWithoutAScannerAreNotRunAndAreNamed) {
    // files is listed before clean, but both queries must answer in scan order. Together the two
    // lists cover the nine scan modules: two with a scanner and seven without.
    const auto engine = engineWith({{CorvaneModule::files, {}}, {CorvaneModule::clean, {}}});
    const CorvaneSettings settings;  // every care module enabled
    EXPECT_THAT(engine.enabledScanModules(settings), ElementsAre(CorvaneModule::clean, CorvaneModule::files));
    EXPECT_THAT(engine.unavailableScanModules(settings),
                ElementsAre(CorvaneModule::guardModule, CorvaneModule::tune, CorvaneModule::apps,
                            CorvaneModule::storageMap, CorvaneModule::cloud, CorvaneModule::localAI,
                            CorvaneModule::siliconHealth));
    scanCollecting(engine, settings);
    EXPECT_THAT(log->modules(), ElementsAre(CorvaneModule::clean, CorvaneModule::files));
    EXPECT_EQ(published.back().totalModules, 2);
}

TEST_F(VellScanEngineTest, ScannersSeeTheDepthBoundedByTheSettingsDepth) {
    struct Case {
        VellScanDepth depth;
        int requested;
        int expected;
    };
    // The expected depth is the smaller of the request and the setting's bound (quick 4, balanced
    // 8, deep 12), and not below 0. Balanced turns 20 into 8 but leaves 6 alone, so a setting can
    // lower the requested depth and never raises it; deep turns -1 into 0.
    const Case cases[] = {
        {VellScanDepth::quick, 20, 4},   {VellScanDepth::balanced, 20, 8}, {VellScanDepth::deep, 20, 12},
        {VellScanDepth::quick, 5, 4},    {VellScanDepth::balanced, 6, 6},  {VellScanDepth::deep, 6, 6},
        {VellScanDepth::deep, -1, 0},    {VellScanDepth::quick, 0, 0},
    };
    const auto engine = engineWith({{CorvaneModule::tune, {}}});
    for (const auto& c : cases) {
        // Each case starts with an empty log so that calls[0] belongs to the scan just run.
        log->calls.clear();
        auto settings = settingsWith({CorvaneModule::tune});
        settings.vellScanDepth = c.depth;
        ScanContext given = context();
        given.maximumTraversalDepth = c.requested;
        engine.scan(given, settings, evaluator);
        ASSERT_EQ(log->calls.size(), 1u);
        EXPECT_EQ(log->calls[0].context.maximumTraversalDepth, c.expected)
            << toString(c.depth) << " with requested depth " << c.requested;
    }
}

TEST_F(VellScanEngineTest, DerivedContextTakesTheSettingsThresholdAndTheTokenArgumentFirst) {
    auto settings = settingsWith({CorvaneModule::files});
    settings.largeFileThresholdBytes = 123'456'789;
    ScanContext given = context();
    // The context's threshold of 1 must lose to the 123,456,789 from the settings, and
    // includeSystemPaths is set so that a dropped flag shows. The context also gets a token of its
    // own, to compete with the one passed as argument.
    given.largeFileThresholdBytes = 1;
    given.includeSystemPaths = true;
    given.cancellationToken = std::make_shared<ScanCancellationToken>();
    const auto argument = std::make_shared<ScanCancellationToken>();

    const auto derived = VellScanEngine::derivedContext(given, settings, argument);
    EXPECT_EQ(derived.largeFileThresholdBytes, 123'456'789);
    EXPECT_EQ(derived.homeDirectory, given.homeDirectory);
    EXPECT_EQ(derived.systemRoot, given.systemRoot);
    EXPECT_TRUE(derived.includeSystemPaths);
    EXPECT_EQ(derived.now, given.now);
    EXPECT_EQ(derived.cancellationToken, argument);
    // With a null argument the context's token stays in place, so the argument wins only when
    // there is one.
    EXPECT_EQ(VellScanEngine::derivedContext(given, settings, nullptr).cancellationToken, given.cancellationToken);

    // The scanner really receives that context.
    const auto engine = engineWith({{CorvaneModule::files, {}}});
    engine.scan(given, settings, evaluator, argument);
    ASSERT_EQ(log->calls.size(), 1u);
    EXPECT_EQ(log->calls[0].context.largeFileThresholdBytes, 123'456'789);
    EXPECT_EQ(log->calls[0].context.cancellationToken, argument);
}

// Separates the two ways to hand over a token. One that arrives inside the context is passed on to
// the scanners, but the engine watches only its token argument, which is null here. So even a
// token cancelled before the scan lets both modules run, and the scan ends as finished.
TEST_F(VellScanEngineTest, ContextTokenReachesScannersButTheEngineNeitherWaitsNorStopsOnIt) {
    const auto engine = engineWith({{CorvaneModule::clean, {}}, {CorvaneModule::tune, {}}});
    ScanContext given = context();
    given.cancellationToken = std::make_shared<ScanCancellationToken>();
    given.cancellationToken->cancel();
    engine.scan(given, settingsWith({CorvaneModule::clean, CorvaneModule::tune}), evaluator, nullptr,
                [this](const VellScanProgress& value) { published.push_back(value); });
    EXPECT_THAT(log->modules(), ElementsAre(CorvaneModule::clean, CorvaneModule::tune));
    EXPECT_EQ(log->calls[0].context.cancellationToken, given.cancellationToken);
    ASSERT_GE(published.size(), 2u);
    // The second to last value is where a cancelled scan would already show the cancelled phase
    // instead of filtering.
    EXPECT_EQ(published[published.size() - 2].phase, Phase::filtering);
    EXPECT_EQ(published.back().phase, Phase::finished);
}

TEST_F(VellScanEngineTest, PublishesStartModuleAndEndValuesWithTheirFractions) {
    const auto engine = engineWith({
        {CorvaneModule::clean, [](auto&, auto&) { return results({makeCandidate(CorvaneModule::clean, "Cache")}); }},
        {CorvaneModule::files,
         [](auto&, auto&) {
             return results({makeCandidate(CorvaneModule::files, "Big"), makeCandidate(CorvaneModule::files, "Old")},
                            {makeIssue(CorvaneModule::files, "Unreadable.")});
         }},
    });
    const auto report = scanCollecting(engine, settingsWith({CorvaneModule::clean, CorvaneModule::files}));

    // One preparing value, a start and an end for each of the two modules, one filtering value and
    // one final value: 1 + 2 * 2 + 2 = 7. The scripts publish nothing live.
    ASSERT_EQ(published.size(), 7u);
    struct Expected {
        Phase phase;
        std::optional<CorvaneModule> module;
        std::int64_t completed;
        std::int64_t found;
        std::optional<double> moduleFraction;
        double overall;
    };
    // During scanning the overall fraction is (completed + module share) / total * 0.92. A start
    // value has no module fraction and counts 0.35, giving 0.35 / 2 * 0.92 = 0.161. An end value
    // carries 0.98, held to 0.95, on top of the module already counted as completed: 1.95 / 2 *
    // 0.92 = 0.897. For the last module 2.95 / 2 would exceed the whole, so the result stops at
    // 0.92.
    const Expected expected[] = {
        {Phase::preparing, std::nullopt, 0, 0, std::nullopt, 0.01},
        {Phase::scanning, CorvaneModule::clean, 0, 0, std::nullopt, 0.35 / 2 * 0.92},
        {Phase::scanning, CorvaneModule::clean, 1, 1, 0.98, (1 + 0.95) / 2 * 0.92},
        {Phase::scanning, CorvaneModule::files, 1, 1, std::nullopt, 1.35 / 2 * 0.92},
        {Phase::scanning, CorvaneModule::files, 2, 3, 0.98, 0.92},
        {Phase::filtering, std::nullopt, 2, 3, std::nullopt, 0.96},
        {Phase::finished, std::nullopt, 2, 3, std::nullopt, 1.0},
    };
    for (std::size_t i = 0; i < published.size(); ++i) {
        SCOPED_TRACE("value " + std::to_string(i));
        const auto& value = published[i];
        EXPECT_EQ(value.phase, expected[i].phase);
        EXPECT_EQ(value.currentModule, expected[i].module);
        EXPECT_EQ(value.completedModules, expected[i].completed);
        EXPECT_EQ(value.totalModules, 2);
        EXPECT_EQ(value.foundCandidates, expected[i].found);
        EXPECT_EQ(value.moduleFractionComplete, expected[i].moduleFraction);
        // The fractions are computed in floating point, possibly with steps in another order, so
        // they are compared with a small tolerance.
        EXPECT_NEAR(value.fractionComplete(), expected[i].overall, 1e-9);
        EXPECT_EQ(value.startedAt, report.startedAt);
        // The module's start time is present exactly in the scanning phase; preparing, filtering
        // and finished values must not carry one.
        EXPECT_EQ(value.activeModuleStartedAt.has_value(), value.phase == Phase::scanning);
        EXPECT_FALSE(value.currentItemPath.has_value());
        EXPECT_EQ(value.scannedItemCount, 0);
    }
    EXPECT_TRUE(published[0].liveCandidates.empty());
    EXPECT_TRUE(published[0].moduleCandidateCounts.empty());
    // Modules without findings are absent from these maps, not listed with a zero. After clean,
    // only clean has an entry; in the issue map clean never appears, since only files returned an
    // issue.
    EXPECT_EQ(published[2].moduleCandidateCounts, (std::map<CorvaneModule, std::int64_t>{{CorvaneModule::clean, 1}}));
    EXPECT_EQ(published[4].moduleIssueCounts, (std::map<CorvaneModule, std::int64_t>{{CorvaneModule::files, 1}}));
    EXPECT_EQ(published[4].foundIssues, 1);
    // The end value keeps the start time published with the module's start value, so an elapsed
    // time shown for the module doesn't jump back to zero.
    EXPECT_EQ(published[2].activeModuleStartedAt, published[1].activeModuleStartedAt);
    EXPECT_EQ(published.back().updatedAt, report.completedAt);
    EXPECT_EQ(published.back().liveCandidates, report.candidates);
}

TEST_F(VellScanEngineTest, ModuleBoundaryFractionsAreNotMonotonic) {
    const auto engine = engineWithAllModules();
    scanCollecting(engine, CorvaneSettings{});
    // preparing, start and end of clean, start of guard...
    ASSERT_GE(published.size(), 4u);
    // The end of clean counts 1 completed module plus 0.95, while the start of guardModule counts
    // the same completed module plus 0.35, so the fraction falls. A consumer that needs a bar that
    // never moves back has to hold the highest value itself.
    EXPECT_NEAR(published[2].fractionComplete(), 1.95 / 9 * 0.92, 1e-9);  // about 0.199
    EXPECT_NEAR(published[3].fractionComplete(), 1.35 / 9 * 0.92, 1e-9);  // about 0.138
}

// monitor is enabled but is no scan module, so the total is 0. The scan still publishes its
// framing values and returns an empty report, and the last fraction must be 1.0 instead of a
// division by zero.
TEST_F(VellScanEngineTest, NoModulesPublishesStartFilteringAndFinalValuesOnly) {
    const auto engine = engineWithAllModules();
    const auto report = scanCollecting(engine, settingsWith({CorvaneModule::monitor}));
    EXPECT_TRUE(log->calls.empty());
    EXPECT_TRUE(report.candidates.empty());
    EXPECT_TRUE(report.issues.empty());
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0].phase, Phase::preparing);
    EXPECT_EQ(published[1].phase, Phase::filtering);
    EXPECT_EQ(published[2].phase, Phase::finished);
    for (const auto& value : published) EXPECT_EQ(value.totalModules, 0);
    EXPECT_EQ(published[2].fractionComplete(), 1.0);
}

TEST_F(VellScanEngineTest, LiveValuesAddTheRunningScannersOwnCount) {
    const auto engine = engineWith({
        {CorvaneModule::clean,
         [](auto&, auto&) {
             std::vector<ScanCandidate> found;
             // Ten finished findings give the live value a base to add to, which tells a sum apart
             // from the running scanner's own count.
             for (int i = 0; i < 10; ++i) found.push_back(makeCandidate(CorvaneModule::clean, "c" + std::to_string(i)));
             return results(found);
         }},
        {CorvaneModule::files,
         [](const ScanContext& context, const VellScanLiveProgressHandler& live) {
             VellScanLiveProgress progress;
             // The path lies under the context's home directory, so it must be published
             // shortened, as "~/Movies/film.mov".
             progress.currentPath = (context.homeDirectory / "Movies/film.mov").string();
             progress.scannedItemCount = 321;
             progress.estimatedItemCount = 7500;
             progress.currentWorkDescription = "Hashing duplicate candidates";
             progress.candidateCount = 40;
             progress.fractionComplete = 1.4;
             live(progress);
             return results({});
         }},
    });
    scanCollecting(engine, settingsWith({CorvaneModule::clean, CorvaneModule::files}));

    const auto* live = firstLiveValue();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->phase, Phase::scanning);
    EXPECT_EQ(live->currentModule, CorvaneModule::files);
    EXPECT_EQ(live->completedModules, 1);
    // The 10 findings of clean plus the 40 that the files scanner counts so far. Only the 10
    // returned candidates can be previewed, because a live callback reports a count and not the
    // candidates themselves.
    EXPECT_EQ(live->foundCandidates, 50);
    EXPECT_EQ(live->moduleCandidateCounts,
              (std::map<CorvaneModule, std::int64_t>{{CorvaneModule::clean, 10}, {CorvaneModule::files, 40}}));
    EXPECT_EQ(live->liveCandidates.size(), 10u);
    EXPECT_EQ(live->currentItemPath, "~/Movies/film.mov");
    EXPECT_EQ(live->scannedItemCount, 321);
    EXPECT_EQ(live->estimatedItemCount, 7500);
    EXPECT_EQ(live->currentWorkDescription, "Hashing duplicate candidates");
    EXPECT_EQ(live->moduleFractionComplete, 1.4);  // carried unclamped
    // The module fraction of 1.4 is held to 0.95 only when the overall fraction is computed: (1 +
    // 0.95) / 2 * 0.92 = 0.897.
    EXPECT_NEAR(live->fractionComplete(), (1 + 0.95) / 2 * 0.92, 1e-9);
    EXPECT_TRUE(live->activeModuleStartedAt.has_value());
}

TEST_F(VellScanEngineTest, LiveCountBelowTheModulesShownFindingsAddsNothing) {
    // The clean scanner reports a files finding; the running files scanner counts only 1 so far.
    const auto engine = engineWith({
        {CorvaneModule::clean,
         [](auto&, auto&) {
             return results({makeCandidate(CorvaneModule::files, "a"), makeCandidate(CorvaneModule::files, "b")});
         }},
        {CorvaneModule::files,
         [](auto&, const VellScanLiveProgressHandler& live) {
             VellScanLiveProgress progress;
             progress.candidateCount = 1;
             progress.scannedItemCount = 1;
             live(progress);
             return results({});
         }},
    });
    scanCollecting(engine, settingsWith({CorvaneModule::clean, CorvaneModule::files}));
    const auto* live = firstLiveValue();
    ASSERT_NE(live, nullptr);
    // Two files findings are already shown and the running scanner counts 1, which is less, so the
    // count stays at 2. Adding the numbers would give 3, and taking the live count alone would
    // make the shown number drop.
    EXPECT_EQ(live->foundCandidates, 2);
    EXPECT_EQ(live->moduleCandidateCounts.at(CorvaneModule::files), 2);
}

TEST_F(VellScanEngineTest, LiveCallbacksExistOnlyWithAProgressHandler) {
    const auto engine = engineWith({{CorvaneModule::files, {}}});
    // The first scan passes no progress handler, so its scanner must receive an empty live
    // callback and can skip that work. The second scan goes through scanCollecting, which supplies
    // a handler.
    engine.scan(context(), settingsWith({CorvaneModule::files}), evaluator);
    scanCollecting(engine, settingsWith({CorvaneModule::files}));
    ASSERT_EQ(log->calls.size(), 2u);
    EXPECT_FALSE(log->calls[0].hadLiveHandler);
    EXPECT_TRUE(log->calls[1].hadLiveHandler);
}

TEST_F(VellScanEngineTest, PreviewsAreCappedWhileTheReportKeepsEverything) {
    const auto engine = engineWith({{CorvaneModule::guardModule, [](auto&, auto&) {
                                         std::vector<ScanCandidate> candidates;
                                         std::vector<ScanIssue> issues;
                                         for (int i = 0; i < 250; ++i) {
                                             // Starting at 1000 keeps the names equally long, so
                                             // sorting them as text gives the numeric order and
                                             // the last preview can be predicted.
                                             candidates.push_back(makeCandidate(CorvaneModule::guardModule,
                                                                                "t" + std::to_string(1000 + i)));
                                         }
                                         for (int i = 0; i < 1000; ++i) {
                                             issues.push_back(makeIssue(CorvaneModule::guardModule, std::to_string(i)));
                                         }
                                         return results(candidates, issues);
                                     }}});
    const auto report = scanCollecting(engine, settingsWith({CorvaneModule::guardModule}));
    EXPECT_EQ(report.candidates.size(), 250u);
    EXPECT_EQ(report.issues.size(), 1000u);
    const auto& last = published.back();
    // The caps are 200 candidates and 50 issues, while the two counters still give the full 250
    // and 1000.
    EXPECT_EQ(last.liveCandidates.size(), 200u);
    EXPECT_EQ(last.liveIssues.size(), 50u);
    EXPECT_EQ(last.foundCandidates, 250);
    EXPECT_EQ(last.foundIssues, 1000);
    // Messages "0" to "49" show that issues are kept in the order returned; sorted as text, "10"
    // would come before "2".
    EXPECT_EQ(last.liveIssues.front().message, "0");
    EXPECT_EQ(last.liveIssues.back().message, "49");
    // The preview keeps the first 200 names, t1000 to t1199.
    EXPECT_EQ(last.liveCandidates.back().displayName, "t1199");
}

TEST_F(VellScanEngineTest, CancelDuringTheThirdOfFiveModulesKeepsItsResults) {
    const auto token = std::make_shared<ScanCancellationToken>();
    // Builds a script that returns one candidate. It captures module and name by value because the
    // script runs after this helper has returned.
    const auto found = [](CorvaneModule module, const char* name) {
        return [module, name](auto&, auto&) { return results({makeCandidate(module, name)}); };
    };
    const auto engine = engineWith({
        {CorvaneModule::clean, found(CorvaneModule::clean, "one")},
        {CorvaneModule::guardModule, found(CorvaneModule::guardModule, "two")},
        {CorvaneModule::tune,
         [](const ScanContext& context, auto&) {
             // The scanner cancels through its context, which works because the token argument of
             // the scan is placed there. The engine looks at the token between modules, so tune
             // still finishes and its result counts; apps and files never start.
             context.cancellationToken->cancel();  // the user stops while this module runs
             return results({makeCandidate(CorvaneModule::tune, "three")});
         }},
        {CorvaneModule::apps, found(CorvaneModule::apps, "four")},
        {CorvaneModule::files, found(CorvaneModule::files, "five")},
    });
    const auto report = scanCollecting(
        engine,
        settingsWith({CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune, CorvaneModule::apps,
                      CorvaneModule::files}),
        token);

    EXPECT_THAT(log->modules(), ElementsAre(CorvaneModule::clean, CorvaneModule::guardModule, CorvaneModule::tune));
    EXPECT_THAT(testing::displayNames(report.candidates), ElementsAre("one", "two", "three"));
    ASSERT_GE(published.size(), 2u);
    // Both closing values carry the cancelled phase, since filtering and finished are replaced.
    // The fraction is the plain share of completed modules, 3 / 5 = 0.6, without the 0.92 used
    // while scanning.
    for (const auto* value : {&published[published.size() - 2], &published.back()}) {
        EXPECT_EQ(value->phase, Phase::cancelled);
        EXPECT_EQ(value->completedModules, 3);
        EXPECT_EQ(value->totalModules, 5);
        EXPECT_DOUBLE_EQ(value->fractionComplete(), 0.6);
    }
}

TEST_F(VellScanEngineTest, ACancelAfterTheLastModuleStillMarksTheLastValuesCancelled) {
    const auto token = std::make_shared<ScanCancellationToken>();
    const auto engine = engineWith({{CorvaneModule::clean, {}}});
    engine.scan(context(), settingsWith({CorvaneModule::clean}), evaluator, token, [&](const VellScanProgress& value) {
        // Cancels from inside the progress handler, at the end value of the only module. No module
        // is left to skip, so the phase of the closing values is the sole sign of the cancel.
        if (value.phase == Phase::scanning && value.completedModules == 1) token->cancel();
        published.push_back(value);
    });
    EXPECT_EQ(published[published.size() - 2].phase, Phase::cancelled);
    EXPECT_EQ(published.back().phase, Phase::cancelled);
    // One of one modules is complete, but a cancelled scan is held at 0.99 so that it never reads
    // as fully done.
    EXPECT_DOUBLE_EQ(published.back().fractionComplete(), 0.99);
}

TEST_F(VellScanEngineTest, APausedTokenHoldsTheNextModuleUntilResumed) {
    const auto token = std::make_shared<ScanCancellationToken>();
    // Atomics, because the test thread writes the first flag while the scan thread reads it, and
    // the scan thread writes the second.
    std::atomic<bool> resumedByTest{false};
    std::atomic<bool> secondSawResume{false};
    const auto engine = engineWith({
        {CorvaneModule::clean,
         [&](auto&, auto&) {
             // Pausing from within the first module makes sure that the token is already paused
             // when the engine reaches the gap before the second.
             token->pause();
             return results({});
         }},
        {CorvaneModule::tune,
         [&](auto&, auto&) {
             // Records whether the test had resumed the scan by the time tune began. An engine
             // that ignored the pause would get here first and store false.
             secondSawResume = resumedByTest.load();
             return results({});
         }},
    });
    auto scanning =
        scanInBackgroundPastFirstModule(engine, settingsWith({CorvaneModule::clean, CorvaneModule::tune}), token);
    // The flag must be set before resume(); in the other order tune could start in between and see
    // it still false.
    resumedByTest = true;
    token->resume();
    // Waits for the scan to end before the log and the second flag are read.
    scanning.get();
    EXPECT_THAT(log->modules(), ElementsAre(CorvaneModule::clean, CorvaneModule::tune));
    EXPECT_TRUE(secondSawResume);
}

TEST_F(VellScanEngineTest, CancellingWhilePausedEndsTheScanWithACancelledReport) {
    const auto token = std::make_shared<ScanCancellationToken>();
    const auto engine = engineWith({
        {CorvaneModule::clean,
         [&](auto&, auto&) {
             token->pause();
             return results({makeCandidate(CorvaneModule::clean, "kept")});
         }},
        {CorvaneModule::tune, {}},
    });
    auto scanning =
        scanInBackgroundPastFirstModule(engine, settingsWith({CorvaneModule::clean, CorvaneModule::tune}), token);
    // The token is still paused and is never resumed, so the cancel alone has to release the
    // waiting engine; otherwise get() below would hang.
    token->cancel();
    const auto report = scanning.get();
    EXPECT_THAT(log->modules(), ElementsAre(CorvaneModule::clean));
    // The finding made before the pause survives the cancel, and tune was never started.
    EXPECT_THAT(testing::displayNames(report.candidates), ElementsAre("kept"));
    EXPECT_EQ(published.back().phase, Phase::cancelled);
    EXPECT_EQ(published.back().completedModules, 1);
    EXPECT_EQ(published.back().totalModules, 2);
}

TEST_F(VellScanEngineTest, ReportIsFilteredStampedAndOrderedWhileIssuesStayAsReturned) {
    // Findings of one module may come from another module's scanner; the order across modules and
    // ties between equal names must match one stable sort over everything.
    const auto engine = engineWith({
        {CorvaneModule::clean,
         [](auto&, auto&) {
             // Three things are set up at once: a user log that the settings will filter out, a
             // candidate that already carries a rule stamp, and findings filed under tune and
             // files although the clean scanner returns them.
             auto log = makeCandidate(CorvaneModule::clean, "logs");
             log.kind = CandidateKind::userLog;
             auto stamped = makeCandidate(CorvaneModule::clean, "Caches");
             stamped.metadata["safetyRuleID"] = "scanner-own";
             return results({makeCandidate(CorvaneModule::tune, "zeta"), stamped, log,
                             makeCandidate(CorvaneModule::files, "Same")},
                            {makeIssue(CorvaneModule::clean, "clean issue")});
         }},
        {CorvaneModule::tune,
         [](auto&, auto&) {
             return results({makeCandidate(CorvaneModule::tune, "Alpha"), makeCandidate(CorvaneModule::clean, "beta")},
                            {makeIssue(CorvaneModule::tune, "tune issue")});
         }},
        {CorvaneModule::files,
         [](auto&, auto&) {
             // Differs from the clean scanner's "Same" only in letter case, so the two tie on
             // name. The one returned by the earlier scanner must stay first.
             auto same = makeCandidate(CorvaneModule::files, "same");
             same.path = "~/later";
             return results({same, makeCandidate(CorvaneModule::apps, "App")},
                            {makeIssue(CorvaneModule::apps, "a notice on another module")});
         }},
    });
    // apps is enabled but has no scanner here; its finding and its notice both come from the files
    // scanner.
    auto settings = settingsWith({CorvaneModule::clean, CorvaneModule::tune, CorvaneModule::files, CorvaneModule::apps});
    settings.enabledScanCategories.erase(CandidateKind::userLog);
    const auto report = scanCollecting(engine, settings);

    // Findings are grouped by their own module, in the order apps, clean, files, tune, which is
    // not the scan order. Within a module, names sort without regard to case, so "beta" precedes
    // "Caches". The candidate "logs" is gone.
    EXPECT_THAT(testing::displayNames(report.candidates),
                ElementsAre("App", "beta", "Caches", "Same", "same", "Alpha", "zeta"));
    for (const auto& candidate : report.candidates) {
        // The evaluator's stamp replaces the "scanner-own" value, so a scanner can't choose the
        // rule reported for its finding.
        EXPECT_EQ(candidate.metadata.at("safetyRuleID"), "candidate-default");
        EXPECT_EQ(candidate.metadata.at("safetyRulesVersion"), "test-rules-7");
    }
    // Issues are not regrouped by module: the apps notice stays last because the files scanner ran
    // last.
    ASSERT_EQ(report.issues.size(), 3u);
    EXPECT_EQ(report.issues[0].message, "clean issue");
    EXPECT_EQ(report.issues[1].message, "tune issue");
    EXPECT_EQ(report.issues[2].message, "a notice on another module");
    EXPECT_LE(report.startedAt, report.completedAt);
}

TEST_F(VellScanEngineTest, ScannerThatThrowsBecomesAnIssueAndTheScanGoesOn) {
    const auto engine = engineWith({
        {CorvaneModule::clean, [](auto&, auto&) -> VellScanModuleResult { throw std::runtime_error("disk vanished"); }},
        {CorvaneModule::tune, [](auto&, auto&) { return results({makeCandidate(CorvaneModule::tune, "item")}); }},
    });
    const auto report = scanCollecting(engine, settingsWith({CorvaneModule::clean, CorvaneModule::tune}));
    // The throwing module still appears in the log, and tune runs after it. Its exception text
    // ends up in the issue, filed under the module that failed, and the scan counts as finished.
    EXPECT_THAT(log->modules(), ElementsAre(CorvaneModule::clean, CorvaneModule::tune));
    ASSERT_EQ(report.issues.size(), 1u);
    EXPECT_EQ(report.issues[0].module, CorvaneModule::clean);
    EXPECT_THAT(report.issues[0].message, ::testing::HasSubstr("disk vanished"));
    EXPECT_EQ(report.candidates.size(), 1u);
    EXPECT_EQ(published.back().phase, Phase::finished);
}

// A module that finds nothing but knows a place that must not be cleaned unasked.
class FloorOnlyScanner final : public VellScanModuleScanning {
public:
    explicit FloorOnlyScanner(SafetyFloor floor) : floor_(std::move(floor)) {}
    VellScanModuleResult scan(const ScanContext&, const CorvaneSettings&,
                              const VellScanLiveProgressHandler&) const override {
        return {};
    }
    // Floors are asked for separately from scan(), which lets a module contribute them without
    // being run.
    std::vector<SafetyFloor> safetyFloors(const ScanContext&) const override { return {floor_}; }

private:
    SafetyFloor floor_;
};

// A module scan classes a place by every wired module's floors, in its live findings as in its
// report, so the screen never shows a class the report then takes back.
TEST_F(VellScanEngineTest, FloorsOfModulesThatDidNotRunHoldInLiveFindingsAndTheReport) {
    auto engine = engineWith({{CorvaneModule::clean, [](auto&, auto&) {
                                   // The scanner claims the most permissive class of the two used
                                   // here, and writes the path with "~" while the floor uses the
                                   // full path. The floor applies only if both are resolved to the
                                   // same place through the context's home directory.
                                   auto pip = makeCandidate(CorvaneModule::clean, CandidateKind::userCache,
                                                            SafetyClassification::safeDefault,
                                                            RemovalBehavior::moveToTrash, "pip");
                                   pip.path = "~/.cache/pip";
                                   return results({pip});
                               }}});
    // Wired after construction, directly on the engine. localAI is not enabled in the settings, so
    // its scanner must contribute its floor without appearing in the log.
    engine.localAIScanner = std::make_shared<FloorOnlyScanner>(
        SafetyFloor{"/home/tester/.cache/pip", SafetyClassification::safeWithAppClosed});
    const auto report = scanCollecting(engine, settingsWith({CorvaneModule::clean}));
    EXPECT_THAT(log->modules(), ElementsAre(CorvaneModule::clean));
    ASSERT_EQ(report.candidates.size(), 1u);
    EXPECT_EQ(report.candidates[0].safety, SafetyClassification::safeWithAppClosed);
    // Guards the loop below, which would pass without checking anything if no published value held
    // a live candidate.
    bool sawLive = false;
    for (const auto& value : published) {
        for (const auto& live : value.liveCandidates) {
            sawLive = true;
            EXPECT_EQ(live.safety, SafetyClassification::safeWithAppClosed) << toString(value.phase);
        }
    }
    EXPECT_TRUE(sawLive);
}

} // namespace
} // namespace corvane
