#pragma once

// Turns the running app into a screenshot generator when CORVANE_SNAPSHOT_DIR is set: it drives the
// app's window through the configured screens and appearance passes, waits for each screen's data
// to settle, writes one PNG (and its visible texts as JSON) per capture, logs a line per step on
// standard error, puts the stored appearance choice back, and quits.
//
// It is a state machine on the main thread: every wait is a timer, never a blocking sleep, so the
// window keeps drawing and the view model's background work publishes in between. It reaches the
// app only through `SnapshotSubject` (the view model's members it needs), `SnapshotAppearanceStore`
// (the user-defaults key "corvane.appearance"), the theme's appearance and the window.
//
// Scrolling: the target is the largest Flickable in the window (by area; the first in depth-first
// order on ties); a position of 0 or less does not scroll.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Snapshot/SnapshotConfiguration.hpp"

class QQuickWindow;
class QQuickItem;

namespace corvane::app {

// The view model's members a run uses.
class SnapshotSubject {
public:
    virtual ~SnapshotSubject() = default;
    virtual void selectModule(CorvaneModule module) = 0;
    virtual void loadInstalledApps() = 0;
    virtual bool isScanningAppInventory() const = 0;
    // True once the load started by the last loadInstalledApps() has published its list (which may
    // be empty), so an empty inventory ends the wait instead of holding it for its maximum.
    virtual bool appInventoryPublished() const = 0;
    virtual std::int64_t installedAppCount() const = 0;
    virtual bool appEnrichmentInProgress() const = 0;
    virtual std::int64_t enrichedAppCount() const = 0;
    virtual void runModuleScan(CorvaneModule module) = 0;
    virtual bool isScanning() const = 0;
};

// The stored appearance choice ("corvane.appearance").
class SnapshotAppearanceStore {
public:
    virtual ~SnapshotAppearanceStore() = default;
    virtual std::optional<std::string> storedAppearance() const = 0;
    virtual void storeAppearance(const std::string& name) = 0;
    virtual void removeAppearance() = 0;
};

// The run's waits in milliseconds; tests shorten them.
struct SnapshotTiming {
    int start = 1500;
    int appearance = 400;
    int onboarding = 500;
    int module = 450;
    int pause = 250;
    int settle = 600;
    int monitor = 8000;
    int inventoryPauses = 1200;
    int scanPauses = 480;
};

class SnapshotHarness final : public QObject {
    Q_OBJECT

public:
    struct Options {
        SnapshotConfiguration configuration;
        SnapshotTiming timing;
        // Re-read before each module's preparation (CORVANE_SNAPSHOT_SCROLL_Y).
        SnapshotEnvironment environment;
        // The window to capture; none or not visible ends the run with "found no visible window".
        std::function<QQuickWindow*()> window;
        // Log lines; default: standard error.
        std::function<void(const std::string&)> log;
        // Called once at the end; default: the event loop ends with status 1 when an image was
        // not written (or no window was found), else 0.
        std::function<void()> quit;
    };

    SnapshotHarness(Options options, SnapshotSubject& subject, SnapshotAppearanceStore& appearanceStore,
                    QObject* parent = nullptr);

    // Starts the run; returns at once. `finished` follows the last step.
    void start();
    bool isFinished() const { return finished_; }
    // Images not written so far (a missing window counts as one).
    int failures() const { return failures_; }

    // The largest Flickable under `root` by area (depth-first, the first on ties), or none.
    static QQuickItem* scrollTarget(QQuickItem* root);

signals:
    void finished();

private:
    void after(int milliseconds, void (SnapshotHarness::*step)());
    void findWindow();
    void startPass();
    void applyPassAppearance();
    void captureOnboarding();
    void endPass();
    void startModule();
    void prepareModule();
    void waitForInventory();
    void waitForSizes();
    void waitForScan();
    void capturePositions();
    void nextModule();
    void finish();
    void capture(const std::optional<std::string>& fileName, const std::string& describedName);
    void scrollTo(double position);
    void displayWindow();
    std::string passAppearance() const;
    double secondsSinceInventoryStart() const;

    Options options_;
    SnapshotSubject& subject_;
    SnapshotAppearanceStore& appearanceStore_;
    QPointer<QQuickWindow> window_;
    std::optional<std::string> storedAppearanceAtStart_;
    QString themeAppearanceBeforePass_;
    std::size_t pass_ = 0;
    std::size_t module_ = 0;
    int pauses_ = 0;
    std::vector<double> positions_;
    std::int64_t inventoryStartMs_ = 0;
    bool finished_ = false;
    int failures_ = 0;
};

// Runs the harness over the app's view model when CORVANE_SNAPSHOT_DIR is set: used by the app's
// entry after its start-up task. Returns whether a run started.
bool runSnapshotHarnessIfRequested(QObject* owner, SnapshotSubject& subject, SnapshotAppearanceStore& store,
                                   std::function<QQuickWindow*()> window);

} // namespace corvane::app
