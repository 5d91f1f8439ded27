/*
 * Turns view events into changes of one state object, mostly through StorageMapViewRules, and
 * republishes what the screen reads. A folder tree is read on a one-thread pool and comes back
 * through a queued call, so the state is touched only on this object's thread. A generation number
 * ties each result to the build that started it; cancelWalk() raises it, which makes older results
 * worthless. publish() refreshes the folder's graphic first, guarded by a key, and then the
 * presentation made from it. A finished removal starts a forced build, with the folder shown and
 * the outcome text carried across it.
 */
#include "CorvaneApp/StorageMap/StorageMapViewController.hpp"

#include <QtCore/QMetaObject>

#include <algorithm>
#include <cmath>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/StorageMap/StorageMapPresentationVariant.hpp"
#include "CorvaneApp/StorageMap/StorageMapScene.hpp"
#include "CorvaneCore/StorageMap/StorageMapScanner.hpp"

namespace corvane::app {

namespace {

std::optional<StorageNode> storageMapScannerTree(const std::filesystem::path& root, const ScanContext& context) {
    return StorageMapScanner().buildTree(root, context, StorageMapScanner::mapDepth);
}

} // namespace

StorageMapViewController::StorageMapViewController(QObject* parent)
    : QObject(parent), builder_(storageMapScannerTree) {
    // One thread means a newer walk waits for a cancelled one to end instead of reading the disk
    // beside it.
    walker_.setMaxThreadCount(1);
    // Fills the presentation and footer before a binding can read them.
    publish();
}

StorageMapViewController::~StorageMapViewController() {
    cancelWalk();
    // The walk's lambda holds a plain pointer to this object, so the pool has to be empty before
    // members are destroyed. Cancelling first keeps the wait short when the builder heeds the
    // token.
    walker_.waitForDone();
}

QObject* StorageMapViewController::viewModelObject() const { return viewModel_.data(); }

// An object of another type casts to null and so detaches the current view model, just as passing
// null does.
void StorageMapViewController::setViewModelObject(QObject* object) { setViewModel(qobject_cast<CorvaneViewModel*>(object)); }

void StorageMapViewController::setViewModel(CorvaneViewModel* viewModel) {
    if (viewModel_ == viewModel) return;
    // Without this the former view model would go on republishing this map and reporting its
    // actions to it.
    if (viewModel_) disconnect(viewModel_, nullptr, this, nullptr);
    viewModel_ = viewModel;
    // A new locale gives new size texts; the folder's graphic follows through its key.
    if (viewModel_) {
        connect(viewModel_, &CorvaneViewModel::settingsChanged, this, [this] { publish(); });
        connect(viewModel_, &CorvaneViewModel::actionsFinished, this, [this] { actionFinished(); });
    }
    emit viewModelChanged();
    publish();
}

void StorageMapViewController::setModule(const QString& rawValue) {
    if (module_ == rawValue) return;
    module_ = rawValue;
    publish();
}

void StorageMapViewController::setScanRoot(const QString& path) {
    if (scanRoot_ == path) return;
    scanRoot_ = path;
    publish();
}

void StorageMapViewController::setDark(bool dark) {
    if (dark_ == dark) return;
    dark_ = dark;
    publish();
}

QString StorageMapViewController::graphicStyle() const { return QString::fromLatin1(toString(state_.graphicStyle)); }

void StorageMapViewController::setGraphicStyle(const QString& rawValue) {
    const auto style = parseStorageMapGraphicStyle(rawValue.toStdString());
    if (!style || *style == state_.graphicStyle) return;
    state_.graphicStyle = *style;
    publish();
}

// No selection reads as an empty string, since the property has no null.
QString StorageMapViewController::selectedPath() const {
    return QString::fromStdString(state_.selectionState.selectedPath.value_or(std::string()));
}

QString StorageMapViewController::hoveredPath() const {
    return QString::fromStdString(state_.selectionState.hoveredPath.value_or(std::string()));
}

// Empty when neither a scan root nor a view model is set.
std::filesystem::path StorageMapViewController::rootPath() const {
    if (!scanRoot_.isEmpty()) return scanRoot_.toStdString();
    return viewModel_ ? viewModel_->scanHomeDirectory() : std::filesystem::path();
}

// The scan root stands in only when there is no view model; with one, mapping another folder
// leaves the home as it is.
std::filesystem::path StorageMapViewController::homeDirectory() const {
    return viewModel_ ? viewModel_->scanHomeDirectory() : rootPath();
}

// Can turn true before the queued applyBuild() has run, so the state may still say that a tree is
// being built.
bool StorageMapViewController::isIdle() const { return walker_.activeThreadCount() == 0; }

void StorageMapViewController::appear() {
    if (!state_.tree && !state_.isBuildingTree) buildTree(false);
}

// Cancelling the token only asks the walk to stop. Raising the generation is what drops a result
// that is already queued or that the walk still delivers.
void StorageMapViewController::cancelWalk() {
    if (walkToken_) walkToken_->cancel();
    walkToken_.reset();
    ++generation_;
}

void StorageMapViewController::buildTree(bool force) {
    // Refused while a build runs, even with force, and when a tree exists without force. The state
    // is then as it was, apart from what the caller changed before.
    if (!StorageMapViewRules::beginBuild(state_, force)) {
        publish();
        return;
    }
    // Has to come before generation_ is copied below, because the new walk must carry the raised
    // number or applyBuild() would drop its result.
    cancelWalk();
    walkToken_ = std::make_shared<ScanCancellationToken>();
    const auto root = rootPath();
    ScanContext context;
    if (viewModel_) {
        context = viewModel_->storageMapTreeContext(root, walkToken_);
    } else {
        // Without a view model the mapped root doubles as the home and the limits are fixed here;
        // 52'428'800 bytes is 50 MiB. The default builder passes its map depth to the scanner
        // separately.
        context.homeDirectory = root;
        context.maximumTraversalDepth = 12;
        context.largeFileThresholdBytes = 52'428'800;
        context.cancellationToken = walkToken_;
    }
    const auto generation = generation_;
    const auto token = walkToken_;
    // The lambda works on its own copies, the builder included, so setTreeBuilder() or a later
    // build cannot change a walk under way. It uses this object only to post the result back.
    walker_.start([this, builder = builder_, root, context, generation, token] {
        std::shared_ptr<const StorageMapTree> tree;
        // A tree completed after cancellation is discarded and posted as null. The path index is
        // made here too, on the worker, as part of constructing the tree.
        if (auto built = builder(root, context); built && !token->isCancelled()) {
            tree = std::make_shared<const StorageMapTree>(std::move(*built));
        }
        // Queued to this object: dropped with it when the view went away meanwhile.
        QMetaObject::invokeMethod(
            this, [this, generation, tree, path = root.string()] { applyBuild(generation, tree, path); },
            Qt::QueuedConnection);
    });
    // Shows the state with isBuildingTree set. The result cannot overtake it, because the queued
    // call waits for control to return to the event loop.
    publish();
}

void StorageMapViewController::applyBuild(std::uint64_t generation, std::shared_ptr<const StorageMapTree> tree,
                                          std::string rootPath) {
    // If setState() ran during the walk and raised the generation from 4 to 5, the result carrying
    // 4 ends here and leaves the new state alone.
    if (generation != generation_) return;
    walkToken_.reset();
    sizes_.reset(); // texts are made once per tree
    // The key compares raw tree and node pointers, and a new tree may be allocated where the old
    // one lay. Clearing it forces a rebuild even if the addresses happen to match.
    folderKey_.reset();
    // Puts the navigation at the root of the new tree, which returnTo() below needs as its
    // starting point.
    StorageMapViewRules::finishBuild(state_, std::move(tree), rootPath, HomeLayout::processKind());
    if (state_.tree) {
        if (returnPath_) StorageMapViewRules::returnTo(state_, *returnPath_);
        // Only after a success: when the root could not be read, the message set by finishBuild()
        // stays.
        if (keptStatus_) state_.statusMessage = keptStatus_;
    }
    // Both are cleared even after a failure, so they cannot leak into a later, unrelated build.
    returnPath_.reset();
    keptStatus_.reset();
    publish();
}

void StorageMapViewController::goBack() {
    StorageMapViewRules::goBack(state_);
    publish();
}

void StorageMapViewController::navigateTo(const QString& path) {
    if (!state_.tree) return;
    if (const auto* node = state_.tree->node(path.toStdString())) StorageMapViewRules::navigate(state_, *node);
    publish();
}

void StorageMapViewController::selectRow(const QString& path) {
    StorageMapViewRules::selectRow(state_, path.toStdString());
    publish();
}

void StorageMapViewController::drillRow(const QString& path, bool isDirectory, bool isAggregate) {
    StorageMapViewRules::drillRow(state_, path.toStdString(), isDirectory, isAggregate);
    publish();
}

void StorageMapViewController::hover(const QString& path) {
    std::optional<std::string> hovered;
    if (!path.isEmpty()) hovered = path.toStdString();
    // Pointer moves within one tile end here, without a signal for each.
    if (hovered == state_.selectionState.hoveredPath) return;
    StorageMapViewRules::hover(state_, std::move(hovered));
    emit hoverChanged();
}

void StorageMapViewController::tapGraphic(double x, double y) {
    if (!folder_) return;
    const auto hit = StorageMapScene::hitTest(folder_->graphic, x, y);
    // The centre is left to goBack(), which publishes by itself; a miss changes nothing and
    // publishes nothing.
    if (hit.kind == StorageMapHit::Kind::centre) {
        goBack();
    } else if (hit.kind == StorageMapHit::Kind::item) {
        const auto item = folder_->graphic.items[hit.index];
        StorageMapViewRules::handleTap(state_, item.path, item.isDirectory);
        publish();
    }
}

void StorageMapViewController::activateItem(const QString& path) {
    if (!folder_) return;
    const auto& items = folder_->graphic.items;
    // Only items drawn in the current graphic count, so a path that is no longer shown is ignored.
    // The directory flag comes from the item, not from the caller.
    const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.path == path.toStdString(); });
    if (item == items.end()) return;
    // The iterator points into folder_, which publish() may replace, so the item must not be read
    // after that call.
    StorageMapViewRules::handleTap(state_, item->path, item->isDirectory);
    publish();
}

