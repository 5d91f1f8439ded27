/*
 * Holds the state of one similar-image comparison: the files shown, the one kept, and the removal
 * that follows from that choice. The constructor sets aside what is not a regular file and turns
 * the rest into items arranged as a ring, of which a window starting at the current index is
 * visible. Each move of the window stops the loads that left it and starts the missing ones.
 * Workers decode and hash without touching the model, then post their results to its thread, where
 * pane states, hashes and task maps change without a lock. The kept path decides the plan, and the
 * plan yields the removal candidates.
 */
#include "CorvaneCore/Review/SimilarImageReviewModel.hpp"

#include <algorithm>
#include <chrono>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/KeptCopyCheck.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Imaging/ImageLibrary.hpp"
#include "CorvaneCore/Imaging/ImageSimilarity.hpp"
#include "CorvaneCore/Imaging/ImageThumbnailDecoding.hpp"
#include "CorvaneCore/Imaging/PictureFile.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// The header's pixel size of an opened picture (opening is lazy: only the header is read).
ImagePixelSize headerPixelSize(const PictureFile& picture) {
    const ImageLibrary* vips = imageLibrary();
    // Without the image library the size is simply unknown, which an empty size stands for.
    if (!vips) return {};
    VipsImage* image = vips->imageNewFromFile(picture.libraryPath().c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (image == nullptr) {
        // The library collects its error text in a shared buffer, so a failed open is cleared here
        // instead of showing up in a later message.
        vips->errorClear();
        return {};
    }
    const std::int64_t width = vips->imageWidth(image);
    const std::int64_t height = vips->imageHeight(image);
    // The opened image is a reference owned here. It is released once both numbers are read and
    // before they are checked, so that no return path leaks it.
    vips->objectUnref(image);
    if (width <= 0 || height <= 0) return {};
    return {width, height};
}

std::string leftOutSentence(const fs::path& file) {
    return file.filename().string() +
           " was left out of the comparison: it is not a regular file (a pipe, a device or a folder), so it was not "
           "opened.";
}

// The files of the group that are regular files, with their header sizes, and a sentence for
// each other one. A file that cannot be opened at all stays: its pane says it could not be read.
struct ComparableFiles {
    // `files` and `sizes` run in parallel: sizes[i] belongs to files[i]. Left-out files appear in
    // neither.
    std::vector<FileMetadata> files;
    std::vector<ImagePixelSize> sizes;
    std::vector<SimilarImageLeftOutFile> leftOut;
};

// With `readSizes` false the headers are not read, but an empty size is still added for each file
// so that the two lists stay paired. The order of the input is kept.
ComparableFiles comparableFiles(const std::vector<FileMetadata>& files, bool readSizes) {
    ComparableFiles comparable;
    for (const auto& file : files) {
        auto opened = openPictureFile(file.url);
        const auto* refusal = std::get_if<PictureFileRefusal>(&opened);
        // Only this refusal removes a file; with any other one the file goes on with an unknown
        // size.
        if (refusal != nullptr && refusal->reason == PictureFileRefusal::Reason::notRegularFile) {
            comparable.leftOut.push_back({FileSystemUtilities::standardizedPath(file.url).string(), leftOutSentence(file.url)});
            continue;
        }
        const auto* picture = std::get_if<PictureFile>(&opened);
        comparable.files.push_back(file);
        comparable.sizes.push_back(readSizes && picture != nullptr ? headerPixelSize(*picture) : ImagePixelSize{});
    }
    return comparable;
}

} // namespace

// Any refusal to open the file gives an empty size, the same answer as for an unreadable header.
ImagePixelSize imageHeaderPixelSize(const fs::path& file) {
    auto opened = openPictureFile(file);
    const auto* picture = std::get_if<PictureFile>(&opened);
    return picture != nullptr ? headerPixelSize(*picture) : ImagePixelSize{};
}

