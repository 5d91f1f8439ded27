#include "CorvaneApp/ModuleScreen/ModuleScreenPublisher.hpp"

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/ModuleScreen/ModuleScreenPresentationVariant.hpp"
#include "CorvaneApp/ReviewViews/ResultsIndexSource.hpp"
#include "CorvaneApp/ReviewViews/ReviewPresentationVariant.hpp"
#include "CorvaneApp/ReviewViews/ScanWidgetsPresenter.hpp"

namespace corvane::app {

ModuleScreenPublisher::ModuleScreenPublisher(CorvaneViewModel& viewModel, const ResultsIndexSource& reviews,
                                             QObject* parent)
    : QObject(parent), viewModel_(viewModel), reviews_(reviews) {
    for (const auto signal :
         {&CorvaneViewModel::selectedModuleChanged, &CorvaneViewModel::reportChanged,
          &CorvaneViewModel::settingsChanged, &CorvaneViewModel::scanStateChanged, &CorvaneViewModel::actionStateChanged,
          &CorvaneViewModel::workflowChanged, &CorvaneViewModel::appsChanged, &CorvaneViewModel::readinessChanged}) {
        connect(&viewModel, signal, this, &ModuleScreenPublisher::markStale);
    }
    connect(&reviews, &ResultsIndexSource::revisionChanged, this, &ModuleScreenPublisher::markStale);
}

ModuleFindingFigures moduleFindingFigures(const ResultsIndex& index) {
    ModuleFindingFigures figures;
    figures.count = static_cast<std::int64_t>(index.size());
    figures.totalBytes = index.totalBytes;
    figures.selectedCount = static_cast<std::int64_t>(index.safe.size());
    figures.selectedBytes = index.safeBytes;
    figures.reviewCount = static_cast<std::int64_t>(index.reviewCount());
    figures.reviewBytes = index.reviewBytes;
    figures.blockedCount = static_cast<std::int64_t>(index.blocked.size());
    figures.workflowCount = static_cast<std::int64_t>(index.workflow.size());
    return figures;
}

void ModuleScreenPublisher::markStale() {
    stale_ = true;
    notifier_.post(this, [this] { emit changed(); });
}

ModuleScreenInput ModuleScreenPublisher::input() const {
    const auto& vm = viewModel_;
    const CorvaneModule module = vm.selectedModule();
    ModuleScreenInput in;
    in.module = module;
    in.policy = CorvaneDistributionPolicy::current();
    in.layout = HomeLayout::processKind();
    in.isScanning = vm.isScanning();
    in.isExecutingActions = vm.isExecutingActions();
    in.scanControlState = vm.scanControlState();

    in.scan = vm.moduleScanFacts(module);
    in.captions = {vm.scanStageText().toStdString(),
                   vm.scanProgressPercentText().toStdString(),
                   vm.scanProgressDetailText().toStdString(),
                   vm.scanWorkDetailText().toStdString(),
                   vm.scanElapsedText().toStdString(),
                   vm.scanCurrentModuleElapsedText().toStdString(),
                   vm.scanRemainingText().toStdString(),
                   vm.scanProgressFraction()};
    if (const auto& progress = vm.scanProgress()) {
        const auto count = [module](const std::map<CorvaneModule, std::int64_t>& counts) {
            const auto found = counts.find(module);
            return found == counts.end() ? std::int64_t{0} : found->second;
        };
        in.progressModuleFindings = count(progress->moduleCandidateCounts);
        in.progressModuleIssues = count(progress->moduleIssueCounts);
        in.scannedItemCount = progress->scannedItemCount;
        in.estimatedItemCount = progress->estimatedItemCount;
        in.currentWorkDescription = progress->currentWorkDescription;
    }
    in.displayCandidateCount = vm.displayCandidateCount(module);
    if (vm.report()) in.reportCompletedAt = vm.report()->completedAt;

    // The list's figures, read once per index: the selection plan's sets are the index's action sets.
    const auto index = reviews_.index(QString::fromStdString(std::string(toString(module))));
    if (index != figuresIndex_) {
        figures_ = moduleFindingFigures(*index);
        figuresIndex_ = index;
    }
    in.findings = figures_;
    in.findings.issueCount = static_cast<std::int64_t>(vm.moduleScreenIssues(module).size());
    in.activeToolLaunch = vm.activeToolLaunch();
    in.tools = ToolCatalog::ofProcess().tools();
    in.databaseStatusCards = vm.databaseStatusCards();
    in.installedAppCount = static_cast<std::int64_t>(vm.installedApps().size());
    in.isScanningAppInventory = vm.isScanningAppInventory();
    in.uninstallPending = vm.pendingAppUninstall().has_value();
    in.updateRequestPending = vm.hasPendingAppUpdateInstall();
    in.hasUpdateInstaller = vm.hasAppUpdateInstaller();
    in.preferredLocaleIdentifier = vm.settings().preferredLocaleIdentifier;
    return in;
}

const ModuleScreenPresentation& ModuleScreenPublisher::presentation() const {
    if (stale_) {
        const auto in = input();
        presentation_ = ModuleScreenPresenter::present(in);
        value_ = moduleScreenVariant(presentation_);
        if (presentation_.results.showsIssues) {
            value_.insert(QStringLiteral("issuesPanel"),
                          scanIssuesPanelVariant(ScanWidgetsPresenter::issuesPanel(
                              viewModel_.moduleScreenIssues(in.module), presentation_.results.issuesTitle, in.policy)));
        }
        stale_ = false;
    }
    return presentation_;
}

const QVariantMap& ModuleScreenPublisher::value() const {
    presentation();
    return value_;
}

} // namespace corvane::app
