#pragma once

// The model behind the similar-image compare sheet: one per opened group, used only on the
// thread its scheduler posts to (the UI thread). It shows a window of a few images side by side
// that the user pages through with wrap-around, loads thumbnails and perceptual hashes in the
// background for the images in the window only (cancelling the loads of images that leave it),
// labels how similar the shown images are, tracks the one image the user keeps (starting at the
// keep recommendation) and turns the decision into a removal plan and then into candidates for
// the action executor, a token each. It changes nothing on disk itself.
//
// Rules worth knowing:
//  * Pixel sizes come from the image headers only, read when the model is made.
//  * A pane is idle, loading, loaded or failed. An image paged out while loading goes back to
//    idle (its load cancelled); loaded and failed panes stay for the life of the model, so a
//    failed image ("Could not decode <name>.") is never retried.
//  * Loads hold the model weakly: results that arrive after their load was cancelled, or after
//    the model is gone, change nothing.
//  * Every change of the published state (window position, keeper, pane states, hashes) is
//    announced to the one observer before it is stored.
//  * Images inside a Photos library are never planned for file removal: they are listed apart,
//    for the Photos workflow.
//  * Only regular files are read, each opened without blocking: a pipe, device or folder named
//    like a picture is left out (never an item, never the keeper) with a sentence in leftOut().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Files/FileRemovalPolicy.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Imaging/PerceptualHash.hpp"
#include "CorvaneCore/Imaging/SimilarImageAnalysis.hpp"
#include "CorvaneCore/Review/SimilarImageCompareScheduling.hpp"
#include "CorvaneCore/Review/SimilarImageThumbnailLoading.hpp"

namespace corvane {

// The pixel size in an image file's header (nothing is decoded); 0 by 0 when it cannot be read
// or is not a regular file (a pipe is never opened).
struct ImagePixelSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};
ImagePixelSize imageHeaderPixelSize(const std::filesystem::path& file);

struct SimilarImageCompareItem {
    FileMetadata file;
    std::string displayName;  // the file's name unless another was given
    std::string path;         // standardized absolute path; the item's identity
    std::int64_t sizeBytes = 0;
    std::optional<Date> creationDate;
    std::optional<Date> modifiedDate;
    std::int64_t pixelWidth = 0;   // 0 by 0 unless the header gives both sizes
    std::int64_t pixelHeight = 0;
    bool isPhotosLibraryAsset = false;

    // Path, size and dates from `file`; no display name: the file's name; no Photos flag: decided
    // from the path.
    SimilarImageCompareItem(FileMetadata file, std::optional<std::string> displayName, std::int64_t pixelWidth,
                            std::int64_t pixelHeight, std::optional<bool> isPhotosLibraryAsset = std::nullopt);

    const std::string& id() const { return path; }
    bool hasPixelDimensions() const { return pixelWidth > 0 && pixelHeight > 0; }
};

// A file of the group that is not compared, and the sentence that says why.
struct SimilarImageLeftOutFile {
    std::string path;  // standardized absolute path
    std::string message;

    bool operator==(const SimilarImageLeftOutFile&) const = default;
};

struct SimilarImageRemovalPlan {
    std::string groupKey;          // "similar-image:" + perceptualHashHex
    std::string perceptualHashHex; // lower-case hex without leading zeros
    std::string keptPath;
    std::vector<std::string> removalPaths;            // discarded files, in item order
    std::vector<std::string> photosWorkflowOnlyPaths; // discarded Photos-library images, never files to remove
    FileRemovalAction action = FileRemovalAction::moveToTrash;
    std::int64_t reclaimableBytes = 0;                // sizes of removalPaths

    bool operator==(const SimilarImageRemovalPlan&) const = default;
};

void to_json(nlohmann::json& json, const SimilarImageRemovalPlan& plan);
void from_json(const nlohmann::json& json, SimilarImageRemovalPlan& plan);

struct SimilarImagePaneState {
    enum class Phase { idle, loading, loaded, failed };
    Phase phase = Phase::idle;
    std::optional<SimilarImageThumbnail> thumbnail;  // loaded only
    std::string message;                             // failed only
};

// Which published value is about to change.
enum class SimilarImageReviewChange { currentIndex, keepPath, paneStates, hashesByPath };

class SimilarImageReviewModel : public std::enable_shared_from_this<SimilarImageReviewModel> {
public:
    struct Configuration {
        std::int64_t thumbnailMaxPixelSize = 512;  // at least 16
        std::int64_t maximumComparisonPanes = 3;   // at least 1
        std::shared_ptr<const SimilarImageThumbnailLoading> thumbnailLoader;  // none: the decodeThumbnail loader
        std::shared_ptr<const SimilarImagePerceptualHashing> perceptualHasher; // none: no hashes, no label
        bool allowsPermanentDelete = false;
        std::function<void(const SimilarImageRemovalPlan&)> removalExecutor;  // callable from any thread
        std::function<void(SimilarImageReviewChange)> observer;
    };

