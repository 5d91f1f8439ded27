/*
 * Drives one input-lock session and mirrors its state into a value for QML. Commands call the
 * session and then read its snapshot back at once, while changes the session makes by itself come
 * through the relay into apply. Both routes advance the applied sequence number and end in
 * publish, which rebuilds the map and emits the change signal. The window frames that stay
 * clickable are captured before a lock starts and cleared when it is over.
 */
#include "CorvaneApp/ScreenCleaning/ScreenCleaningController.hpp"

#include <algorithm>
#include <cmath>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Model/FixedTextsVariant.hpp"
#include "CorvaneApp/ScreenCleaning/ScreenCleaningCardPresenter.hpp"

namespace corvane::app {

ScreenCleaningController::ScreenCleaningController(QObject* parent)
    : ScreenCleaningController(ScreenCleaningConfiguration::standard(), {}, parent) {}

ScreenCleaningController::ScreenCleaningController(ScreenCleaningConfiguration configuration, Services services,
                                                   QObject* parent)
    : QObject(parent), relay_(this), services_(std::move(services)) {
    // Read before the configuration is moved into the session below.
    selectedDuration_ = configuration.defaultDuration;
    auto sessionServices = services_.session;
    // The session and this object share one region, so frames replaced here later are the ones the
    // session tests against. This overrides any region the caller supplied.
    sessionServices.passthrough = passthrough_;
    // The session may call back on any thread: only a copy of the snapshot travels, to be applied
    // on this object's thread if it still exists by then.
    session_ = ScreenCleaningSession::create(std::move(sessionServices), std::move(configuration),
                                             [relay = relay_, self = this](const ScreenCleaningSnapshot& snapshot) {
                                                 relay.post([self, snapshot] { self->apply(snapshot); });
                                             });
    // Reading the first snapshot directly gives QML a complete presentation before the session has
    // reported a change.
    snapshot_ = session_->snapshot();
    appliedSequence_ = snapshot_.sequence;
    publish();
}

ScreenCleaningController::~ScreenCleaningController() {
    relay_.detach();
    // The session goes first: its destruction releases a held lock and cancels its timers while
    // the installer it locked through is still alive.
    session_.reset();
}

std::string ScreenCleaningController::durationLabel(double seconds) {
    // Clamped before the conversion, so no value can overflow it.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, -1e15, 1e15) : 0;
    // Rounding comes before the choice of form, so 59.6 reads "1 minute" and not "60s". There is
    // no form for hours: 3600 gives "60 minutes".
    const auto n = static_cast<long long>(std::round(clamped));
    if (n < 60) return std::to_string(n) + "s";
    if (n % 60 == 0) return n == 60 ? "1 minute" : std::to_string(n / 60) + " minutes";
    return std::to_string(n / 60) + "m " + std::to_string(n % 60) + "s";
}

std::optional<std::string> ScreenCleaningController::finishSummary() const {
    const auto& state = snapshot_.state;
    switch (state.value) {
    case ScreenCleaningState::Case::cancelled: return "Stopped \u2014 input is live again.";
    case ScreenCleaningState::Case::finished:
        // A finished state without a reason is reported as a normal completion.
        switch (state.finishReason.value_or(ScreenCleaningFinishReason::completed)) {
        case ScreenCleaningFinishReason::completed:
            // Uses the duration the session ran with, because another preset can be picked while
            // this summary is still showing.
            return "Done \u2014 input is live again after " + durationLabel(snapshot_.effectiveDuration) + ".";
        case ScreenCleaningFinishReason::unlockGesture:
            return HomeLayout::processKind() == HomeLayoutKind::freedesktop ? "Unlocked early with the Super key hold."
                                                                            : "Unlocked early with the \u2318 hold gesture.";
        case ScreenCleaningFinishReason::hardCapReached:
            return "Reached the " + durationLabel(snapshot_.hardCap) + " safety limit \u2014 input released.";
        case ScreenCleaningFinishReason::systemDisabledTap:
            return HomeLayout::processKind() == HomeLayoutKind::freedesktop ? "The system released the input lock."
                                                                            : "macOS released the input lock.";
        case ScreenCleaningFinishReason::appTerminated: return "Input lock released when Corvane quit.";
        }
        return std::nullopt;
    default: return std::nullopt;
    }
}

void ScreenCleaningController::captureFrames() {
    // Without a frame provider the region is empty, so no point passes through.
    passthrough_->replaceFrames(services_.windowFrames ? services_.windowFrames() : std::vector<ScreenCleaningRect>{});
}

void ScreenCleaningController::apply(const ScreenCleaningSnapshot& snapshot) {
    // Only lower numbers are dropped. A snapshot equal to the one publishCurrent has just taken is
    // applied again, which also refreshes the frames.
    if (snapshot.sequence < appliedSequence_) return;
    appliedSequence_ = snapshot.sequence;
    snapshot_ = snapshot;
    if (snapshot_.isRunning()) {
        // Captured again with each running snapshot, so a window moved during the lock is
        // followed.
        captureFrames();
    } else {
        passthrough_->replaceFrames({});
    }
    publish();
}

void ScreenCleaningController::publishCurrent() {
    auto current = session_->snapshot();
    // The maximum keeps the number from going back, so snapshots still queued from before this
    // read lose against it in apply.
    appliedSequence_ = std::max(appliedSequence_, current.sequence);
    snapshot_ = std::move(current);
    publish();
}

void ScreenCleaningController::start() {
    // The frames are in place before the session starts, so a lock that takes hold during the call
    // already lets clicks reach the app's windows. If the session didn't start, they are cleared
    // again below.
    captureFrames();
    session_->start(selectedDuration_);
    publishCurrent();
    if (!snapshot_.isRunning()) passthrough_->replaceFrames({});
}

void ScreenCleaningController::stop() {
    // The session is stopped before the frames are cleared, so the app's windows stay clickable
    // until the stop has been requested.
    session_->stop();
    passthrough_->replaceFrames({});
    publishCurrent();
}

void ScreenCleaningController::reset() {
    session_->reset();
    passthrough_->replaceFrames({});
    publishCurrent();
}

void ScreenCleaningController::tryAgain() {
    // Resets the session alone; start() then publishes, so the idle state in between isn't
    // published from here.
    session_->reset();
    start();
}

void ScreenCleaningController::refreshAccessibilityStatus() {
    session_->refreshAccessibilityStatus();
    publishCurrent();
}

void ScreenCleaningController::openAccessibilitySettings() {
    const auto& link = snapshot_.accessibilitySettingsURL;
    if (link.empty()) return;
    // A supplied opener takes precedence over the view model. The view model is held by a
    // QPointer, so once it is destroyed the cast yields null and nothing happens.
    if (services_.openLink) {
        services_.openLink(link);
    } else if (auto* model = qobject_cast<CorvaneViewModel*>(viewModel_.data())) {
        model->openSystemSettings(link);
    }
}

void ScreenCleaningController::setViewModel(QObject* viewModel) {
    if (viewModel_ == viewModel) return;
    viewModel_ = viewModel;
    emit viewModelChanged();
}

void ScreenCleaningController::selectDuration(double seconds) {
    // Infinity and NaN are refused as well, so the Start text and the preset comparison get a
    // finite number.
    if (snapshot_.isRunning() || !std::isfinite(seconds)) return;
    selectedDuration_ = seconds;
    publish();
}

QVariantMap ScreenCleaningController::texts() {
    return fixedTextsVariant(ScreenCleaningCardPresenter::fixedTexts(HomeLayout::processKind()));
}

void ScreenCleaningController::publish() {
    presentationValue_ = screenCleaningCardVariant(ScreenCleaningCardPresenter::present(snapshot_, selectedDuration_, finishSummary(),
                                                                                     HomeLayout::processKind()));
    emit changed();
}

} // namespace corvane::app
