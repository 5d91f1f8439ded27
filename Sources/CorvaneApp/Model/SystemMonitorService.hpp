#pragma once

// The app's system monitor: the engine's SystemMonitor on the running system, with the protection
// state of protection-state.json and the signature database version of the app's trusted key.
//
// The view model calls snapshot() on the main thread. That is fine here: no reader starts a tool
// (interfaces and devices come from /proc and /sys), so a whole snapshot with every monitor on
// costs a few milliseconds (`corvane-bench monitor` measures it), and nothing is cached that could
// go stale. Safe to call from any thread.
//
// The measured volume is the one that holds the home; `otherVolume` is "/" where that is another
// volume. Either one running low raises low storage: when the other is low and the home's is not,
// the other's reading (named by its mount point) stands in the snapshot, as the agent does.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"

namespace corvane::app {

class SystemMonitorService final : public SystemMonitoring {
public:
    // A volume's reading; empty: the monitor's statvfs (tests give stand-in volumes).
    using VolumeMeasuring = std::function<std::optional<StorageMetric>(const std::filesystem::path&)>;

    explicit SystemMonitorService(const CorvanePaths& paths, SystemMonitorSources sources = {},
                                  std::optional<std::filesystem::path> otherVolume = std::nullopt,
                                  VolumeMeasuring measure = {});

    SystemSnapshot snapshot(const CorvaneSettings& settings, const std::optional<ScanReport>& lastReport) const override;

private:
    SystemMonitor monitor_;
    ProtectionStateStore protectionState_;
    std::optional<std::filesystem::path> otherVolume_;
    VolumeMeasuring measure_;
};

} // namespace corvane::app