SimilarImageCompareItem::SimilarImageCompareItem(FileMetadata file, std::optional<std::string> displayName,
                                                 std::int64_t pixelWidth, std::int64_t pixelHeight,
                                                 std::optional<bool> isPhotosLibraryAsset)
    : file(std::move(file)) {
    // The parameter `file` has been moved from by now, so everything here must read the member
    // through this->file.
    this->displayName = displayName ? *displayName : this->file.url.filename().string();
    path = FileSystemUtilities::standardizedPath(this->file.url).string();
    sizeBytes = this->file.allocatedSize;
    creationDate = this->file.contentCreationDate;
    modifiedDate = this->file.contentModificationDate;
    // A size counts only when both sides are known: 4000 by 0 is stored as 0 by 0, so a reader
    // need not handle half a size.
    const bool bothSizes = pixelWidth > 0 && pixelHeight > 0;
    this->pixelWidth = bothSizes ? pixelWidth : 0;
    this->pixelHeight = bothSizes ? pixelHeight : 0;
    // An explicit flag wins over the path; the path is examined only when the caller passed
    // nothing.
    this->isPhotosLibraryAsset =
        isPhotosLibraryAsset ? *isPhotosLibraryAsset : SimilarImageAnalyzer::isPhotosLibraryAsset(this->file.url);
}

void to_json(nlohmann::json& json, const SimilarImageRemovalPlan& plan) {
    json = nlohmann::json{{"groupKey", plan.groupKey},
                          {"perceptualHashHex", plan.perceptualHashHex},
                          {"keptPath", plan.keptPath},
                          {"removalPaths", plan.removalPaths},
                          {"photosWorkflowOnlyPaths", plan.photosWorkflowOnlyPaths},
                          {"action", plan.action},
                          {"reclaimableBytes", plan.reclaimableBytes}};
}

// Each member is required, and the byte total is taken as stored rather than recomputed from the
// paths. A key added here must be added to to_json as well.
void from_json(const nlohmann::json& json, SimilarImageRemovalPlan& plan) {
    plan.groupKey = requireMember<std::string>(json, "groupKey");
    plan.perceptualHashHex = requireMember<std::string>(json, "perceptualHashHex");
    plan.keptPath = requireMember<std::string>(json, "keptPath");
    plan.removalPaths = requireMember<std::vector<std::string>>(json, "removalPaths");
    plan.photosWorkflowOnlyPaths = requireMember<std::vector<std::string>>(json, "photosWorkflowOnlyPaths");
    plan.action = requireMember<FileRemovalAction>(json, "action");
    plan.reclaimableBytes = requireMember<std::int64_t>(json, "reclaimableBytes");
}

SimilarImageReviewModel::SimilarImageReviewModel(SimilarImageGroup group,
                                                 std::optional<SimilarImageKeepRecommendation> recommendation,
                                                 Configuration configuration,
                                                 std::shared_ptr<SimilarImageCompareScheduling> scheduler)
    : group_(std::move(group)), configuration_(std::move(configuration)), scheduler_(std::move(scheduler)) {
    // Both limits are raised to a usable minimum once, here, so the window and the loads need not
    // check them again; a pane count of 0 or less becomes 1.
    configuration_.thumbnailMaxPixelSize =
        std::max(configuration_.thumbnailMaxPixelSize, SimilarImageThumbnailLoading::minimumPixelSize);
    configuration_.maximumComparisonPanes = std::max<std::int64_t>(configuration_.maximumComparisonPanes, 1);
    if (!configuration_.thumbnailLoader) configuration_.thumbnailLoader = std::make_shared<ImageIOThumbnailLoader>();
    auto comparable = comparableFiles(group_.files, true);
    for (std::size_t i = 0; i < comparable.files.size(); ++i) {
        items_.emplace_back(comparable.files[i], std::nullopt, comparable.sizes[i].width, comparable.sizes[i].height);
    }
    // The group is narrowed to the comparable files before a recommendation is computed from it,
    // so a left-out file cannot be chosen. The move has to follow the loop above, which still
    // reads comparable.files.
    group_.files = std::move(comparable.files);
    leftOut_ = std::move(comparable.leftOut);
    // This analyses every file on the calling thread. make() does that work on a worker beforehand
    // and passes the result in.
    if (!recommendation) recommendation = SimilarImageKeepRecommender().recommendation(group_);
    if (recommendation) {
        recommendedKeepPath_ = recommendation->keepPath;
        keepRecommendationReasons_ = recommendation->reasons;
    }
    // A recommendation handed in may name a path that is not among the items, for example a file
    // that was left out. The first item is kept then, and with no items nothing is kept.
    if (recommendedKeepPath_ && item(*recommendedKeepPath_) != nullptr) {
        keepPath_ = recommendedKeepPath_;
    } else if (!items_.empty()) {
        keepPath_ = items_.front().path;
    }
}

