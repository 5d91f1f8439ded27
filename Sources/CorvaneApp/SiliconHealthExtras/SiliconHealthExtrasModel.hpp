#pragma once

// The loader behind the battery and disk health cards: refresh() reads the battery report, then the
// disk report (given the swap-write finding it was made with), on a worker of the thread pool, and
// publishes both with the state "loaded" by a queued call back on the main thread. A refresh while
// one is loading is dropped, not queued; the reports of the last refresh stay shown meanwhile.
// Reading never fails: a machine without a battery or a disk that reports no S.M.A.R.T. status
// gives the reports' own "not present" and "not reportable" forms. Nothing is written anywhere.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>

#include "CorvaneApp/Model/WorkerResultRelay.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthCardsPresenter.hpp"

class QThreadPool;

namespace corvane::app {

class SiliconHealthExtrasModel final : public QObject {
    Q_OBJECT
    // "idle", "loading" or "loaded"
    Q_PROPERTY(QString state READ stateName NOTIFY changed)
    Q_PROPERTY(QVariantMap presentation READ presentationValue NOTIFY changed)

public:
    struct Dependencies {
        std::optional<ScanCandidate> swapRiskCandidate;
        DiskHealthCollector collector;  // diskutil, "/", smartctl when installed, 30 s per tool
        std::shared_ptr<const BatteryInfoSource> batterySource;
        std::function<Date()> clock;
        HomeLayoutKind layout = HomeLayoutKind::macOS;
        QThreadPool* pool = nullptr;  // none: the global pool
    };
    // The system's battery (sysfs) and disk, the wall clock and the process's home layout.
    static Dependencies systemDependencies(std::optional<ScanCandidate> swapRiskCandidate);

    explicit SiliconHealthExtrasModel(Dependencies dependencies, QObject* parent = nullptr);
    ~SiliconHealthExtrasModel() override;

    Q_INVOKABLE void refresh();

    SiliconHealthExtrasState state() const { return input_.state; }
    QString stateName() const;
    const std::optional<BatteryHealthReport>& battery() const { return input_.battery; }
    const std::optional<DiskHealthReport>& disk() const { return input_.disk; }
    const std::optional<ScanCandidate>& swapRiskCandidate() const { return input_.swapRiskCandidate; }
    const SiliconHealthCardsPresentation& presentation() const { return presentation_; }
    QVariantMap presentationValue() const { return presentationValue_; }

signals:
    void changed();
    void loaded();

private:
    void publish();

    Dependencies dependencies_;
    WorkerResultRelay relay_;
    SiliconHealthCardsInput input_;
    SiliconHealthCardsPresentation presentation_;
    QVariantMap presentationValue_;
};

// The presentation as QML reads it: maps of texts, flags and numbers; colours as {group, name}.
QVariantMap siliconHealthCardsPresentationVariant(const SiliconHealthCardsPresentation& presentation);

} // namespace corvane::app