void StorageMapViewController::activateCentre() {
    if (folder_ && folder_->graphic.centre) goBack();
}

void StorageMapViewController::hoverGraphic(std::optional<std::pair<double, double>> point) {
    if (!point || !folder_) {
        hover({});
        return;
    }
    const auto hit = StorageMapScene::hitTest(folder_->graphic, point->first, point->second);
    if (hit.kind == StorageMapHit::Kind::item) {
        hover(QString::fromStdString(folder_->graphic.items[hit.index].path));
    } else if (hit.kind == StorageMapHit::Kind::centre) {
        hover(QString::fromStdString(folder_->graphic.centre->path));
    } else {
        // A gap between items clears the hover just as leaving the graphic does.
        hover({});
    }
}

void StorageMapViewController::revealSelection() {
    // A node that matches a finding is revealed through that finding, any other by its own path.
    // Either way a success clears the status line, so an earlier refusal does not linger.
    const auto* node = StorageMapViewRules::selectedNode(state_);
    if (!node || !viewModel_) return;
    // A refusal is said on the map's own status line, beside the button that asked.
    if (const auto match = StorageMapViewRules::matchingCandidate(*node, moduleCandidates(), homeDirectory())) {
        if (!viewModel_->revealCandidateInFinder(*match)) state_.statusMessage = viewModel_->actionExecutionMessage();
        else state_.statusMessage.reset();
    } else if (!viewModel_->revealPathInFileManager(node->path)) {
        state_.statusMessage = CorvaneViewModel::revealFailedMessage(node->name);
    } else {
        state_.statusMessage.reset();
    }
    publish();
}