SimilarImageReviewModel::~SimilarImageReviewModel() = default;

// The first loads start here and not in the constructor, because they call weak_from_this(), which
// gives an empty pointer until a shared_ptr owns the model. A load started earlier could never
// deliver its result.
std::shared_ptr<SimilarImageReviewModel> SimilarImageReviewModel::create(
    SimilarImageGroup group, std::optional<SimilarImageKeepRecommendation> recommendation, Configuration configuration,
    std::shared_ptr<SimilarImageCompareScheduling> scheduler) {
    std::shared_ptr<SimilarImageReviewModel> model(new SimilarImageReviewModel(
        std::move(group), std::move(recommendation), std::move(configuration), std::move(scheduler)));
    if (!model->items_.empty()) model->refreshLoads();
    return model;
}

// Builds a model in two stages: the recommendation is worked out on a worker, then the model is
// created on its own thread and handed to `completion`. If the scheduler is gone before either
// stage, the work is dropped and `completion` is not called.
void SimilarImageReviewModel::make(SimilarImageGroup group, Configuration configuration,
                                   std::shared_ptr<SimilarImageCompareScheduling> scheduler,
                                   std::function<void(std::shared_ptr<SimilarImageReviewModel>)> completion,
                                   std::optional<SimilarImageKeepRecommendation> given) {
    // Both stages share one group, so copying the closures does not copy the file list. The worker
    // stage only reads it; the posted stage runs last and may move it out.
    auto shared = std::make_shared<SimilarImageGroup>(std::move(group));
    std::weak_ptr<SimilarImageCompareScheduling> weakScheduler = scheduler;
    scheduler->runInBackground([shared, configuration = std::move(configuration), weakScheduler,
                                completion = std::move(completion), given = std::move(given)]() mutable {
        auto recommendation = std::move(given);
        if (!recommendation) {
            // Recommended among the files that will be compared, so a pipe is never the keeper.
            SimilarImageGroup compared = *shared;
            // The header sizes are skipped because only the list of files matters here.
            compared.files = comparableFiles(shared->files, false).files;
            recommendation = SimilarImageKeepRecommender().recommendation(compared);
        }
        const auto scheduler = weakScheduler.lock();
        if (!scheduler) return;
        scheduler->post([shared, recommendation = std::move(recommendation), configuration = std::move(configuration),
                         weakScheduler, completion = std::move(completion)]() mutable {
            const auto scheduler = weakScheduler.lock();
            if (!scheduler) return;
            completion(create(std::move(*shared), std::move(recommendation), std::move(configuration), scheduler));
        });
    });
}

// The setters announce before they assign, so an observer that reads the model during the call
// still sees the old value.
void SimilarImageReviewModel::announce(SimilarImageReviewChange change) const {
    if (configuration_.observer) configuration_.observer(change);
}

void SimilarImageReviewModel::setCurrentIndex(std::int64_t index) {
    announce(SimilarImageReviewChange::currentIndex);
    currentIndex_ = index;
}

void SimilarImageReviewModel::setKeepPath(std::optional<std::string> path) {
    announce(SimilarImageReviewChange::keepPath);
    keepPath_ = std::move(path);
}

