/*
 * Drives the similar-image compare model through its panes, keeper, removal plans and background
 * loads. The model starts loads as it is created, and the fixture's hand-run scheduler holds them
 * until a test runs them, so states between steps can be checked. Work passes through two stages:
 * a background step calls the loader or hasher, then a posted step delivers the result to the
 * model. The fakes answer from tables and record their calls, so a test fills the tables before it
 * runs any work. Later tests swap in real image files, real worker threads and a real trash folder
 * where the fakes would prove too little.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "CorvaneCore/Review/SimilarImageReviewModel.hpp"
#include "ReviewTestImages.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Phase = SimilarImagePaneState::Phase;

// Answers from a table: a path listed in `failing` fails to decode; every call is recorded with
// the stop token it was given.
class CompareFakeLoader final : public SimilarImageThumbnailLoading {
public:
    // Matched by file name without its folder. It is read without the lock, so fill it before any
    // load can run.
    std::set<std::string> failing;

    // Records the call first, so a load that ends cancelled or failed still counts in calls() and
    // callsFor().
    SimilarImageThumbnail loadThumbnail(const fs::path& file, std::int64_t maximumPixelSize,
                                        std::stop_token cancellation) const override {
        {
            // Held only while the record is added. Loads may come from several worker threads at
            // once, and the list changes inside a const method, hence the mutable members.
            std::lock_guard lock(mutex_);
            calls_.push_back({file.filename().string(), maximumPixelSize, cancellation});
        }
        // Checked before `failing`, so a file that is both cancelled and listed ends as cancelled,
        // not as a decode failure.
        if (cancellation.stop_requested()) throw SimilarImageLoadCancelled();
        if (failing.contains(file.filename().string())) throw SimilarImageLoadFailure(SimilarImageLoadError::decodeFailed);
        SimilarImageThumbnail thumbnail;
        thumbnail.image.width = 1;
        thumbnail.image.height = 1;
        thumbnail.image.rgb = {0, 0, 0};
        thumbnail.decodedPixelSize = 1;
        return thumbnail;
    }

    struct Call {
        std::string name;
        std::int64_t maximumPixelSize;
        std::stop_token token;
    };
    // Hands out a copy, so a test can read the list, or keep a token from it, while further loads
    // add to the original.
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::size_t callsFor(const std::string& name) const {
        std::size_t count = 0;
        // Goes through calls(), which takes the lock itself. Holding the mutex here as well would
        // lock it twice on one thread, which std::mutex does not allow.
        for (const auto& call : calls()) count += call.name == name ? 1 : 0;
        return count;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<Call> calls_;
};

class CompareFakeHasher final : public SimilarImagePerceptualHashing {
public:
    // Read without the lock, like the loader's table, so set it before any work runs.
    std::map<std::string, std::uint64_t> hashes;  // by file name; others give no hash
    // Counts the request before looking up the name, so a file without a hash still shows up as
    // asked. The similarity test relies on that to see img0 asked twice.
    std::optional<std::uint64_t> perceptualHash(const fs::path& file) const override {
        {
            std::lock_guard lock(mutex_);
            ++calls_[file.filename().string()];
        }
        const auto found = hashes.find(file.filename().string());
        if (found == hashes.end()) return std::nullopt;
        return found->second;
    }
    std::size_t callsFor(const std::string& name) const {
        std::lock_guard lock(mutex_);
        const auto found = calls_.find(name);
        // Uses find rather than operator[], so asking about a name that was not hashed adds no
        // entry.
        return found == calls_.end() ? 0 : found->second;
    }

private:
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::size_t> calls_;
};

// Sets only the path and the allocated size, the size that the model's item sizes and reclaimable
// bytes are checked against. Nothing is written to disk.
FileMetadata compareFile(const std::string& path, std::int64_t size = 1000) {
    FileMetadata file;
    file.url = path;
    file.allocatedSize = size;
    return file;
}

// The hash ends up as hex text in plan ids: the default 0xab gives "similar-image:ab".
SimilarImageGroup compareGroup(const std::vector<std::string>& paths, std::uint64_t hash = 0xab) {
    SimilarImageGroup group;
    group.perceptualHash = hash;
    for (const auto& path : paths) group.files.push_back(compareFile(path));
    return group;
}

// The number in each name is the item's index, so a list of window names can be read directly as a
// list of indexes.
std::vector<std::string> comparePaths(std::size_t count) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) paths.push_back("/pictures/img" + std::to_string(i) + ".jpg");
    return paths;
}

// Each test or table row makes its own fixture, so queued work and recorded calls do not leak from
// one case into the next.
struct CompareFixture {
    std::shared_ptr<ManualCompareScheduler> scheduler = std::make_shared<ManualCompareScheduler>();
    std::shared_ptr<CompareFakeLoader> loader = std::make_shared<CompareFakeLoader>();
    std::shared_ptr<CompareFakeHasher> hasher = std::make_shared<CompareFakeHasher>();

    SimilarImageReviewModel::Configuration configuration(bool withHasher = true) const {
        SimilarImageReviewModel::Configuration configuration;
        configuration.thumbnailLoader = loader;
        if (withHasher) configuration.perceptualHasher = hasher;
        return configuration;
    }
    // Builds a model on this fixture's scheduler. Without a recommendation the group's first file
    // is recommended, and an empty group gets an empty path.
    std::shared_ptr<SimilarImageReviewModel> model(const SimilarImageGroup& group,
                                                   std::optional<SimilarImageKeepRecommendation> recommendation = {},
                                                   SimilarImageReviewModel::Configuration configuration = {}) const {
        // A configuration without a thumbnail loader is replaced as a whole, not filled in. To
        // change a single setting, start from configuration() and pass the result, or the change
        // is lost here.
        if (!configuration.thumbnailLoader) configuration = this->configuration();
        if (!recommendation) recommendation = SimilarImageKeepRecommendation{group.files.empty() ? "" : group.files[0].url.string(), {"first"}, 0, {}};
        return SimilarImageReviewModel::create(group, recommendation, configuration, scheduler);
    }
};

// Lists the shown items in pane order, so a comparison checks where the window starts as well as
// what it holds.
std::vector<std::string> windowNames(const SimilarImageReviewModel& model) {
    std::vector<std::string> names;
    for (const auto& item : model.comparisonItems()) names.push_back(fs::path(item.path).stem().string());
    return names;
}

TEST(SimilarImageReviewModel, WindowWrapsAroundTheItems) {
    struct Row {
        const char* name;
        std::size_t items;
        std::function<void(SimilarImageReviewModel&)> move;
        std::vector<std::string> window;
        std::int64_t currentIndex;
    };
    // The window starts at the current index and runs on, wrapping at the end, for up to three
    // panes. With five items, index 7 becomes 2 and shows 2, 3, 4, while -6 becomes 4 and shows 4,
    // 0, 1. With fewer items than panes the window shrinks, so no item appears twice.
    const Row rows[] = {
        {"start", 5, [](auto&) {}, {"img0", "img1", "img2"}, 0},
        {"index 4", 5, [](auto& m) { m.selectItem(4); }, {"img4", "img0", "img1"}, 4},
        {"previous at 0", 5, [](auto& m) { m.selectPrevious(); }, {"img4", "img0", "img1"}, 4},
        {"-1 is the last", 5, [](auto& m) { m.selectItem(-1); }, {"img4", "img0", "img1"}, 4},
        {"7 is item 2", 5, [](auto& m) { m.selectItem(7); }, {"img2", "img3", "img4"}, 2},
        {"-6 wraps too", 5, [](auto& m) { m.selectItem(-6); }, {"img4", "img0", "img1"}, 4},
        {"two items, three panes", 2, [](auto&) {}, {"img0", "img1"}, 0},
        {"two items, next", 2, [](auto& m) { m.selectNext(); }, {"img1", "img0"}, 1},
        {"next twice wraps", 2, [](auto& m) { m.selectNext(); m.selectNext(); }, {"img0", "img1"}, 0},
        {"one item", 1, [](auto& m) { m.selectNext(); }, {"img0"}, 0},
        {"no items", 0, [](auto& m) { m.selectNext(); m.selectPrevious(); m.selectItem(3); }, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CompareFixture fixture;
        // Rows with items keep the default of three panes, since the fixture's configuration does
        // not set the number.
        const auto model = fixture.model(compareGroup(comparePaths(row.items)));
        row.move(*model);
        EXPECT_EQ(windowNames(*model), row.window);
        EXPECT_EQ(model->currentIndex(), row.currentIndex);
        EXPECT_EQ(model->comparisonWindowCount(), static_cast<std::int64_t>(row.window.size()));
        // An empty group must give empty answers rather than divide by zero items while wrapping
        // an index. It also queues no loads.
        if (row.items == 0) {
            EXPECT_EQ(model->currentItem(), std::nullopt);
            EXPECT_EQ(model->keepPath(), std::nullopt);
            EXPECT_EQ(model->reclaimableBytes(), 0);
            EXPECT_EQ(model->confirmDeletion(FileRemovalAction::moveToTrash), std::nullopt);
            EXPECT_EQ(fixture.scheduler->pendingBackgroundWork(), 0u);
        } else {
            // The current item is the one in the first pane.
            EXPECT_EQ(fs::path(model->currentItem()->path).stem(), row.window.front());
        }
    }
}

TEST(SimilarImageReviewModel, CreationClampsSizesAndBuildsItemsFromTheFiles) {
    CompareFixture fixture;
    auto configuration = fixture.configuration();
    // Zero is below the lower limit of both settings. The model raises them to 16 pixels and one
    // pane, as checked below.
    configuration.thumbnailMaxPixelSize = 0;
    configuration.maximumComparisonPanes = 0;
    // The first path has "." and ".." parts, which the item's path must have resolved to
    // /pictures/b.jpg. The second lies inside a .photoslibrary folder, which marks it as a Photos
    // library asset.
    SimilarImageGroup group = compareGroup({"/pictures/./a/../b.jpg", "/Lib/My.photoslibrary/originals/c.heic"});
    group.files[0].contentModificationDate = dateFromUnixSeconds(1000);
    const auto model = SimilarImageReviewModel::create(
        group, SimilarImageKeepRecommendation{"/elsewhere/x.jpg", {"Highest resolution"}, 1, {}}, configuration,
        fixture.scheduler);
    EXPECT_EQ(model->thumbnailMaxPixelSize(), 16);
    EXPECT_EQ(model->maximumComparisonPanes(), 1);
    ASSERT_EQ(model->items().size(), 2u);
    const auto& first = model->items()[0];
    EXPECT_EQ(first.path, "/pictures/b.jpg");
    EXPECT_EQ(first.displayName, "b.jpg");
    EXPECT_EQ(first.sizeBytes, 1000);
    EXPECT_EQ(first.modifiedDate, dateFromUnixSeconds(1000));
    EXPECT_FALSE(first.hasPixelDimensions());  // no such file: no header
    EXPECT_FALSE(first.isPhotosLibraryAsset);
    EXPECT_TRUE(model->items()[1].isPhotosLibraryAsset);
    // A recommendation naming no item leaves the first item kept and is still shown.
    EXPECT_EQ(model->recommendedKeepPath(), std::optional<std::string>("/elsewhere/x.jpg"));
    EXPECT_EQ(model->keepRecommendationReasons(), std::vector<std::string>{"Highest resolution"});
    EXPECT_EQ(model->keepPath(), std::optional<std::string>("/pictures/b.jpg"));
    // Runs the queued load to show that the raised bound of 16, not the configured 0, is what
    // reaches the loader.
    fixture.scheduler->runAll();
    ASSERT_FALSE(fixture.loader->calls().empty());
    EXPECT_EQ(fixture.loader->calls()[0].maximumPixelSize, 16);
}

TEST(SimilarImageReviewModel, KeepAndDiscardMoveTheKeeper) {
    const std::vector<std::string> paths = {"/p/a.jpg", "/Lib/L.photoslibrary/b.jpg", "/p/c.jpg"};
    struct Row {
        const char* name;
        std::vector<std::string> paths;
        std::function<void(SimilarImageReviewModel&)> act;
        std::optional<std::string> keeper;
    };
    // When the keeper is discarded, the role passes to an item outside the Photos library if there
    // is one: discarding a.jpg skips b.jpg and picks c.jpg. A Photos image is taken only when
    // nothing else is left, and a single discarded item leaves no keeper. Paths that name no item
    // change nothing.
    const Row rows[] = {
        {"recommended", paths, [](auto&) {}, "/p/a.jpg"},
        {"keep another", paths, [](auto& m) { m.keep("/p/c.jpg"); }, "/p/c.jpg"},
        {"keep unknown path", paths, [](auto& m) { m.keep("/p/zzz.jpg"); }, "/p/a.jpg"},
        {"discard keeper skips Photos images", paths, [](auto& m) { m.discard("/p/a.jpg"); }, "/p/c.jpg"},
        {"discard non-keeper", paths, [](auto& m) { m.discard("/p/c.jpg"); }, "/p/a.jpg"},
        {"discard unknown", paths, [](auto& m) { m.discard("/p/zzz.jpg"); }, "/p/a.jpg"},
        {"only Photos images left", {"/p/a.jpg", "/Lib/L.photoslibrary/b.jpg"}, [](auto& m) { m.discard("/p/a.jpg"); },
         "/Lib/L.photoslibrary/b.jpg"},
        {"discard the only item", {"/p/a.jpg"}, [](auto& m) { m.discard("/p/a.jpg"); }, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CompareFixture fixture;
        const auto model = fixture.model(compareGroup(row.paths));
        row.act(*model);
        EXPECT_EQ(model->keepPath(), row.keeper);
        // Comparing an empty optional with a path gives false, so the row without a keeper also
        // checks that no item reports itself as kept.
        for (const auto& item : model->items()) EXPECT_EQ(model->isKept(item), row.keeper == item.path);
    }
}

TEST(SimilarImageReviewModel, PlanAndCandidatesLeavePhotosImagesToTheirWorkflow) {
    CompareFixture fixture;
    SimilarImageGroup group = compareGroup({"/p/k.jpg", "/p/a.jpg", "/Lib/L.photoslibrary/b.jpg", "/p/c.jpg"}, 0x00ab);
    group.files[1].allocatedSize = 300;
    group.files[3].allocatedSize = 500;
    const auto model = fixture.model(group);
    // 300 for a.jpg plus 500 for c.jpg. The keeper and the Photos image, 1000 each, are not
    // counted.
    EXPECT_EQ(model->reclaimableBytes(), 800);

    // Permanent removal is asked for, but this configuration does not allow it, so the plan below
    // comes back with moveToTrash.
    const auto plan = model->confirmDeletion(FileRemovalAction::removePermanently);
    ASSERT_TRUE(plan);
    // The hash 0x00ab is written without leading zeros. The Photos image is listed apart from the
    // removal paths, so it is not removed as a plain file.
    EXPECT_EQ(*plan, (SimilarImageRemovalPlan{"similar-image:ab", "ab", "/p/k.jpg", {"/p/a.jpg", "/p/c.jpg"},
                                              {"/Lib/L.photoslibrary/b.jpg"}, FileRemovalAction::moveToTrash, 800}));
    // The plan must survive a trip through JSON unchanged, with the action stored by name.
    const nlohmann::json json = *plan;
    EXPECT_EQ(json["action"], "moveToTrash");
    EXPECT_EQ(json.get<SimilarImageRemovalPlan>(), *plan);

    const auto candidates = model->removalCandidates(*plan);
    ASSERT_EQ(candidates.size(), 2u);
    // Ids must differ because confirmation tokens are kept in a map by candidate id. Two equal ids
    // would leave one candidate without its own token.
    EXPECT_NE(candidates[0].id, candidates[1].id);
    for (const auto& candidate : candidates) {
        EXPECT_EQ(candidate.kind, CandidateKind::similarImage);
        EXPECT_EQ(candidate.module, CorvaneModule::files);
        EXPECT_EQ(candidate.behavior, RemovalBehavior::moveToTrash);
        EXPECT_EQ(candidate.safety, SafetyClassification::reviewRecommended);
        EXPECT_EQ(candidate.reason, "Discarded in the similar-image compare sheet; keeping k.jpg.");
        EXPECT_EQ(candidate.metadata.at("perceptualHash"), "ab");
        EXPECT_EQ(candidate.metadata.at("photosLibrary"), "false");
        EXPECT_EQ(candidate.metadata.at("similarImageCompareKeptPath"), "/p/k.jpg");
        EXPECT_EQ(candidate.groupKey(), std::optional<std::string>("similar-image:ab"));
    }
    EXPECT_EQ(candidates[0].path, std::optional<std::string>("/p/a.jpg"));
    EXPECT_EQ(candidates[1].sizeBytes, 500);

    // Permanent removal, where allowed, stays permanent.
    auto allowing = fixture.configuration();
    allowing.allowsPermanentDelete = true;
    // Captured by reference in the executor callback, so it is declared before the model that
    // holds the callback and outlives it.
    std::vector<SimilarImageRemovalPlan> executed;
    allowing.removalExecutor = [&](const SimilarImageRemovalPlan& p) { executed.push_back(p); };
    const auto permanentModel = fixture.model(group, std::nullopt, allowing);
    const auto permanent = permanentModel->confirmDeletion(FileRemovalAction::removePermanently);
    ASSERT_TRUE(permanent);
    EXPECT_EQ(permanent->action, FileRemovalAction::removePermanently);
    EXPECT_EQ(permanentModel->removalCandidates(*permanent).front().behavior, RemovalBehavior::removePermanently);
    // Calls the configured executor directly: the plan is checked on the next line without running
    // the scheduler.
    permanentModel->requestRemovalExecution(*permanent);
    EXPECT_EQ(executed, std::vector<SimilarImageRemovalPlan>{*permanent});

    // A plan path naming no item is skipped.
    SimilarImageRemovalPlan stray = *plan;
    stray.removalPaths = {"/p/unknown.jpg", "/p/c.jpg"};
    EXPECT_EQ(model->removalCandidates(stray).size(), 1u);

    // Only Photos images discarded: nothing to remove as files.
    const auto photosOnly = fixture.model(compareGroup({"/p/k.jpg", "/Lib/L.photoslibrary/b.jpg"}));
    const auto photosPlan = photosOnly->confirmDeletion(FileRemovalAction::moveToTrash);
    ASSERT_TRUE(photosPlan);
    // There is still a plan, because an image was discarded, but its file list is empty and it
    // frees 0 bytes. A caller must not take the presence of a plan to mean that there are files to
    // remove.
    EXPECT_TRUE(photosPlan->removalPaths.empty());
    EXPECT_EQ(photosPlan->reclaimableBytes, 0);
    EXPECT_TRUE(photosOnly->removalCandidates(*photosPlan).empty());

    // One item: nothing to discard.
    EXPECT_EQ(fixture.model(compareGroup({"/p/k.jpg"}))->confirmDeletion(FileRemovalAction::moveToTrash), std::nullopt);
}

TEST(SimilarImageReviewModel, PagedOutLoadsAreCancelledAndFailuresAreNotRetried) {
    CompareFixture fixture;
    fixture.loader->failing = {"img2.jpg"};
    // No hasher, so the background queue holds thumbnail loads only and each
    // runNextBackgroundWork() below runs exactly one of them.
    const auto model = fixture.model(compareGroup(comparePaths(5)), std::nullopt, fixture.configuration(false));
    EXPECT_EQ(model->runningThumbnailLoads(), 3u);
    EXPECT_EQ(model->paneState("/pictures/img1.jpg").phase, Phase::loading);

    // img2 fails; img0 and img1 are still loading when the window moves to 3, 4, 0.
    fixture.scheduler->runNextBackgroundWork();  // img0
    fixture.scheduler->runNextBackgroundWork();  // img1
    fixture.scheduler->runNextBackgroundWork();  // img2
    // The loads ran in pane order, so the second recorded call is img1's. The token is kept to see
    // whether paging away stops it.
    const auto img1Token = fixture.loader->calls()[1].token;
    // All three loads have run, but their results are still waiting to be delivered. Paging now
    // therefore tests results that arrive after their pane has gone.
    model->selectItem(3);
    EXPECT_TRUE(img1Token.stop_requested());
    EXPECT_EQ(model->paneState("/pictures/img1.jpg").phase, Phase::idle);
    // The failure of img2 had not been delivered, so the pane goes back to idle rather than
    // failed. That is why img2 may be loaded once more below.
    EXPECT_EQ(model->paneState("/pictures/img2.jpg").phase, Phase::idle);
    EXPECT_EQ(model->paneState("/pictures/img0.jpg").phase, Phase::loading);  // still in the window
    fixture.scheduler->runAll();  // the cancelled results arrive and are dropped
    EXPECT_EQ(model->paneState("/pictures/img1.jpg").phase, Phase::idle);
    EXPECT_EQ(model->paneState("/pictures/img0.jpg").phase, Phase::loaded);
    EXPECT_EQ(model->paneState("/pictures/img3.jpg").phase, Phase::loaded);

    // Back to 1, 2, 3: img1 and img2 load again (their earlier loads were cancelled); img3 stays.
    model->selectItem(1);
    EXPECT_EQ(model->paneState("/pictures/img1.jpg").phase, Phase::loading);
    fixture.scheduler->runAll();
    EXPECT_EQ(model->paneState("/pictures/img1.jpg").phase, Phase::loaded);
    const auto failed = model->paneState("/pictures/img2.jpg");
    EXPECT_EQ(failed.phase, Phase::failed);
    EXPECT_EQ(failed.message, "Could not decode img2.jpg.");
    // A loaded pane that leaves the window and returns keeps its thumbnail, so img3 is not asked
    // for again.
    EXPECT_EQ(fixture.loader->callsFor("img3.jpg"), 1u);

    // A failed pane is never retried.
    const auto img2Calls = fixture.loader->callsFor("img2.jpg");
    // Moves to 4, 0, 1, which leaves img2 out, and then back to 1, 2, 3. Returning would start a
    // new load if the failed state were lost.
    model->selectItem(4);
    model->selectItem(1);
    fixture.scheduler->runAll();
    EXPECT_EQ(fixture.loader->callsFor("img2.jpg"), img2Calls);
    EXPECT_EQ(model->paneState("/pictures/img2.jpg").phase, Phase::failed);
    EXPECT_EQ(model->runningThumbnailLoads(), 0u);
}

TEST(SimilarImageReviewModel, CancelAllLoadsKeepsPanesLoadingUntilTheNextNavigation) {
    CompareFixture fixture;
    const auto model = fixture.model(compareGroup(comparePaths(4)));
    EXPECT_EQ(model->runningHashLoads(), 3u);
    // Both running counts drop to zero at once, without waiting for the queued work to run.
    model->cancelAllLoads();
    EXPECT_EQ(model->runningThumbnailLoads(), 0u);
    EXPECT_EQ(model->runningHashLoads(), 0u);
    fixture.scheduler->runAll();
    // Unlike paging away, which resets a loading pane to idle, cancelling everything leaves the
    // pane marked as loading. Its late result is dropped, so it stays that way until navigation
    // starts a new load.
    EXPECT_EQ(model->paneState("/pictures/img1.jpg").phase, Phase::loading);
    EXPECT_TRUE(model->hashesByPath().empty());

    model->selectNext();  // window 1, 2, 3: loads start again for all of them
    EXPECT_EQ(model->runningThumbnailLoads(), 3u);
    fixture.scheduler->runAll();
    EXPECT_EQ(model->paneState("/pictures/img1.jpg").phase, Phase::loaded);
    // img0 had no running load left when it was paged out, so nothing reset it to idle and nothing
    // finished it.
    EXPECT_EQ(model->paneState("/pictures/img0.jpg").phase, Phase::loading);  // out of the window
}

TEST(SimilarImageReviewModel, SimilarityLabelUsesTheFirstTwoHashedItemsOfTheWindow) {
    CompareFixture fixture;
    // img0 is left out on purpose, so it gives no hash. 0x0 and 0xFF differ in 8 bits, so 56 of 64
    // match: 87.5 percent, rounded to 88.
    fixture.hasher->hashes = {{"img1.jpg", 0x0}, {"img2.jpg", 0xFF}, {"img3.jpg", 0x0}};
    const auto model = fixture.model(compareGroup(comparePaths(4)));
    EXPECT_EQ(model->comparisonSimilarityLabel(), std::nullopt);
    fixture.scheduler->runAll();
    // img0 has no hash: img1 and img2 are compared (8 bits of 64 differ).
    EXPECT_EQ(model->comparisonSimilarityLabel(), std::optional<std::string>("88% similar"));
    // Only the window's three items were asked, and img0 gave nothing, so img1 and img2 are the
    // two stored.
    EXPECT_EQ(model->hashesByPath().size(), 2u);
    EXPECT_EQ(model->runningHashLoads(), 0u);
    // img0 again gives no hash, so img3 and img1 are compared. Both are 0x0, hence 100 percent.
    model->selectItem(3);  // img3, img0, img1
    fixture.scheduler->runAll();
    EXPECT_EQ(model->comparisonSimilarityLabel(), std::optional<std::string>("100% similar"));
    // img0 gave no hash, so it is asked again whenever it is shown; stored hashes are not.
    EXPECT_EQ(fixture.hasher->callsFor("img0.jpg"), 2u);
    EXPECT_EQ(fixture.hasher->callsFor("img1.jpg"), 1u);
    // The lower end of the scale: all 64 bits differ.
    EXPECT_EQ(model->similarityPercentage(0, ~0ULL), 0);

    const auto withoutHasher = fixture.model(compareGroup(comparePaths(3)), std::nullopt, fixture.configuration(false));
    EXPECT_EQ(withoutHasher->runningHashLoads(), 0u);
    fixture.scheduler->runAll();
    EXPECT_EQ(withoutHasher->comparisonSimilarityLabel(), std::nullopt);
}

TEST(SimilarImageReviewModel, ObserverHearsOfChangesBeforeTheyAreStoredAndResultsOutliveNoModel) {
    CompareFixture fixture;
    auto configuration = fixture.configuration();
    std::vector<std::pair<SimilarImageReviewChange, std::int64_t>> heard;
    // The observer is set up before the model exists, so it finds the model through this pointer.
    // Being weak, it does not keep the model alive, which the last check depends on. Changes heard
    // during creation find it empty and are ignored.
    std::weak_ptr<SimilarImageReviewModel> weak;
    configuration.observer = [&](SimilarImageReviewChange change) {
        if (const auto model = weak.lock(); model && change == SimilarImageReviewChange::currentIndex) {
            heard.emplace_back(change, model->currentIndex());
        }
    };
    auto model = fixture.model(compareGroup(comparePaths(5)), std::nullopt, configuration);
    weak = model;
    model->selectItem(2);
    ASSERT_EQ(heard.size(), 1u);
    // An observer that reads the model while it is being called sees the state before the change.
    // To show the new value it must read again afterwards.
    EXPECT_EQ(heard[0].second, 0);  // the old value: the observer ran before the change was stored
    EXPECT_EQ(model->currentIndex(), 2);

    // Loads running when the model goes away change nothing and touch nothing.
    model.reset();
    // The queued loads still run after their model is gone. Their results must find no model and
    // do nothing.
    fixture.scheduler->runAll();
    EXPECT_TRUE(weak.expired());
}

TEST(SimilarImageReviewModel, MakeRecommendsOnAWorkerAndDeliversOnTheModelThread) {
    CompareFixture fixture;
    std::shared_ptr<SimilarImageReviewModel> made;
    SimilarImageReviewModel::make(compareGroup(comparePaths(3)), fixture.configuration(), fixture.scheduler,
                                  [&](std::shared_ptr<SimilarImageReviewModel> model) { made = std::move(model); });
    EXPECT_FALSE(made);
    // Runs the recommendation. The finished model is not handed over here, only once the posted
    // step runs, so the callback stays on the model's thread.
    fixture.scheduler->runNextBackgroundWork();
    EXPECT_FALSE(made);
    fixture.scheduler->runPostedWork();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->recommendedKeepPath());
    EXPECT_EQ(made->keepPath(), made->recommendedKeepPath());
    EXPECT_FALSE(made->keepRecommendationReasons().empty());
}

// A pipe named like a picture is never opened (opening one waits for a writer that never comes):
// it is left out of the comparison with a sentence, is never the keeper and is never planned.
TEST(SimilarImageReviewModel, APipeNamedLikeAPictureIsLeftOutWithASentence) {
    testing::TempDir dir;
    const fs::path pipe = dir / "a.jpg";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The left eight columns are white. The two pictures have different sizes, so b.jpg's width of
    // 32 below can only have come from its own header.
    const auto white = [](int x, int) { return x < 8; };
    const fs::path b = testing::writeImage(dir, "b.jpg", 32, 24, white);
    const fs::path c = testing::writeImage(dir, "c.jpg", 16, 12, white);
    SimilarImageGroup group;
    group.perceptualHash = 0x2c;
    for (const auto& path : {pipe, b, c}) group.files.push_back(compareFile(path.string()));

    CompareFixture fixture;
    auto configuration = fixture.configuration(false);
    configuration.thumbnailLoader = std::make_shared<ImageIOThumbnailLoader>();
    // Runs on another thread so that a blocked open can be noticed. On the test's own thread it
    // would hang the whole run instead of failing.
    auto finished = std::async(std::launch::async, [&] {
        std::shared_ptr<SimilarImageReviewModel> made;
        SimilarImageReviewModel::make(group, configuration, fixture.scheduler,
                                      [&](std::shared_ptr<SimilarImageReviewModel> model) { made = std::move(model); });
        fixture.scheduler->runAll();
        return std::make_pair(made, imageHeaderPixelSize(pipe));
    });
    // The writer is opened with O_NONBLOCK, so that the rescue cannot itself wait for a reader.
    // Closing it ends the blocked read. Without this, get() below would wait forever.
    if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // A reader is waiting on the pipe: let it through so that the test can end and fail.
        ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK));
        ADD_FAILURE() << "the compare model waited on a pipe";
    }
    const auto [model, pipeSize] = finished.get();
    ASSERT_TRUE(model);
    // The header reader is tried on the pipe directly too: it gives a width of 0 instead of
    // waiting.
    EXPECT_EQ(pipeSize.width, 0);
    ASSERT_EQ(model->items().size(), 2u);
    EXPECT_EQ(model->items()[0].path, b.string());
    EXPECT_EQ(model->items()[0].pixelWidth, 32);
    // The model's group drops the pipe as well, so it agrees with the items.
    EXPECT_EQ(model->group().files.size(), 2u);
    ASSERT_EQ(model->leftOut().size(), 1u);
    EXPECT_EQ(model->leftOut()[0],
              (SimilarImageLeftOutFile{pipe.string(), "a.jpg was left out of the comparison: it is not a regular file (a "
                                                      "pipe, a device or a folder), so it was not opened."}));
    ASSERT_TRUE(model->recommendedKeepPath());
    EXPECT_NE(*model->recommendedKeepPath(), pipe.string());
    EXPECT_EQ(model->keepPath(), model->recommendedKeepPath());
    for (const auto& item : model->items()) EXPECT_EQ(model->paneState(item.path).phase, Phase::loaded) << item.path;
    const auto plan = model->confirmDeletion(FileRemovalAction::moveToTrash);
    ASSERT_TRUE(plan);
    // Two items remain and one is kept, so exactly one path is planned, and it is not the pipe.
    EXPECT_EQ(plan->removalPaths.size(), 1u);
    EXPECT_NE(plan->removalPaths[0], pipe.string());
}

TEST(SimilarImageReviewModel, LoadsOnWorkerThreadsReachTheLoop) {
    auto loop = std::make_shared<CompareEventLoop>();
    auto loader = std::make_shared<CompareFakeLoader>();
    SimilarImageReviewModel::Configuration configuration;
    configuration.thumbnailLoader = loader;
    const auto model = SimilarImageReviewModel::create(compareGroup(comparePaths(4)), std::nullopt, configuration, loop);
    // Results arrive from worker threads but are handled on this thread while the loop runs, so
    // the pane states can be read afterwards without a lock.
    loop->runUntil([&] { return model->runningThumbnailLoads() == 0; });
    for (const auto& item : model->comparisonItems()) EXPECT_EQ(model->paneState(item.path).phase, Phase::loaded);
}

TEST(SimilarImageReviewModel, PlannedCandidatesExecutedLandInTheTrash) {
    // Real files this time, because the executor moves them. Both the trash and the quarantine
    // folder lie inside this temporary home.
    testing::TempDir home;
    const fs::path kept = home.write("Pictures/k.jpg", "keep");
    const fs::path a = home.write("Pictures/a.jpg", "a");
    const fs::path b = home.write("Pictures/b.jpg", "b");
    CompareFixture fixture;
    SimilarImageGroup group;
    group.perceptualHash = 0x1f;
    for (const auto& path : {kept, a, b}) group.files.push_back(compareFile(path.string(), 4096));
    const auto model = fixture.model(group, SimilarImageKeepRecommendation{kept.string(), {"kept"}, 1, {}});
    const auto plan = model->confirmDeletion(FileRemovalAction::moveToTrash);
    ASSERT_TRUE(plan);
    const auto candidates = model->removalCandidates(*plan);
    ASSERT_EQ(candidates.size(), 2u);

    const ActionExecutor executor(home / "Quarantine", home.path());
    ConfirmationTokenMap tokens;
    const auto now = std::chrono::system_clock::now();
    // Each candidate needs its own token, issued for that candidate and stored under its id.
    for (const auto& candidate : candidates) tokens.emplace(candidate.id, executor.issueConfirmationToken(candidate, 300, now));
    const auto results = executor.execute(candidates, tokens, false, false);
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    // The trash follows the freedesktop.org layout: the file itself goes under files/, and a
    // .trashinfo record of the same name goes under info/.
    const fs::path trash = home / ".local/share/Trash";
    EXPECT_TRUE(fs::is_regular_file(trash / "files/a.jpg"));
    EXPECT_TRUE(fs::is_regular_file(trash / "files/b.jpg"));
    EXPECT_TRUE(fs::is_regular_file(trash / "info/a.jpg.trashinfo"));
    EXPECT_TRUE(fs::exists(kept));
    // The source must be gone, which tells a move from a copy.
    EXPECT_FALSE(fs::exists(a));
}

} // namespace
} // namespace corvane