void StorageMapViewController::requestReviewOfSelection() {
    const auto* node = StorageMapViewRules::selectedNode(state_);
    if (!node) return;
    const auto input = screenInput();
    auto outcome = StorageMapViewRules::requestReview(*node, moduleCandidates(), homeDirectory(), input.moduleTitle,
                                                      input.layout, input.keptFolders);
    // Assigned even when the outcome has no message, which wipes the sentence of an earlier
    // request.
    state_.statusMessage = outcome.statusMessage;
    publish();
    if (outcome.candidate && viewModel_) {
        // Recorded before the hand-off, so that an actionsFinished emitted during the call is
        // already recognised as this map's.
        actedCandidateID_ = outcome.candidate->id;
        viewModel_->requestManualTrash(*outcome.candidate);
    }
}

void StorageMapViewController::actionFinished() {
    if (!actedCandidateID_ || !viewModel_) return;
    const auto& results = viewModel_->actionExecutionResults();
    // The view model also finishes actions that were asked for elsewhere. Only the first result is
    // compared, and a mismatch leaves the ID pending for a later signal.
    if (results.empty() || results.front().candidateID != *actedCandidateID_) return;
    actedCandidateID_.reset();
    // What the action did is said here, and the map measures the folder again, so a moved item's
    // size leaves it.
    keptStatus_ = results.front().message;
    // Taken before buildTree(true), which clears the tree and the navigation that currentNode()
    // reads.
    if (const auto* shown = StorageMapViewRules::currentNode(state_)) returnPath_ = shown->path;
    buildTree(true);
    // beginBuild() clears the status line, so the sentence is put back for the duration of the
    // walk; applyBuild() sets it once more when the tree arrives.
    state_.statusMessage = keptStatus_;
    publish();
}

void StorageMapViewController::setGraphicSize(double width, double height) {
    // Zero, negative and non-finite sizes become 1, while 640 stays 640. NaN must not get through:
    // it never equals itself, so the folder key would never match and every publish would rebuild
    // the graphic.
    const double w = std::isfinite(width) ? std::max(width, 1.0) : 1.0;
    const double h = std::isfinite(height) ? std::max(height, 1.0) : 1.0;
    if (w == graphicWidth_ && h == graphicHeight_) return;
    graphicWidth_ = w;
    graphicHeight_ = h;
    publish();
}

