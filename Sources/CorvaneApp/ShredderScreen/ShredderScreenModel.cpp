#include "CorvaneApp/ShredderScreen/ShredderScreenModel.hpp"

#include <QtCore/QThreadPool>
#include <QtCore/QUrl>

#include <mutex>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Model/FixedTextsVariant.hpp"
#include "CorvaneApp/ShredderScreen/ShredderPresentationVariant.hpp"
#include "CorvaneCore/Actions/ShredderExecutor.hpp"
#include "CorvaneCore/Actions/UnfinishedShredStore.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"

namespace corvane::app {

// The newest report of the running batch, handed from the worker to the main thread.
struct ShredderScreenModel::ProgressSlot {
    std::mutex lock;
    std::optional<ShredProgress> latest;
    bool posted = false;
};

ShredderScreenModel::Dependencies ShredderScreenModel::systemDependencies() {
    Dependencies dependencies;
    dependencies.directEdition = CorvaneDistributionPolicy::current().channel() == CorvaneDistributionPolicy::directChannel;
    const auto paths = CorvanePaths::currentUser();
    dependencies.homeDirectory = paths.homeDirectory();
    dependencies.activityURL = paths.defaultActivityURL();
    return dependencies;
}

ShredderScreenModel::ShredderScreenModel(QObject* parent) : ShredderScreenModel(systemDependencies(), parent) {}

ShredderScreenModel::ShredderScreenModel(Dependencies dependencies, QObject* parent)
    : QObject(parent),
      dependencies_(std::move(dependencies)),
      relay_(this),
      queue_(dependencies_.clock),
      progress_(std::make_shared<ProgressSlot>()),
      formatters_("en_US", dependencies_.formatting) {
    if (dependencies_.activityURL) {
        for (const auto& shred : UnfinishedShredStore::besideActivityLog(*dependencies_.activityURL)
                                     .leftInPlace(ProcRunningProcesses())) {
            queue_.addFiles({shred.path});
            if (queue_.items().empty() || queue_.items().back().url != shred.path) continue;
            const auto& item = queue_.items().back();
            queue_.note(item.id, UnfinishedShredStore::leftInPlaceMessage(shred));
            cutShortRecords_.emplace(item.id, shred.id);
        }
    }
    publish();
}

void ShredderScreenModel::forgetCutShort(const std::string& itemID) {
    const auto found = cutShortRecords_.find(itemID);
    if (found == cutShortRecords_.end()) return;
    if (dependencies_.activityURL) {
        try {
            UnfinishedShredStore::besideActivityLog(*dependencies_.activityURL).end(found->second);
        } catch (const std::exception&) {
            // The row comes back at the next start; nothing on disk changed.
        }
    }
    cutShortRecords_.erase(found);
}

ShredderScreenModel::~ShredderScreenModel() { relay_.detach(); }

QObject* ShredderScreenModel::viewModelObject() const { return viewModel_.data(); }

void ShredderScreenModel::setViewModel(QObject* viewModel) {
    auto* model = qobject_cast<CorvaneViewModel*>(viewModel);
    if (model == viewModel_) return;
    disconnect(settingsFollowed_);
    viewModel_ = model;
    if (model) settingsFollowed_ = connect(model, &CorvaneViewModel::settingsChanged, this, [this] { followLocale(); });
    followLocale();
    emit viewModelChanged();
}

void ShredderScreenModel::followLocale() {
    const std::string wanted =
        CorvaneLocaleCatalog::resolvedIdentifier(viewModel_ ? viewModel_->settings().preferredLocaleIdentifier : "en_US");
    if (wanted == formatters_.locale.getName()) return;
    formatters_ = LocaleFormatters(wanted, dependencies_.formatting);
    sizeTexts_.clear();
    publish();
}

QVariantMap ShredderScreenModel::texts() {
    return fixedTextsVariant(ShredderPresenter::fixedTexts(HomeLayout::processKind()));
}

void ShredderScreenModel::addUrls(const QVariantList& urls) {
    std::vector<std::filesystem::path> files;
    for (const auto& value : urls) {
        const QUrl url = value.toUrl();
        if (!url.isLocalFile()) continue;
        files.emplace_back(url.toLocalFile().toStdString());
    }
    addFiles(files);
}

void ShredderScreenModel::addFiles(const std::vector<std::filesystem::path>& files) {
    queueMessage_ = queue_.addFiles(files);
    publish();
}

void ShredderScreenModel::confirmItem(const QString& id) {
    if (isRunning_) return;
    if (queue_.confirm(id.toStdString())) publish();
}

void ShredderScreenModel::unconfirmItem(const QString& id) {
    if (isRunning_) return;
    if (queue_.unconfirm(id.toStdString())) publish();
}

void ShredderScreenModel::removeItem(const QString& id) {
    // While a run goes on only finished rows may leave: the run still owns the others.
    const auto* item = queue_.item(id.toStdString());
    if (!item) return;
    if (isRunning_ && (item->status == ShredQueue::ItemStatus::queued || item->status == ShredQueue::ItemStatus::shredding)) {
        return;
    }
    forgetCutShort(id.toStdString());
    queue_.remove(id.toStdString());
    publish();
}

void ShredderScreenModel::clearQueue() {
    if (isRunning_) return;
    for (const auto& item : queue_.items()) forgetCutShort(item.id);
    queue_.clear();
    summaryText_.reset();
    summaryCaveat_.reset();
    queueMessage_.reset();
    overallProgress_.reset();
    publish();
}

void ShredderScreenModel::setPassPlanIndex(int index) {
    if (isRunning_) return;
    passPlan_ = index == 1 ? ShredPassPlan::threePassPattern() : ShredPassPlan::singleRandom();
    publish();
}

void ShredderScreenModel::setDropTargeted(bool targeted) {
    if (isDropTargeted_ == targeted) return;
    isDropTargeted_ = targeted;
    publish();
}

void ShredderScreenModel::requestShred() {
    if (isRunning_ || queue_.confirmedCount() == 0) return;
    pendingShredAlert_ = true;
    publish();
}

void ShredderScreenModel::dismissShredAlert() {
    if (!pendingShredAlert_) return;
    pendingShredAlert_ = false;
    publish();
}

void ShredderScreenModel::startShred() {
    pendingShredAlert_ = false;
    if (isRunning_) return publish();
    auto run = queue_.beginRun();
    if (!run) return publish();
    isRunning_ = true;
    summaryText_.reset();
    summaryCaveat_.reset();
    queueMessage_.reset();
    run_ = run;

    std::optional<ActivityStore> activity;
    if (dependencies_.activityURL) activity.emplace(*dependencies_.activityURL);
    const ShredderExecutor executor(passPlan_, std::move(activity), SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), dependencies_.homeDirectory),
                                    dependencies_.allowedRoots, dependencies_.homeDirectory, {}, dependencies_.chunkBytes);
    QThreadPool* pool = dependencies_.pool ? dependencies_.pool : QThreadPool::globalInstance();
    pool->start([relay = relay_, slot = progress_, executor, requests = run->requests, model = this]() {
        const auto report = [&relay, &slot, model](const ShredProgress& progress) {
            const std::lock_guard guard(slot->lock);
            slot->latest = progress;
            if (slot->posted) return;
            slot->posted = true;
            relay.post([model] { model->applyLatestProgress(); });
        };
        auto batch = std::make_shared<ShredBatchResult>(executor.shred(requests, false, nullptr, report));
        relay.post([model, batch] { model->applyResult(*batch); });
    });
    publish();
}

