// corvane-app-scan-bench: one deep full scan through the app's view model, the way the window runs
// it, on a given home folder, while the main thread is watched. The view model has the app's own
// services (the system monitor, the checklist, the recommendations, ...), and every published
// change is read the way the window's bindings read it (the console texts, the dashboard, the
// sidebar). The view model's own stores (settings, activity) live in a temporary folder, so the
// scanned home is left as it was.
//
//   corvane-app-scan-bench --home DIR [--system-root DIR] [--depth quick|balanced|deep]
//                          [--synthetic-findings N] [--trace-slices MS] [--trace-stalls MS]
//                          [--activity-events N] [--scans N]
//
// --synthetic-findings N replaces the engine by one that reports N findings at once (the
// publication of a very large report); --trace-slices names every slice above MS milliseconds of
// processor time on standard error; --trace-stalls splits every stall above MS milliseconds there
// into the main thread's own work, its wait for a processor and the time it slept (on a lock, in
// the kernel); --activity-events N starts from an activity log of N events (the log keeps at most
// 1,000), as a machine in use has, instead of an empty one; --scans N runs N scans one after the
// other, so the later completions also let go of the report and the review lists before them (the
// figures cover every scan; findings are the last one's).
//
// Prints one JSON object: seconds; the main thread's slices, each one delivery of an event (a queued
// publication, a timer) from its start to its end: longestSliceMilliseconds, medianSliceMilliseconds,
// longestSliceProcessorMilliseconds (the thread's own processor time in the longest one), slices;
// longestStallMilliseconds (wall time between two returns of the main thread to its event loop,
// watched every 5 ms), longestStallProcessorWaitMilliseconds (the part of that stall the thread was
// ready to run but had no processor), completionStallMilliseconds, publishedChanges, findings,
// notices, healthScore, modulesRun. On a loaded machine the wall figures also hold time the thread
// waited for a processor; the processor figure is its own work.

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <fcntl.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneApp/Composition/AppScreens.hpp"
#include "CorvaneApp/Model/AppViewModelServices.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Shell/ShellModel.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/PrivateTemporaryFolder.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace {

// Reports `count` user-cache findings of the clean module at once, spread over 1,000 folders.
class SyntheticFindingsScanner final : public corvane::VellScanModuleScanning {
public:
    explicit SyntheticFindingsScanner(std::int64_t count) : count_(count) {}

    corvane::VellScanModuleResult scan(const corvane::ScanContext&, const corvane::CorvaneSettings&,
                                       const corvane::VellScanLiveProgressHandler&) const override {
        corvane::VellScanModuleResult result;
        result.candidates.reserve(static_cast<std::size_t>(count_));
        for (std::int64_t n = 0; n < count_; ++n) {
            corvane::ScanCandidate candidate;
            candidate.module = corvane::CorvaneModule::clean;
            candidate.kind = corvane::CandidateKind::userCache;
            candidate.displayName = "cache" + std::to_string(n) + ".bin";
            candidate.path = "~/.cache/app" + std::to_string(n % 1000) + "/" + candidate.displayName;
            candidate.sizeBytes = 4096 + n % 65536;
            candidate.safety = corvane::SafetyClassification::safeDefault;
            candidate.behavior = corvane::RemovalBehavior::moveToTrash;
            candidate.reason = "Cache files are rebuilt when needed.";
            result.candidates.push_back(std::move(candidate));
        }
        return result;
    }

private:
    std::int64_t count_;
};

// The calling thread's total wait for a processor while ready to run, from the kernel's scheduler
// statistics (opened once: the open itself can wait while another thread grows the descriptor
// table); 0 where they are not kept.
class RunQueueDelay {
public:
    RunQueueDelay() : descriptor_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}

    // Read on the thread that made this object: the file names the thread that opened it.
    qint64 nanoseconds() const {
        char text[96];
        const ssize_t length = descriptor_.valid() ? corvane::readAtMost(descriptor_.get(), text, sizeof text - 1, 0) : -1;
        if (length <= 0) return 0;
        text[length] = '\0';
        long long running = 0;
        long long waiting = 0;
        return std::sscanf(text, "%lld %lld", &running, &waiting) == 2 ? static_cast<qint64>(waiting) : 0;
    }