// The pointer leads into folder_ and holds only until a publish() rebuilds or drops the folder,
// which graphicRevision_ makes visible.
const StorageMapFolderPresentation* StorageMapViewController::folderPresentation() const {
    return folder_ ? &*folder_ : nullptr;
}

void StorageMapViewController::setState(StorageMapViewState state) {
    // Comes first so that a walk under way cannot replace the state set here.
    cancelWalk();
    state_ = std::move(state);
    sizes_.reset();
    folderKey_.reset();
    publish();
}

// An empty list counts as handed over too: moduleCandidates() then returns nothing instead of
// asking the view model. Nothing is published, since the findings are read when a reveal or review
// asks for them.
void StorageMapViewController::setCandidates(std::vector<ScanCandidate> candidates) {
    candidates_ = std::move(candidates);
}

// Takes effect with the next build.
void StorageMapViewController::setTreeBuilder(TreeBuilder builder) { builder_ = std::move(builder); }

StorageMapScreenInput StorageMapViewController::screenInput() const {
    StorageMapScreenInput input;
    input.moduleRawValue = module_.toStdString();
    const auto module = parseCorvaneModule(input.moduleRawValue);
    // An unknown raw value borrows the storage map's title, though moduleRawValue is passed on
    // unchanged.
    input.moduleTitle = std::string(title(module.value_or(CorvaneModule::storageMap)));
    input.dark = dark_;
    input.layout = HomeLayout::processKind();
    input.keptFolders = keptFolders_;
    return input;
}

std::vector<ScanCandidate> StorageMapViewController::moduleCandidates() const {
    if (candidates_) return *candidates_;
    if (!viewModel_) return {};
    return viewModel_->moduleScreenCandidates(
        parseCorvaneModule(module_.toStdString()).value_or(CorvaneModule::storageMap));
}

StorageMapSizeTexts& StorageMapViewController::sizes() {
    const std::string locale = viewModel_ ? viewModel_->settings().preferredLocaleIdentifier : std::string();
    // Remade when the locale differs from the one the texts were made for. The returned reference
    // leads into sizes_ and is good until the next replacement or reset.
    if (!sizes_ || sizes_->localeIdentifier() != locale) sizes_.emplace(locale);
    return *sizes_;
}

void StorageMapViewController::refreshFolder() {
    const auto* node = StorageMapViewRules::currentNode(state_);
    if (!node) {
        // Losing the folder is announced once; later publishes without a tree find folder_ empty
        // and stay silent.
        if (folder_) {
            folder_.reset();
            folderKey_.reset();
            rows_.clear();
            graphicLabels_.clear();
            graphicCentre_.clear();
            graphicItems_.clear();
            ++graphicRevision_;
            emit graphicChanged();
        }
        return;
    }
    // Fetched before the key is formed, because this call may replace the texts whose locale the
    // key records.
    auto& texts = sizes();
    const FolderKey key{state_.tree.get(), node, state_.graphicStyle, graphicWidth_, graphicHeight_, dark_,
                        module_.toStdString(), texts.localeIdentifier()};
    // Selection, hover and status are not part of the key, so a click that does not change folder
    // stops here.
    if (folderKey_ == key) return;
    folderKey_ = key;
    folder_ = StorageMapPresenter::folder(*node, state_.graphicStyle, graphicWidth_, graphicHeight_,
                                          StorageMapPresenter::palette(key.module, dark_), dark_, texts);
    rows_ = storageMapRowsVariant(folder_->rows);
    graphicLabels_ = storageMapLabelsVariant(folder_->graphic);
    graphicCentre_ = storageMapCentreVariant(folder_->graphic);
    graphicItems_ = storageMapAccessibleItemsVariant(folder_->graphic);
    // Raised before the signal, so a listener comparing revisions already sees the new one.
    ++graphicRevision_;
    emit graphicChanged();
}

void StorageMapViewController::publish() {
    // The kept folders of the home mapped, worked out once per home rather than per redraw.
    if (const auto home = homeDirectory(); home != keptFoldersHome_) {
        keptFoldersHome_ = home;
        // An empty home gets an empty list rather than entries worked out from no folder.
        keptFolders_ = home.empty() ? std::vector<std::string>{} : StorageMapViewRules::keptFolders(home);
    }
    // Must run before present(), which would otherwise be given the previous folder's
    // presentation.
    refreshFolder();
    const auto input = screenInput();
    const auto presentation = StorageMapPresenter::present(state_, folder_ ? &*folder_ : nullptr, input, sizes());
    presentation_ = storageMapPresentationVariant(presentation);
    footer_ = storageMapFooterVariant(presentation.footer);
    emit presentationChanged();
    // A forced build or setState() can change the hovered path without passing through hover(), so
    // it is announced here as well.
    emit hoverChanged();
}

} // namespace corvane::app
