#pragma once

// The Screen Cleaning card's model: owns one ScreenCleaningSession (which locks input for the
// chosen time) and republishes its snapshots on the GUI thread, in order: a snapshot whose
// sequence is lower than the one already published is dropped (a tick queued just before stop()
// never overwrites the cancelled state). It keeps the passthrough region filled with the app's
// window frames while a lock is arming or active, and empty otherwise.
//
// The lock always ends: destroying the controller destroys its session, which releases a held
// lock and its timers at once (nothing waits on QML to call stop()); the app's quit ends a lock
// through the process-wide termination observer the session watches.
//
// Open Accessibility settings goes through the link opener it was given (the view model's);
// nothing is opened here, and a refused or unparsable link changes nothing.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Model/WorkerResultRelay.hpp"
#include "CorvaneApp/ScreenCleaning/WindowPassthroughRegion.hpp"
#include "CorvaneCore/Maintenance/ScreenCleaningSession.hpp"

namespace corvane::app {

// Not final: QML makes it through a subclass that supplies the platform's services.
class ScreenCleaningController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentationValue NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // Opens settings links when no opener was given (the view model's openSystemSettings).
    Q_PROPERTY(QObject* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)

public:
    struct Services {
        // The session's services; any left out get the session's defaults (an installer that
        // never locks: the card then says the lock is unavailable).
        ScreenCleaningSession::Services session;
        // The app's visible, unminimised window frames (GUI thread).
        std::function<std::vector<ScreenCleaningRect>()> windowFrames;
        // Opens a settings link; false when it could not.
        std::function<bool(const std::string&)> openLink;
    };

    explicit ScreenCleaningController(QObject* parent = nullptr);
    ScreenCleaningController(ScreenCleaningConfiguration configuration, Services services, QObject* parent = nullptr);
    ~ScreenCleaningController() override;

    // "30s", "1 minute", "1m 30s", "2 minutes": the seconds rounded half away from zero.
    static std::string durationLabel(double seconds);

    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void reset();
    Q_INVOKABLE void refreshAccessibilityStatus();
    Q_INVOKABLE void openAccessibilitySettings();
    // Try again after a failed lock: the session back to idle, then start().
    Q_INVOKABLE void tryAgain();
    // A duration preset: ignored while a lock is arming or active.
    Q_INVOKABLE void selectDuration(double seconds);

    const ScreenCleaningSnapshot& snapshot() const { return snapshot_; }
    double selectedDuration() const { return selectedDuration_; }
    std::optional<std::string> finishSummary() const;
    std::vector<ScreenCleaningRect> passthroughFrames() const { return passthrough_->frames(); }
    const std::shared_ptr<ScreenCleaningSession>& session() const { return session_; }
    QVariantMap presentationValue() const { return presentationValue_; }
    static QVariantMap texts();
    // Publishes a snapshot unless a newer one already is (the change callback's target).
    void apply(const ScreenCleaningSnapshot& snapshot);

    QObject* viewModel() const { return viewModel_.data(); }
    void setViewModel(QObject* viewModel);

signals:
    void changed();
    void viewModelChanged();

private:
    void captureFrames();
    void publishCurrent();
    void publish();

    WorkerResultRelay relay_;
    std::shared_ptr<WindowPassthroughRegion> passthrough_ = std::make_shared<WindowPassthroughRegion>();
    Services services_;
    std::shared_ptr<ScreenCleaningSession> session_;
    ScreenCleaningSnapshot snapshot_;
    double selectedDuration_ = 60;
    std::uint64_t appliedSequence_ = 0;
    QVariantMap presentationValue_;
    QPointer<QObject> viewModel_;
};

struct ScreenCleaningCard;
// The card as QML reads it (ScreenCleaningCardPresenter.hpp).
QVariantMap screenCleaningCardVariant(const ScreenCleaningCard& card);

} // namespace corvane::app
