#pragma once

// The live monitor screen's sampler: made with the screen, started when it is shown and stopped
// when it goes. While sampling, a 2-second timer starts a pass; each pass reads the machine on a
// worker of the thread pool and comes back to the main thread by a queued call, where its reading
// is ingested and the screen's presentation rebuilt once. At most one pass is in flight: a tick
// meanwhile is dropped. A pass observes no cancellation, so a reading collected when stop() or a
// pause arrives still lands; one that arrives after the engine is gone is dropped.
//
//   start()        schedules the timer (once); runs a pass at once while nothing was ever read
//   stop()         drops the timer; the history and the pause state stay
//   togglePause()  pausing drops the timer; resuming resets the CPU sampler (so the first pass
//                  after it has no CPU sample), schedules the timer and runs a pass
//
// While the window is at rest (`windowAtRest`: not active, or no input for a few seconds) every
// reading still joins the history, but the presentation is rebuilt, and the window redrawn, only
// at every `readingsPerRedrawAtRest`-th reading: on a machine that draws in software each redraw of
// the window costs tens of milliseconds of processor time, and a page left open to watch would
// otherwise keep a processor busy. Readings are published at once while a graph still waits for
// its first samples, and what was held back as soon as the window is used again.
//
// Everything published is written on the main thread; the worker touches only the reading
// source and the CPU sampler, which guards its own state.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <string>

#include "CorvaneApp/Model/WorkerResultRelay.hpp"
#include "CorvaneApp/MonitorScreen/MonitorScreenPresenter.hpp"
#include "CorvaneCore/Monitoring/LiveMonitorSampling.hpp"

class QThreadPool;
class QTimer;

namespace corvane::app {

// Not final: QML makes it through a subclass of its own.
class MonitorScreenEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY changed)
    Q_PROPERTY(QVariantMap presentation READ presentationValue NOTIFY changed)
    Q_PROPERTY(bool windowAtRest READ windowAtRest WRITE setWindowAtRest NOTIFY windowAtRestChanged)

public:
    static constexpr int intervalMilliseconds = kMonitorIntervalSeconds * 1000;
    static constexpr int readingsPerRedrawAtRest = 3;

    struct Dependencies {
        std::shared_ptr<const MonitorVitalsReading> source;
        std::function<Date()> clock;
        std::string localeIdentifier;
        FormattingEnvironment formatting;
        HomeLayoutKind layout = HomeLayoutKind::macOS;
        QThreadPool* pool = nullptr;  // none: the global pool
        int timerMilliseconds = intervalMilliseconds;  // captures stretch it so no tick lands mid-capture
    };
    // The running system, the wall clock, the system locale and the process's home layout.
    static Dependencies systemDependencies();

    explicit MonitorScreenEngine(QObject* parent = nullptr);
    explicit MonitorScreenEngine(Dependencies dependencies, QObject* parent = nullptr);
    ~MonitorScreenEngine() override;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void togglePause();
    // The drawing of card `card` (screen order) on a canvas of that size.
    Q_INVOKABLE QVariantMap plot(int card, double width, double height) const;

    bool isPaused() const { return published_.isPaused; }
    bool windowAtRest() const { return windowAtRest_; }
    void setWindowAtRest(bool atRest);
    const MonitorScreenInput& published() const { return published_; }
    const MonitorScreenPresentation& presentation() const { return presentation_; }
    QVariantMap presentationValue() const { return presentationValue_; }
    bool hasTimer() const { return timer_ != nullptr; }
    bool isPassInFlight() const { return passInFlight_; }
    int timersScheduled() const { return timersScheduled_; }
    // What the timer does on each firing.
    void tick() { refresh(); }

signals:
    void changed();
    void windowAtRestChanged();
    // A pass's reading was ingested (tests wait for it).
    void readingIngested();

private:
    void scheduleTimer();
    void dropTimer();
    void refresh();
    void ingest(const MonitorRawReading& reading);
    void publish();

    Dependencies dependencies_;
    WorkerResultRelay relay_;
    std::shared_ptr<CPULoadSampler> cpuSampler_;
    LiveMonitorHistory history_;
    QTimer* timer_ = nullptr;
    bool passInFlight_ = false;
    bool windowAtRest_ = false;
    int readingsHeldBack_ = 0;
    int timersScheduled_ = 0;
    MonitorScreenInput published_;
    MonitorScreenPresentation presentation_;
    QVariantMap presentationValue_;
};

} // namespace corvane::app