void SimilarImageReviewModel::setPaneState(const std::string& path, SimilarImagePaneState state) {
    announce(SimilarImageReviewChange::paneStates);
    paneStates_[path] = std::move(state);
}

// A path without an entry reads as the default state, so panes need no entry before their first
// load.
SimilarImagePaneState SimilarImageReviewModel::paneState(const std::string& path) const {
    const auto found = paneStates_.find(path);
    return found == paneStates_.end() ? SimilarImagePaneState{} : found->second;
}

// Looks up by the standardized path and returns a pointer into items_, which is valid only as long
// as the model lives. Null means the path is not part of this comparison.
const SimilarImageCompareItem* SimilarImageReviewModel::item(const std::string& path) const {
    for (const auto& candidate : items_) {
        if (candidate.path == path) return &candidate;
    }
    return nullptr;
}

// Never more than the number of items, so a window that wraps round does not show the same picture
// twice.
std::int64_t SimilarImageReviewModel::comparisonWindowCount() const {
    return std::min<std::int64_t>(configuration_.maximumComparisonPanes, static_cast<std::int64_t>(items_.size()));
}

// The window wraps round the end of the list: with 5 items, 3 panes and current index 4 it holds
// items 4, 0 and 1. With no items the loop does not run, so there is no division by zero.
std::vector<SimilarImageCompareItem> SimilarImageReviewModel::comparisonItems() const {
    std::vector<SimilarImageCompareItem> window;
    const auto n = static_cast<std::int64_t>(items_.size());
    for (std::int64_t j = 0; j < comparisonWindowCount(); ++j) {
        window.push_back(items_[static_cast<std::size_t>((currentIndex_ + j) % n)]);
    }
    return window;
}

std::optional<SimilarImageCompareItem> SimilarImageReviewModel::currentItem() const {
    if (items_.empty()) return std::nullopt;
    return items_[static_cast<std::size_t>(currentIndex_ % static_cast<std::int64_t>(items_.size()))];
}

std::int64_t SimilarImageReviewModel::similarityPercentage(std::uint64_t a, std::uint64_t b) {
    return SimilarImageSimilarityMath::similarityPercentage(a, b);
}

// Compares the first two visible pictures whose hashes have arrived, in window order. With three
// panes and the second hash still missing, it is the first and the third that are compared. Until
// two hashes are known there is no label.
std::optional<std::string> SimilarImageReviewModel::comparisonSimilarityLabel() const {
    std::vector<std::uint64_t> hashes;
    for (const auto& shown : comparisonItems()) {
        const auto found = hashesByPath_.find(shown.path);
        if (found != hashesByPath_.end()) hashes.push_back(found->second);
        if (hashes.size() == 2) return std::to_string(similarityPercentage(hashes[0], hashes[1])) + "% similar";
    }
    return std::nullopt;
}

void SimilarImageReviewModel::selectNext() {
    if (items_.empty()) return;
    setCurrentIndex((currentIndex_ + 1) % static_cast<std::int64_t>(items_.size()));
    refreshLoads();
}

void SimilarImageReviewModel::selectPrevious() {
    if (items_.empty()) return;
    const auto n = static_cast<std::int64_t>(items_.size());
    // Adding n keeps the left side from going negative: from index 0 with 5 items, (0 - 1 + 5) % 5
    // gives 4.
    setCurrentIndex((currentIndex_ - 1 + n) % n);
    refreshLoads();
}

void SimilarImageReviewModel::selectItem(std::int64_t index) {
    if (items_.empty()) return;
    const auto n = static_cast<std::int64_t>(items_.size());
    // Accepts any index, including negative ones, whose remainder is negative in C++. With 5
    // items, -7 gives -2, then 3, and finally index 3.
    setCurrentIndex(((index % n) + n) % n);
    refreshLoads();
}

// A path outside the comparison is ignored, so the kept path cannot be set to a file that has no
// item.
void SimilarImageReviewModel::keep(const std::string& path) {
    if (item(path) == nullptr) return;
    setKeepPath(path);
}

