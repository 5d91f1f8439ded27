#include "CorvaneApp/MonitorScreen/MonitorScreenEngine.hpp"

#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <algorithm>
#include <chrono>

#include "CorvaneApp/MonitorScreen/MonitorScreenPresentationVariant.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneCore/Monitoring/WatchedVolumes.hpp"

namespace corvane::app {

MonitorScreenEngine::Dependencies MonitorScreenEngine::systemDependencies() {
    Dependencies dependencies;
    // Free space of the volume that holds the home, as the agent, the widget and the dashboard read it.
    SystemMonitorSources sources;
    sources.storageFolder = watchedVolumes(CorvanePaths::currentHomeDirectory()).front();
    dependencies.source = std::make_shared<SystemMonitorVitalsReading>(std::make_shared<const SystemMonitor>(std::move(sources)));
    dependencies.clock = [] { return Date(std::chrono::system_clock::now()); };
    dependencies.localeIdentifier = systemFormattingLocaleIdentifier();
    dependencies.layout = HomeLayout::processKind();
    return dependencies;
}

MonitorScreenEngine::MonitorScreenEngine(QObject* parent) : MonitorScreenEngine(systemDependencies(), parent) {}

MonitorScreenEngine::MonitorScreenEngine(Dependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), relay_(this) {
    if (!dependencies_.clock) dependencies_.clock = [] { return Date(std::chrono::system_clock::now()); };
    cpuSampler_ = std::make_shared<CPULoadSampler>([source = dependencies_.source] { return source->cpuTicks(); });
    published_.localeIdentifier = dependencies_.localeIdentifier;
    published_.formatting = dependencies_.formatting;
    published_.layout = dependencies_.layout;
    presentation_ = MonitorScreenPresenter::present(published_);
    presentationValue_ = monitorScreenPresentationVariant(presentation_);
}

MonitorScreenEngine::~MonitorScreenEngine() { relay_.detach(); }

void MonitorScreenEngine::start() {
    scheduleTimer();
    if (!published_.lastUpdated) refresh();
}

void MonitorScreenEngine::stop() { dropTimer(); }

void MonitorScreenEngine::togglePause() {
    if (published_.isPaused) {
        published_.isPaused = false;
        cpuSampler_->reset();
        scheduleTimer();
        publish();
        refresh();
    } else {
        published_.isPaused = true;
        dropTimer();
        publish();
    }
}

QVariantMap MonitorScreenEngine::plot(int card, double width, double height) const {
    if (card < 0 || static_cast<std::size_t>(card) >= presentation_.cardInputs.size()) return {};
    return monitorGraphPlotVariant(
        MonitorGraphCardPresenter::plot(presentation_.cardInputs[static_cast<std::size_t>(card)], {width, height}));
}

void MonitorScreenEngine::scheduleTimer() {
    if (timer_) return;
    timer_ = new QTimer(this);
    timer_->setInterval(dependencies_.timerMilliseconds);
    connect(timer_, &QTimer::timeout, this, &MonitorScreenEngine::refresh);
    timer_->start();
    ++timersScheduled_;
}

void MonitorScreenEngine::dropTimer() {
    if (!timer_) return;
    timer_->stop();
    timer_->deleteLater();
    timer_ = nullptr;
}

void MonitorScreenEngine::refresh() {
    if (passInFlight_) return;
    passInFlight_ = true;
    QThreadPool* pool = dependencies_.pool ? dependencies_.pool : QThreadPool::globalInstance();
    pool->start([relay = relay_, source = dependencies_.source, sampler = cpuSampler_, clock = dependencies_.clock,
                 engine = this] {
        const MonitorRawReading reading = collectLiveMonitorReading(*source, *sampler, clock());
        relay.post([engine, reading] { engine->ingest(reading); });
    });
}

void MonitorScreenEngine::ingest(const MonitorRawReading& reading) {
    history_.ingest(reading);
    published_.thermalState = reading.thermalState;
    published_.battery = reading.battery;
    if (reading.storage && (!published_.storage || published_.storage->mountPath != reading.storage->mountPath)) {
        published_.storageVolume = menuVolumeLabel(reading.storage->mountPath);
    }
    published_.storage = reading.storage;
    published_.memoryUsedBytes = reading.memoryUsedBytes;
    published_.memoryPhysicalBytes = reading.memoryPhysicalBytes;
    published_.lastUpdated = reading.capturedAt;
    published_.series = history_.exportSeries();
    passInFlight_ = false;
    ++readingsHeldBack_;
    // While a graph still waits for its first samples each reading is shown as it comes, at rest too.
    const bool collecting = std::any_of(presentation_.cards.begin(), presentation_.cards.end(),
                                        [](const MonitorGraphCardPresentation& card) {
                                            return card.state == MonitorGraphCardState::firstSample;
                                        });
    if (!windowAtRest_ || collecting || readingsHeldBack_ >= readingsPerRedrawAtRest) publish();
    emit readingIngested();
}

void MonitorScreenEngine::setWindowAtRest(bool atRest) {
    if (windowAtRest_ == atRest) return;
    windowAtRest_ = atRest;
    if (!atRest && readingsHeldBack_ > 0) publish();
    emit windowAtRestChanged();
}

void MonitorScreenEngine::publish() {
    readingsHeldBack_ = 0;
    presentation_ = MonitorScreenPresenter::present(published_);
    presentationValue_ = monitorScreenPresentationVariant(presentation_);
    emit changed();
}

} // namespace corvane::app