private:
    corvane::UniqueFileDescriptor descriptor_;
};

long long benchThreadProcessorNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Times every outermost event delivery on the main thread: one slice of its work.
class SliceTimingApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_ > 0 || !recording) return QCoreApplication::notify(receiver, event);
        ++depth_;
        QElapsedTimer wall;
        wall.start();
        const long long processor = benchThreadProcessorNanoseconds();
        const bool result = QCoreApplication::notify(receiver, event);
        const long long processorSpent = benchThreadProcessorNanoseconds() - processor;
        const long long wallSpent = wall.nsecsElapsed();
        --depth_;
        if (receiver != ignored) {
            if (traceAboveNanoseconds > 0 && processorSpent > traceAboveNanoseconds) {
                std::fprintf(stderr, "slice %.2f ms (processor %.2f ms): event %d to %s\n",
                             static_cast<double>(wallSpent) / 1e6, static_cast<double>(processorSpent) / 1e6,
                             static_cast<int>(event->type()), receiver->metaObject()->className());
            }
            sliceNanoseconds.push_back(wallSpent);
            if (wallSpent > longestSliceNanoseconds) {
                longestSliceNanoseconds = wallSpent;
                longestSliceProcessorNanoseconds = processorSpent;
            }
        }
        return result;
    }

    bool recording = false;
    // --trace-slices MS: each slice with more processor time than that is named on standard error.
    long long traceAboveNanoseconds = 0;
    // The watch timer's own ticks are not our work.
    const QObject* ignored = nullptr;
    std::vector<long long> sliceNanoseconds;
    long long longestSliceNanoseconds = 0;
    long long longestSliceProcessorNanoseconds = 0;