    // Builds the model on the calling thread (the one `scheduler` posts to) and starts the loads
    // of the first window. No recommendation: the keep recommender's, computed here.
    static std::shared_ptr<SimilarImageReviewModel> create(SimilarImageGroup group,
                                                           std::optional<SimilarImageKeepRecommendation> recommendation,
                                                           Configuration configuration,
                                                           std::shared_ptr<SimilarImageCompareScheduling> scheduler);
    // Computes the recommendation on a worker (unless one is given, such as the keeper the scan
    // chose), then builds the model on the scheduler's thread and hands it to `completion` there.
    static void make(SimilarImageGroup group, Configuration configuration,
                     std::shared_ptr<SimilarImageCompareScheduling> scheduler,
                     std::function<void(std::shared_ptr<SimilarImageReviewModel>)> completion,
                     std::optional<SimilarImageKeepRecommendation> recommendation = std::nullopt);

    ~SimilarImageReviewModel();

    // The compared files only; those left out are in leftOut().
    const SimilarImageGroup& group() const { return group_; }
    const std::vector<SimilarImageLeftOutFile>& leftOut() const { return leftOut_; }
    const std::vector<SimilarImageCompareItem>& items() const { return items_; }
    const std::optional<std::string>& recommendedKeepPath() const { return recommendedKeepPath_; }
    const std::vector<std::string>& keepRecommendationReasons() const { return keepRecommendationReasons_; }
    bool allowsPermanentDelete() const { return configuration_.allowsPermanentDelete; }
    std::int64_t maximumComparisonPanes() const { return configuration_.maximumComparisonPanes; }
    std::int64_t thumbnailMaxPixelSize() const { return configuration_.thumbnailMaxPixelSize; }

    std::int64_t currentIndex() const { return currentIndex_; }
    const std::optional<std::string>& keepPath() const { return keepPath_; }
    const std::map<std::string, SimilarImagePaneState>& paneStates() const { return paneStates_; }
    // The pane state of a path; idle when it has none.
    SimilarImagePaneState paneState(const std::string& path) const;
    const std::map<std::string, std::uint64_t>& hashesByPath() const { return hashesByPath_; }
    std::size_t runningThumbnailLoads() const { return loadTasks_.size(); }
    std::size_t runningHashLoads() const { return hashTasks_.size(); }

    std::int64_t comparisonWindowCount() const;
    std::vector<SimilarImageCompareItem> comparisonItems() const;
    std::optional<SimilarImageCompareItem> currentItem() const;
    // "<percent>% similar" for the first two hashed items of the window; none with fewer.
    std::optional<std::string> comparisonSimilarityLabel() const;
    static std::int64_t similarityPercentage(std::uint64_t a, std::uint64_t b);

    void selectNext();
    void selectPrevious();
    void selectItem(std::int64_t index);  // wraps; -1 is the last item

    void keep(const std::string& path);
    void keep(const SimilarImageCompareItem& item) { keep(item.path); }
    // Moves the keep away from the keeper to the first other item that is not a Photos image,
    // else the first other item; nothing for an item that is not the keeper.
    void discard(const std::string& path);
    bool isKept(const SimilarImageCompareItem& item) const { return keepPath_ && *keepPath_ == item.path; }
    std::int64_t reclaimableBytes() const;

    // The plan for removing every item but the keeper; none without items, keeper or anything to
    // discard. removePermanently becomes moveToTrash unless permanent deletion is allowed.
    std::optional<SimilarImageRemovalPlan> confirmDeletion(FileRemovalAction action) const;
    void requestRemovalExecution(const SimilarImageRemovalPlan& plan) const;
    // One similar-image candidate per removal path that names an item, through the removal policy.
    std::vector<ScanCandidate> removalCandidates(const SimilarImageRemovalPlan& plan) const;

    // Cancels every running load; pane states stay as they are.
    void cancelAllLoads();

    // Replaces the one observer (none: no announcements), for a screen that wraps a model made
    // before the screen existed.
    void setObserver(std::function<void(SimilarImageReviewChange)> observer) { configuration_.observer = std::move(observer); }

private:
    SimilarImageReviewModel(SimilarImageGroup group, std::optional<SimilarImageKeepRecommendation> recommendation,
                            Configuration configuration, std::shared_ptr<SimilarImageCompareScheduling> scheduler);

    void announce(SimilarImageReviewChange change) const;
    void setCurrentIndex(std::int64_t index);
    void setKeepPath(std::optional<std::string> path);
    void setPaneState(const std::string& path, SimilarImagePaneState state);
    void refreshLoads();
    void startThumbnailLoad(const SimilarImageCompareItem& item);
    void startHashLoad(const SimilarImageCompareItem& item);
    const SimilarImageCompareItem* item(const std::string& path) const;

    SimilarImageGroup group_;
    std::vector<SimilarImageCompareItem> items_;
    std::vector<SimilarImageLeftOutFile> leftOut_;
    std::optional<std::string> recommendedKeepPath_;
    std::vector<std::string> keepRecommendationReasons_;
    Configuration configuration_;
    std::shared_ptr<SimilarImageCompareScheduling> scheduler_;
    std::map<std::string, std::stop_source> loadTasks_;
    std::map<std::string, std::stop_source> hashTasks_;
    std::int64_t currentIndex_ = 0;
    std::optional<std::string> keepPath_;
    std::map<std::string, SimilarImagePaneState> paneStates_;
    std::map<std::string, std::uint64_t> hashesByPath_;
};

} // namespace corvane
