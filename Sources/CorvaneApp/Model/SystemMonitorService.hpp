#pragma once

// The app's system monitor: the engine's SystemMonitor on the running system, with the protection
// state of protection-state.json and the signature database version of the app's trusted key.
//
// The view model calls snapshot() on the main thread. That is fine here: no reader starts a tool
// (interfaces and devices come from /proc and /sys), so a whole snapshot with every monitor on
// costs a few milliseconds (`corvane-bench monitor` measures it), and nothing is cached that could
// go stale. Safe to call from any thread.

#include <memory>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Monitoring/SystemMonitor.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"

namespace corvane::app {

class SystemMonitorService final : public SystemMonitoring {
public:
    explicit SystemMonitorService(const CorvanePaths& paths, SystemMonitorSources sources = {});

    SystemSnapshot snapshot(const CorvaneSettings& settings, const std::optional<ScanReport>& lastReport) const override;

private:
    SystemMonitor monitor_;
    ProtectionStateStore protectionState_;
};

} // namespace corvane::app
