#pragma once

// The four flags from which the scan screen derives which of pause, resume and stop a running scan
// or action batch allows. The operations change the record in place and test nothing first; the
// caller asks the can... properties. JSON keys "isScanning", "isPaused", "cancellationRequested"
// and "actionExecutionPaused", all required.

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct VellScanControlState {
    bool isScanning = false;
    bool isPaused = false;
    bool cancellationRequested = false;
    bool actionExecutionPaused = false;

    VellScanControlState(bool isScanning, bool isPaused, bool cancellationRequested, bool actionExecutionPaused)
        : isScanning(isScanning),
          isPaused(isPaused),
          cancellationRequested(cancellationRequested),
          actionExecutionPaused(actionExecutionPaused) {}

    bool operator==(const VellScanControlState&) const = default;

    bool canCancel() const { return isScanning && !cancellationRequested; }
    bool canPause() const { return isScanning && !isPaused && !cancellationRequested; }
    bool canResume() const { return isScanning && isPaused && !cancellationRequested; }
    bool canPauseActionExecution() const { return !actionExecutionPaused && !cancellationRequested; }
    bool canResumeActionExecution() const { return actionExecutionPaused && !cancellationRequested; }

    // Pausing a record that is not scanning leaves isPaused false.
    void pauseScanning() { isPaused = isScanning; }
    void resumeScanning() { isPaused = false; }
    void requestCancel() { cancellationRequested = true; }
    void pauseActionExecution() { actionExecutionPaused = true; }
    void resumeActionExecution() { actionExecutionPaused = false; }
};

void to_json(Json& json, const VellScanControlState& state);
// Throws CorvaneError when a key is missing or not a Boolean.
VellScanControlState decodeVellScanControlState(const Json& json);

} // namespace corvane
