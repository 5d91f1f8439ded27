#include "CorvaneApp/DashboardScreen/DashboardPublisher.hpp"

#include "CorvaneApp/DashboardScreen/DashboardPresentationVariant.hpp"
#include "CorvaneApp/DashboardScreen/DashboardReportFigures.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"

namespace corvane::app {

DashboardPublisher::DashboardPublisher(CorvaneViewModel& viewModel, QObject* parent)
    : QObject(parent), viewModel_(viewModel) {
    viewModel.addReportDerivation(this, [this](const ScanReport& report, const VellScanSelectionPlan& plan) -> ReportAdoption {
        auto figures = std::make_shared<const DashboardReportFigures>(DashboardReportFigures::build(report, plan));
        return [this, figures = std::move(figures)]() mutable { adoptReportFigures(std::move(figures)); };
    });
    connect(&viewModel, &CorvaneViewModel::reportChanged, this, [this] { markStale(true); });
    for (const auto signal : {&CorvaneViewModel::healthChanged, &CorvaneViewModel::settingsChanged,
                              &CorvaneViewModel::scanStateChanged, &CorvaneViewModel::actionStateChanged,
                              &CorvaneViewModel::readinessChanged, &CorvaneViewModel::activityChanged}) {
        connect(&viewModel, signal, this, [this] { markStale(false); });
    }
}

void DashboardPublisher::adoptReportFigures(std::shared_ptr<const DashboardReportFigures> figures) {
    adoptedFigures_ = std::move(figures);
}

void DashboardPublisher::markStale(bool reportChanged) {
    if (reportChanged && adoptedFigures_) {
        figures_ = std::move(adoptedFigures_);
        adoptedFigures_.reset();
        figuresStale_ = false;
    } else if (reportChanged) {
        figuresStale_ = true;
    }
    stale_ = true;
    notifier_.post(this, [this] { emit changed(); });
}

DashboardInput DashboardPublisher::input() const {
    const auto& vm = viewModel_;
    if (figuresStale_) {
        figures_ = vm.report() ? std::make_shared<const DashboardReportFigures>(
                                     DashboardReportFigures::build(*vm.report(), vm.selectionPlan()))
                               : nullptr;
        figuresStale_ = false;
    }
    DashboardInput input;
    input.isScanning = vm.isScanning();
    input.scanControlState = vm.scanControlState();
    input.scanWasCancelled = vm.scanWasCancelled();
    input.isExecutingActions = vm.isExecutingActions();
    if (const auto& progress = vm.scanProgress()) input.scanProgress = &*progress;
    input.captions = {vm.scanProgressFraction(),
                      vm.scanProgressPercentText().toStdString(),
                      vm.scanStageText().toStdString(),
                      vm.scanProgressDetailText().toStdString(),
                      vm.scanElapsedText().toStdString(),
                      vm.scanRemainingText().toStdString()};
    const ScanConsoleState console{vm.isScanning(), vm.scanControlState(),    vm.scanProgress(),
                                   vm.scanClockTick(), vm.report(),           vm.activeScanModules(),
                                   vm.settings().enabledModules};
    input.scanDisplayModules = ScanConsoleTexts(console).scanDisplayModules();
    input.report = figures_;
    input.healthScore = vm.health().score;
    input.reportModules = vm.reportModules();
    input.scorePublished = vm.healthScorePublished();
    if (const auto& latest = vm.activitySummary().latestScan) input.loggedScanAt = latest->date;
    input.settings = vm.settings();
    input.permissionReport = vm.permissionReport();
    input.databaseStatusCards = vm.databaseStatusCards();
    input.recommendations = vm.recommendations();
    input.policy = CorvaneDistributionPolicy::current();
    input.layout = HomeLayout::processKind();
    return input;
}

void DashboardPublisher::refresh() const {
    if (!stale_) return;
    presentation_ = DashboardPresenter::present(input());
    value_ = dashboardPresentationVariant(presentation_);
    stale_ = false;
}

const DashboardPresentation& DashboardPublisher::presentation() const {
    refresh();
    return presentation_;
}

const QVariantMap& DashboardPublisher::value() const {
    refresh();
    return value_;
}

} // namespace corvane::app
