#pragma once

// What the real-time protection controller publishes: one event per step it takes (phase
// changes, a started watch, a scanned batch, a detection, a failed scan, a failed start, a failed
// write of its state or activity entry, a notice that the watch may have missed changes), and the
// snapshot of its status that screens read after every event.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/RealtimeMonitorAvailability.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Protection/RealtimeDetectionRecord.hpp"

namespace corvane {

struct RealtimeProtectionEvent {
    struct PhaseChanged {
        RealtimeProtectionPhase phase = RealtimeProtectionPhase::idle;
        bool operator==(const PhaseChanged&) const = default;
    };
    struct WatchingStarted {
        std::vector<std::string> roots;
        RealtimeProtectionEngine engine = RealtimeProtectionEngine::none;
        RealtimeMonitorAvailability availability = RealtimeMonitorAvailability::disabledInSettings;
        std::string explanation;
        bool operator==(const WatchingStarted&) const = default;
    };
    struct BatchScanned {
        std::int64_t fileCount = 0;
        Date scannedAt{};
        bool operator==(const BatchScanned&) const = default;
    };
    struct Detection {
        RealtimeDetectionRecord record;
        ScanCandidate candidate;
        bool operator==(const Detection&) const = default;
    };
    struct ScanFailed {
        std::string path;
        std::string message;
        bool operator==(const ScanFailed&) const = default;
    };
    struct WatcherStartFailed {
        std::string message;
        bool operator==(const WatcherStartFailed&) const = default;
    };
    struct StatePersistenceFailed {
        std::string message;
        bool operator==(const StatePersistenceFailed&) const = default;
    };
    // The watch may have missed changes (too many at once, the folder-watch limit, a backlog
    // beyond the pending cap); the message says what to do.
    struct WatchNotice {
        std::string message;
        bool operator==(const WatchNotice&) const = default;
    };

    using Payload = std::variant<PhaseChanged, WatchingStarted, BatchScanned, Detection, ScanFailed, WatcherStartFailed,
                                 StatePersistenceFailed, WatchNotice>;
    Payload payload;

    bool operator==(const RealtimeProtectionEvent&) const = default;

    // "phaseChanged", "watchingStarted", "batchScanned", "detection", "scanFailed",
    // "watcherStartFailed", "statePersistenceFailed" or "watchNotice".
    std::string_view caseName() const;

    template <typename T>
    const T* as() const {
        return std::get_if<T>(&payload);
    }
};

// {"event": <case name>, ...payload members by name}; the detection's candidate under "candidate".
void to_json(Json& json, const RealtimeProtectionEvent& event);

struct RealtimeProtectionSnapshot {
    RealtimeProtectionPhase phase = RealtimeProtectionPhase::idle;
    RealtimeProtectionEngine engine = RealtimeProtectionEngine::none;
    RealtimeMonitorAvailability availability = RealtimeMonitorAvailability::disabledInSettings;
    bool endpointSecurityEntitled = false;
    std::string explanation;
    std::vector<std::string> watchedRoots;
    std::int64_t detectionCount = 0;
    std::int64_t pendingFileCount = 0;
    std::optional<Date> lastBatchScannedAt;
    // The last notice of the current watch that changes may have gone unseen; cleared by a start.
    std::optional<std::string> watchNotice;

    bool operator==(const RealtimeProtectionSnapshot&) const = default;
    bool isWatching() const { return phase == RealtimeProtectionPhase::watching; }
};

void to_json(Json& json, const RealtimeProtectionSnapshot& snapshot);

} // namespace corvane
