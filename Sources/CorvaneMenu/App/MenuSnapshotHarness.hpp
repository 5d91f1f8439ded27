#pragma once

// The agent's snapshot mode (CORVANE_SNAPSHOT_DIR set, see MenuSnapshotSettings): after the launch
// refresh it lets the agent settle (0.8 s), refreshes the model the asked number of times (each
// refresh awaited, then 0.7 s), pauses 0.4 s, and then, once per appearance name, draws the
// popover in a capture window of its own in that appearance and writes "menupopover-<name>.png"
// and its texts as JSON through the shared capture writer, logging "MenuSnapshotHarness wrote
// <file>" or "MenuSnapshotHarness failed to render <file>" on standard error; 0.25 s later the
// window goes. Then it puts the theme's appearance back and reports finished (the agent quits).
//
// Every wait is a timer on the main thread, so the model's refreshes publish in between. The
// capture windows' buttons are connected to nothing. The output folder is made with its parents;
// if that fails, each image logs its failure and the run still ends.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "CorvaneMenu/Model/MenuSnapshotSettings.hpp"

class QQuickWindow;

namespace corvane::menu {

// Milliseconds; tests shorten them.
struct MenuSnapshotTiming {
    int settle = 800;
    int tick = 700;
    int finalPause = 400;
    int afterImage = 250;
    // The longest wait for one refresh to finish before the run goes on regardless.
    int refreshLimit = 60'000;
};

class MenuSnapshotHarness final : public QObject {
    Q_OBJECT

public:
    struct Options {
        MenuSnapshotSettings settings;
        MenuSnapshotTiming timing;
        std::function<void()> refresh;
        std::function<bool()> isRefreshing;
        // A new capture window over the current presentation, not shown, owned by the harness.
        std::function<QQuickWindow*()> makeWindow;
        // Called before each capture, after the appearance was switched (rebuilds the presentation).
        std::function<void()> beforeCapture;
        std::function<void(const std::string&)> log;  // standard error when empty
    };

    explicit MenuSnapshotHarness(Options options, QObject* parent = nullptr);
    ~MenuSnapshotHarness() override;

    void start();
    int refreshesStarted() const { return refreshesStarted_; }
    int failures() const { return failures_; }

public slots:
    // The model finished a refresh.
    void refreshFinished();

signals:
    void finished();

private:
    void nextTick();
    void awaitRefresh(std::function<void()> then);
    void nextImage();
    void finish();

    Options options_;
    int ticksDone_ = 0;
    int refreshesStarted_ = 0;
    int failures_ = 0;
    std::size_t nextName_ = 0;
    QString previousAppearance_;
    std::unique_ptr<QQuickWindow> captured_;
    std::function<void()> onRefreshed_;
    QObject* refreshDeadline_ = nullptr;
};

} // namespace corvane::menu