private:
    int depth_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    using namespace corvane;
    using namespace corvane::app;
    SliceTimingApplication application(argc, argv);

    std::optional<std::filesystem::path> home;
    std::filesystem::path systemRoot = "/";
    VellScanDepth depth = VellScanDepth::deep;
    std::int64_t syntheticFindings = 0;
    std::int64_t activityEvents = 0;
    long long traceStallsAboveNanoseconds = 0;
    int scans = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--home") {
            home = value;
        } else if (option == "--system-root") {
            systemRoot = value;
        } else if (option == "--synthetic-findings") {
            syntheticFindings = std::atoll(value.c_str());
        } else if (option == "--scans" && std::atoi(value.c_str()) > 0) {
            scans = std::atoi(value.c_str());
        } else if (option == "--activity-events") {
            activityEvents = std::atoll(value.c_str());
        } else if (option == "--trace-stalls") {
            traceStallsAboveNanoseconds = static_cast<long long>(std::atof(value.c_str()) * 1e6);
        } else if (option == "--trace-slices") {
            application.traceAboveNanoseconds = static_cast<long long>(std::atof(value.c_str()) * 1e6);
        } else if (option == "--depth" && parseVellScanDepth(value)) {
            depth = *parseVellScanDepth(value);
        } else {
            std::fprintf(stderr, "Unknown option or value: %s %s\n", option.c_str(), value.c_str());
            return 2;
        }
    }
    if (!home) {
        std::fprintf(stderr, "usage: corvane-app-scan-bench --home DIR [--system-root DIR] [--depth quick|balanced|deep] "
                     "[--synthetic-findings N] [--trace-slices MS] [--trace-stalls MS] [--activity-events N] [--scans N]\n");
        return 2;
    }

    PrivateTemporaryFolder stores("corvane-app-scan-bench");
    CorvaneSettings settings;
    settings.vellScanDepth = depth;
    SettingsStore(CorvanePaths(stores.path()).defaultSettingsURL()).save(settings);
    if (activityEvents > 0) {
        std::vector<ActionExecutionResult> results(static_cast<std::size_t>(activityEvents));
        for (std::size_t n = 0; n < results.size(); ++n) {
            results[n].displayName = "cache" + std::to_string(n) + ".bin";
            results[n].status = ActionExecutionStatus::completed;
            results[n].message = "Moved cache" + std::to_string(n) + ".bin to the Trash.";
        }
        ActivityStore(CorvanePaths(stores.path()).defaultActivityURL()).recordActions(results);
    }

    ViewModelContext context;
    context.paths = CorvanePaths(stores.path());
    context.scanHomeDirectory = *home;
    context.systemRoot = systemRoot;
    context.services = appViewModelServices(context.paths, {});
    if (syntheticFindings > 0) {
        auto engine = std::make_shared<VellScanEngine>();
        engine->cleanScanner = std::make_shared<SyntheticFindingsScanner>(syntheticFindings);
        context.engine = std::move(engine);
    }
    CorvaneViewModel model(std::move(context));
    // The screens' objects as the program builds them: they follow the scan and derive from its report too.
    AppScreens screens(model);
    ShellModel shell(model, {});

    // What the window's bindings read on every change.
    long long publishedChanges = 0;
    std::size_t textBytes = 0;
    QObject::connect(&model, &CorvaneViewModel::scanStateChanged, &model, [&] {
        ++publishedChanges;
        for (const QString& text :
             {model.scanStatusMessageText(), model.scanProgressPercentText(), model.scanStageText(),
              model.scanRemainingText(), model.scanElapsedText(), model.scanCurrentModuleElapsedText(),
              model.scanLastUpdateText(), model.scanProgressDetailText(), model.scanWorkDetailText()}) {
            textBytes += static_cast<std::size_t>(text.size());
        }
        textBytes += static_cast<std::size_t>(model.scanDisplayModuleTitles().size());
    });
    QObject::connect(&screens, &AppScreens::dashboardChanged, &model,
                     [&] { textBytes += static_cast<std::size_t>(screens.dashboard().size()); });
    QObject::connect(&shell, &ShellModel::sidebarChanged, &model,
                     [&] { textBytes += static_cast<std::size_t>(shell.sidebarEntries().size()); });

    // The longest time the main thread did not come back to its event loop, and the most processor
    // time it spent between two returns (the stall that is our own work, not a wait for a processor
    // on a busy machine).
    QElapsedTimer sinceLastTick;
    qint64 longestGapNanoseconds = 0;
    const auto threadProcessorNanoseconds = [] { return static_cast<qint64>(benchThreadProcessorNanoseconds()); };
    qint64 processorAtLastTick = threadProcessorNanoseconds();
    qint64 longestWorkNanoseconds = 0;
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    // Every 5 ms: fine enough for stalls that matter (tens of milliseconds), and the watch's own
    // wake-ups stay a small share of the run.
    constexpr int watchIntervalMilliseconds = 5;
    watch.setInterval(watchIntervalMilliseconds);
    // Of the longest stall, the part the main thread spent ready to run but waiting for a
    // processor (the kernel's run-queue delay); the rest is its own work and the time it slept.
    RunQueueDelay runQueue;
    qint64 runQueueAtLastTick = runQueue.nanoseconds();
    qint64 longestGapRunQueueNanoseconds = 0;
    struct Stall {
        qint64 gap;
        qint64 work;
        qint64 runQueue;
    };
    std::vector<Stall> stalls;
    const auto tick = [&] {
        const qint64 gap = sinceLastTick.nsecsElapsed();
        const qint64 processor = threadProcessorNanoseconds();
        const qint64 waited = runQueue.nanoseconds();
        if (gap > longestGapNanoseconds) {
            longestGapNanoseconds = gap;
            longestGapRunQueueNanoseconds = waited - runQueueAtLastTick;
        }
        if (traceStallsAboveNanoseconds > 0 &&
            gap - watchIntervalMilliseconds * 1'000'000LL > traceStallsAboveNanoseconds) {
            stalls.push_back({gap, processor - processorAtLastTick, waited - runQueueAtLastTick});
        }
        longestWorkNanoseconds = std::max(longestWorkNanoseconds, processor - processorAtLastTick);
        processorAtLastTick = processor;
        runQueueAtLastTick = waited;
        sinceLastTick.restart();
    };
    QObject::connect(&watch, &QTimer::timeout, &model, tick);
    application.ignored = &watch;

    QElapsedTimer total;
    qint64 completionGapNanoseconds = 0;
    int scansFinished = 0;
    QObject::connect(&model, &CorvaneViewModel::scanFinished, &application, [&] {
        completionGapNanoseconds = std::max(completionGapNanoseconds, sinceLastTick.nsecsElapsed());
        if (++scansFinished < scans) {
            QTimer::singleShot(0, &model, [&] { model.runVellScan(); });
            return;
        }
        tick();
        application.recording = false;
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, &model, [&] {
        total.start();
        sinceLastTick.start();
        processorAtLastTick = threadProcessorNanoseconds();
        runQueueAtLastTick = runQueue.nanoseconds();
        watch.start();
        application.recording = true;
        model.runVellScan();
    });
    QCoreApplication::exec();
    const double seconds = static_cast<double>(total.nsecsElapsed()) / 1e9;

    for (const auto& stall : stalls) {
        std::fprintf(stderr, "stall %.1f ms: own work %.1f ms, waiting for a processor %.1f ms, asleep %.1f ms\n",
                     static_cast<double>(stall.gap) / 1e6 - watchIntervalMilliseconds,
                     static_cast<double>(stall.work) / 1e6, static_cast<double>(stall.runQueue) / 1e6,
                     std::max(0.0, static_cast<double>(stall.gap - stall.work - stall.runQueue) / 1e6 -
                                       watchIntervalMilliseconds));
    }
    std::string modules;
    for (const auto module : model.activeScanModules()) {
        modules += (modules.empty() ? "\"" : ", \"") + std::string(toString(module)) + "\"";
    }
    const auto& report = model.report();
    const auto stallMilliseconds = [&](qint64 gap) {
        return std::max(0.0, static_cast<double>(gap) / 1e6 - watchIntervalMilliseconds);
    };
    std::vector<long long> slices = application.sliceNanoseconds;
    std::sort(slices.begin(), slices.end());
    const double medianSliceMilliseconds =
        slices.empty() ? 0.0 : static_cast<double>(slices[slices.size() / 2]) / 1e6;
    std::printf("{\"seconds\": %.3f, \"longestSliceMilliseconds\": %.2f, \"medianSliceMilliseconds\": %.3f, "
                "\"longestSliceProcessorMilliseconds\": %.2f, \"slices\": %zu, \"longestStallMilliseconds\": %.1f, "
                "\"longestStallProcessorWaitMilliseconds\": %.1f, \"longestMainThreadWorkMilliseconds\": %.1f, "
                "\"completionStallMilliseconds\": %.1f, "
                "\"publishedChanges\": %lld, \"findings\": %zu, \"notices\": %zu, \"healthScore\": %d, "
                "\"modulesRun\": [%s]}\n",
                seconds, static_cast<double>(application.longestSliceNanoseconds) / 1e6, medianSliceMilliseconds,
                static_cast<double>(application.longestSliceProcessorNanoseconds) / 1e6, slices.size(),
                stallMilliseconds(longestGapNanoseconds), static_cast<double>(longestGapRunQueueNanoseconds) / 1e6,
                static_cast<double>(longestWorkNanoseconds) / 1e6,
                stallMilliseconds(completionGapNanoseconds), publishedChanges,
                report ? report->candidates.size() : 0, report ? report->issues.size() : 0, model.health().score,
                modules.c_str());
    return textBytes > 0 ? 0 : 1;
}