// Every item except the kept one already counts as discarded, so this has an effect only on the
// kept path, where it must find a successor. The first other item outside a Photos library is
// preferred: with A kept, B a library asset and C a plain file, discarding A keeps C.
void SimilarImageReviewModel::discard(const std::string& path) {
    if (item(path) == nullptr || !keepPath_ || *keepPath_ != path) return;
    std::optional<std::string> next;
    for (const auto& other : items_) {
        if (other.path != path && !other.isPhotosLibraryAsset) {
            next = other.path;
            break;
        }
    }
    // Only library assets are left, so the first of them is taken.
    if (!next) {
        for (const auto& other : items_) {
            if (other.path != path) {
                next = other.path;
                break;
            }
        }
    }
    // With a single item there is no successor; the kept path becomes empty and confirmDeletion
    // then returns no plan.
    setKeepPath(std::move(next));
}

std::int64_t SimilarImageReviewModel::reclaimableBytes() const {
    std::int64_t total = 0;
    for (const auto& candidate : items_) {
        // Library assets are skipped because a plan does not list them for removal either, so
        // their bytes would not be freed.
        if (isKept(candidate) || candidate.isPhotosLibraryAsset) continue;
        total += candidate.sizeBytes;
    }
    return total;
}

// Builds the plan from the current choice and removes nothing itself. There is no plan without
// items, without a kept path or when nothing is discarded.
std::optional<SimilarImageRemovalPlan> SimilarImageReviewModel::confirmDeletion(FileRemovalAction action) const {
    if (items_.empty() || !keepPath_) return std::nullopt;
    SimilarImageRemovalPlan plan;
    // A permanent removal that the configuration does not allow becomes a move to the trash, so
    // the plan shows the action that will really be asked for.
    plan.action = action == FileRemovalAction::removePermanently && !configuration_.allowsPermanentDelete
                      ? FileRemovalAction::moveToTrash
                      : action;
    bool anyDiscarded = false;
    for (const auto& candidate : items_) {
        if (candidate.path == *keepPath_) continue;
        anyDiscarded = true;
        // Library assets are listed apart and add no bytes. A plan can therefore have an empty
        // removal list and still name files for the Photos workflow.
        if (candidate.isPhotosLibraryAsset) {
            plan.photosWorkflowOnlyPaths.push_back(candidate.path);
        } else {
            plan.removalPaths.push_back(candidate.path);
            plan.reclaimableBytes += candidate.sizeBytes;
        }
    }
    if (!anyDiscarded) return std::nullopt;
    plan.keptPath = *keepPath_;
    plan.perceptualHashHex = perceptualHashText(group_.perceptualHash);
    plan.groupKey = similarImageGroupKey(group_.perceptualHash);
    return plan;
}

// The model does not delete files: the configured executor gets the plan, and without one the
// request does nothing.
void SimilarImageReviewModel::requestRemovalExecution(const SimilarImageRemovalPlan& plan) const {
    if (configuration_.removalExecutor) configuration_.removalExecutor(plan);
}

