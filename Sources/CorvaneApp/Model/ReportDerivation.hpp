#pragma once

// Work a screen does once per finished scan, off the main thread, so that adopting a large report
// never stalls a frame. A derivation runs on the scan's worker with the new report and its
// selection plan, reads only those, and returns the adoption: a closure the view model runs on the
// main thread just before it announces that report (`reportChanged`), so the screen's first
// rebuild after the scan already has what was derived. A derivation of an owner that has gone by
// then is dropped unrun.

#include <QtCore/QPointer>

#include <functional>

namespace corvane {
struct ScanReport;
struct VellScanSelectionPlan;
} // namespace corvane

namespace corvane::app {

using ReportAdoption = std::function<void()>;
using ReportDerivation = std::function<ReportAdoption(const ScanReport&, const VellScanSelectionPlan&)>;

struct RegisteredReportDerivation {
    QPointer<QObject> owner;
    ReportDerivation derive;
};

} // namespace corvane::app