void ShredderScreenModel::applyLatestProgress() {
    std::optional<ShredProgress> latest;
    {
        const std::lock_guard guard(progress_->lock);
        latest.swap(progress_->latest);
        progress_->posted = false;
    }
    if (!latest || !run_) return;
    overallProgress_ = latest;
    queue_.applyProgress(*run_, *latest);
    publish();
}

void ShredderScreenModel::applyResult(const ShredBatchResult& batch) {
    if (run_) queue_.applyResults(*run_, batch);
    run_.reset();
    overallProgress_.reset();
    isRunning_ = false;
    summaryText_ = batch.summaryMessage();
    // The caveat of this desktop's file systems (the batch carries the one as named).
    summaryCaveat_ = std::string(ShredderExecutor::recoverabilityCaveatFor(HomeLayout::processKind()));
    publish();
    emit runFinished();
}

void ShredderScreenModel::publish() {
    ShredderInput input;
    input.directEdition = dependencies_.directEdition;
    input.items = &queue_.items();
    input.passPlan = passPlan_;
    input.isRunning = isRunning_;
    input.overallProgress = overallProgress_;
    input.summaryText = summaryText_;
    input.summaryCaveat = summaryCaveat_;
    input.isDropTargeted = isDropTargeted_;
    input.queueMessage = queueMessage_;
    input.pendingShredAlert = pendingShredAlert_;
    input.homeDirectory = dependencies_.homeDirectory;
    input.formatters = &formatters_;
    input.sizeTexts = &sizeTexts_;
    presentation_ = ShredderPresenter::present(input);
    presentationValue_ = shredderPresentationVariant(presentation_);
    rows_.setRows(presentation_.rows);
    emit changed();
}

} // namespace corvane::app