// Turns the plan's removal paths into candidates, using the model's items for names and sizes. A
// path that matches no item is skipped, so the result may be shorter than the plan's list.
std::vector<ScanCandidate> SimilarImageReviewModel::removalCandidates(const SimilarImageRemovalPlan& plan) const {
    const bool permanently = plan.action == FileRemovalAction::removePermanently;
    const FileRemovalPolicy policy;
    // The kept image as the compare saw it: the executor removes nothing once it is gone or changed.
    Metadata keptIdentity;
    // An inode of 0 is taken as no recorded identity; the candidates then carry only the kept
    // path.
    if (const SimilarImageCompareItem* kept = item(plan.keptPath); kept != nullptr && kept->file.inode != 0) {
        keptIdentity = {{std::string(KeptCopyCheck::compareKeptDeviceKey), std::to_string(kept->file.deviceID)},
                        {std::string(KeptCopyCheck::compareKeptInodeKey), std::to_string(kept->file.inode)},
                        {std::string(KeptCopyCheck::compareKeptSizeKey), std::to_string(kept->file.logicalSize)}};
        // Added only when the date is known, in nanoseconds, so a missing date is not recorded as
        // a real time.
        if (kept->file.contentModificationDate) {
            keptIdentity.emplace(std::string(KeptCopyCheck::compareKeptModificationKey),
                                 std::to_string(kept->file.contentModificationDate.unixNanoseconds()));
        }
    }
    std::vector<ScanCandidate> candidates;
    for (const auto& path : plan.removalPaths) {
        const SimilarImageCompareItem* discarded = item(path);
        if (discarded == nullptr) continue;
        ScanCandidate candidate;
        candidate.module = CorvaneModule::files;
        candidate.kind = CandidateKind::similarImage;
        candidate.displayName = discarded->displayName;
        candidate.path = path;
        candidate.sizeBytes = discarded->sizeBytes;
        candidate.safety = SafetyClassification::reviewRecommended;
        candidate.behavior = permanently ? RemovalBehavior::removePermanently : RemovalBehavior::moveToTrash;
        candidate.reason = "Discarded in the similar-image compare sheet; keeping " +
                           fs::path(plan.keptPath).filename().string() + ".";
        candidate.metadata = {{"perceptualHash", plan.perceptualHashHex},
                              {"photosLibrary", "false"},
                              {std::string(KeptCopyCheck::compareKeptPathKey), plan.keptPath}};
        // Has to follow the assignment above, which replaces the whole map. insert() leaves keys
        // that are already there unchanged.
        candidate.metadata.insert(keptIdentity.begin(), keptIdentity.end());
        candidate.detectedAt = std::chrono::system_clock::now();
        // Handed to the policy last, when all fields are filled, and the policy's result is what
        // goes into the list.
        candidates.push_back(policy.candidate(candidate, plan.action, permanently));
    }
    return candidates;
}

// Requests a stop and forgets the tasks. A result that is already posted sees its stopped token
// and changes nothing. Pane states are left alone, so a pane may stay in the loading phase, but a
// later refreshLoads starts it again because it has no task.
void SimilarImageReviewModel::cancelAllLoads() {
    for (auto& [path, task] : loadTasks_) task.request_stop();
    for (auto& [path, task] : hashTasks_) task.request_stop();
    loadTasks_.clear();
    hashTasks_.clear();
}

// Brings the running loads in line with the visible window. Running tasks and finished results are
// checked first, so calling it again for the same window does not start a second load of a
// picture.
void SimilarImageReviewModel::refreshLoads() {
    const auto window = comparisonItems();
    const auto visible = [&](const std::string& path) {
        for (const auto& shown : window) {
            if (shown.path == path) return true;
        }
        return false;
    };
    for (auto task = loadTasks_.begin(); task != loadTasks_.end();) {
        if (visible(task->first)) {
            ++task;
            continue;
        }
        task->second.request_stop();
        // Copied before the erase, which destroys the key that the path comes from.
        const std::string path = task->first;
        task = loadTasks_.erase(task);
        // The stopped load will not report back, so its pane must not stay in the loading phase.
        // Loaded and failed panes keep their state while they are off screen.
        if (paneState(path).phase == SimilarImagePaneState::Phase::loading) setPaneState(path, {});
    }
    for (auto task = hashTasks_.begin(); task != hashTasks_.end();) {
        if (visible(task->first)) {
            ++task;
            continue;
        }
        task->second.request_stop();
        task = hashTasks_.erase(task);
    }
    for (const auto& shown : window) {
        // Loaded and failed are final: a picture that could not be decoded is not tried again when
        // its pane returns.
        const auto phase = paneState(shown.path).phase;
        if (!loadTasks_.contains(shown.path) && phase != SimilarImagePaneState::Phase::loaded &&
            phase != SimilarImagePaneState::Phase::failed) {
            startThumbnailLoad(shown);
        }
        // Without a hasher no hashes are loaded. A hash that came back empty leaves neither a task
        // nor an entry, so unlike a failed thumbnail it is tried again on the next refresh.
        if (configuration_.perceptualHasher && !hashTasks_.contains(shown.path) &&
            !hashesByPath_.contains(shown.path)) {
            startHashLoad(shown);
        }
    }
}

// The pane state and the task entry are set before the job is handed over, so both are in place
// whenever the result arrives.
void SimilarImageReviewModel::startThumbnailLoad(const SimilarImageCompareItem& shown) {
    setPaneState(shown.path, {SimilarImagePaneState::Phase::loading, std::nullopt, {}});
    std::stop_source task;
    // Copies of a stop_source share one stop state, so a stop requested through the map reaches
    // the token the worker holds.
    loadTasks_.emplace(shown.path, task);
    std::weak_ptr<SimilarImageReviewModel> weakModel = weak_from_this();
    // Weakly: a queue holding work that holds its own queue would never be freed.
    std::weak_ptr<SimilarImageCompareScheduling> weakScheduler = scheduler_;
    // The job captures copies of all it needs and only a weak pointer to the model, so the model
    // can be destroyed while a load is still running.
    scheduler_->runInBackground([weakModel, weakScheduler, loader = configuration_.thumbnailLoader, file = shown.file.url,
                                 size = configuration_.thumbnailMaxPixelSize, path = shown.path,
                                 name = shown.displayName, token = task.get_token()] {
        // Stays empty after a load error; the posted step reads that as a failure and shows the
        // message.
        std::optional<SimilarImageThumbnail> thumbnail;
        try {
            thumbnail = loader->loadThumbnail(file, size, token);
        } catch (const SimilarImageLoadCancelled&) {
            return;
        } catch (...) {
            // Both load errors read the same to the user.
        }
        const auto scheduler = weakScheduler.lock();
        if (!scheduler) return;
        scheduler->post([weakModel, path, name, token, thumbnail = std::move(thumbnail)]() mutable {
            // Checked again on the model's thread, where stops are requested, so none can slip in
            // between the check and the update. If a picture was paged out and back in, the old
            // result stops here and neither overwrites the new pane state nor erases the new task.
            if (token.stop_requested()) return;
            const auto model = weakModel.lock();
            if (!model) return;
            if (thumbnail) {
                model->setPaneState(path, {SimilarImagePaneState::Phase::loaded, std::move(thumbnail), {}});
            } else {
                model->setPaneState(path, {SimilarImagePaneState::Phase::failed, std::nullopt,
                                           "Could not decode " + name + "."});
            }
            model->loadTasks_.erase(path);
        });
    });
}

// Follows the same route as a thumbnail load but has no pane state: a missing hash shows only in
// the absence of the similarity label.
void SimilarImageReviewModel::startHashLoad(const SimilarImageCompareItem& shown) {
    std::stop_source task;
    hashTasks_.emplace(shown.path, task);
    std::weak_ptr<SimilarImageReviewModel> weakModel = weak_from_this();
    // Weakly: a queue holding work that holds its own queue would never be freed.
    std::weak_ptr<SimilarImageCompareScheduling> weakScheduler = scheduler_;
    scheduler_->runInBackground([weakModel, weakScheduler, hasher = configuration_.perceptualHasher,
                                 file = shown.file.url, path = shown.path, token = task.get_token()] {
        const std::optional<std::uint64_t> hash = hasher->perceptualHash(file, token);
        const auto scheduler = weakScheduler.lock();
        if (!scheduler) return;
        scheduler->post([weakModel, path, token, hash] {
            if (token.stop_requested()) return;
            const auto model = weakModel.lock();
            if (!model) return;
            if (hash) {
                model->announce(SimilarImageReviewChange::hashesByPath);
                model->hashesByPath_[path] = *hash;
            }
            // Erased even when there is no hash, otherwise the entry would block another attempt.
            model->hashTasks_.erase(path);
        });
    });
}

} // namespace corvane
