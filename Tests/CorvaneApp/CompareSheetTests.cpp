// The similar-image compare sheet's presenter, its object over the review model and its way into
// the view model: pane texts per load state, browsing, keep and discard, the summary, the confirm
// buttons (off without a keeper), the note on files left out of the comparison, the thumbnails
// handed to the image provider, and a confirmed plan turning into the batch confirmation without
// touching a file.

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <sys/stat.h>

#include "CorvaneApp/SimilarImageCompareSheet/ComparePresenter.hpp"
#include "CorvaneApp/SimilarImageCompareSheet/CompareThumbnailStore.hpp"
#include "CorvaneApp/SimilarImageCompareSheet/SimilarImageCompareController.hpp"
#include "CorvaneApp/VellScanScreen/ReviewScreensPublisher.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;
using PanePhase = SimilarImagePaneState::Phase;

// Thumbnails of 2 × 1 pixels; names in `failing` fail to decode.
class SheetThumbnailLoader final : public SimilarImageThumbnailLoading {
public:
    // File names without their folder; a test fills this in before it runs the loads.
    std::set<std::string> failing;
    SimilarImageThumbnail loadThumbnail(const fs::path& file, std::int64_t, std::stop_token cancellation) const override {
        // Checked before the failure list, so a stopped load counts as cancelled even for a name
        // that is scripted to fail.
        if (cancellation.stop_requested()) throw SimilarImageLoadCancelled();
        if (failing.contains(file.filename().string())) throw SimilarImageLoadFailure(SimilarImageLoadError::decodeFailed);
        SimilarImageThumbnail thumbnail;
        thumbnail.image.width = 2;
        thumbnail.image.height = 1;
        // Three bytes a pixel, red then blue: 2 × 1 × 3 = 6 bytes, which must agree with the width
        // and height above.
        thumbnail.image.rgb = {255, 0, 0, 0, 0, 255};
        thumbnail.decodedPixelSize = 2;
        return thumbnail;
    }
};

struct SheetFixture {
    // Runs work when told to, so a test can look at panes while they are still loading and then
    // let the loads finish with loadAll().
    std::shared_ptr<ManualCompareScheduler> scheduler = std::make_shared<ManualCompareScheduler>();
    std::shared_ptr<SheetThumbnailLoader> loader = std::make_shared<SheetThumbnailLoader>();

    // Files "/pictures/<name>" (or the absolute path given) of `size` bytes each; the keep
    // recommendation names the first.
    std::shared_ptr<SimilarImageReviewModel> model(const std::vector<std::string>& names, std::int64_t size = 1'500'000,
                                                   bool allowsPermanentDelete = true) const {
        SimilarImageGroup group;
        group.perceptualHash = 0xc0ffee;
        for (const auto& name : names) {
            FileMetadata file;
            // "a.jpg" becomes "/pictures/a.jpg", a path that need not exist because the loader
            // above never opens it. A name starting with a slash stays as it is, which is how the
            // tests bring in real pipes and folders.
            file.url = name.starts_with('/') ? name : "/pictures/" + name;
            file.allocatedSize = size;
            group.files.push_back(file);
        }
        SimilarImageReviewModel::Configuration configuration;
        configuration.thumbnailLoader = loader;
        configuration.allowsPermanentDelete = allowsPermanentDelete;
        // Needs at least one name, since front() of an empty list is undefined. The first file is
        // recommended even when it is one that the model will leave out.
        const SimilarImageKeepRecommendation recommendation{group.files.front().url.string(), {"Largest", "Newest"}, 1, {}};
        return SimilarImageReviewModel::create(group, recommendation, configuration, scheduler);
    }
    void loadAll() const {
        // Background work goes first because its results are posted back, and the panes change
        // when the posted work runs. The loop ends when no background work is left; loads that the
        // posted work starts would need another call.
        while (scheduler->runNextBackgroundWork()) {}
        scheduler->runPostedWork();
    }
};

// Keeps the order of the panes, so a test can check which image leads as well as which ones are
// shown.
std::vector<std::string> paneNames(const ComparePresentation& presentation) {
    std::vector<std::string> names;
    for (const auto& pane : presentation.panes) names.push_back(pane.displayName);
    return names;
}

// Feeds ComparePresenter::pane() with hand-made items and states, without a review model, so each
// text can be traced to one argument.
TEST(ComparePaneTest, FactsLoadStatesAndChipsFollowTheItem) {
    const LocaleFormatters formatters("en_US", {"en_US", "UTC"});
    FileMetadata file;
    file.url = "/pictures/x.jpg";
    file.allocatedSize = 2'048'000;
    const SimilarImageCompareItem item(file, std::nullopt, 4032, 3024, false);

    SimilarImagePaneState failed;
    failed.phase = PanePhase::failed;
    failed.message = "Could not decode x.jpg.";
    SimilarImagePaneState loading;
    loading.phase = PanePhase::loading;
    SimilarImagePaneState loaded;
    loaded.phase = PanePhase::loaded;
    // One row for each load phase with the texts expected for it. A default state is the idle one,
    // and loading and loaded panes have no placeholder text.
    const struct {
        SimilarImagePaneState state;
        const char* name;
        const char* placeholder;
        const char* label;
    } states[] = {
        {{}, "idle", "Preview unavailable", "Preview of x.jpg, not loaded yet"},
        {loading, "loading", "", "Preview of x.jpg, loading"},
        {loaded, "loaded", "", "Preview of x.jpg, loaded"},
        {failed, "failed", "Could not decode x.jpg.", "Preview of x.jpg failed. Could not decode x.jpg."},
    };
    for (const auto& c : states) {
        const auto pane = ComparePresenter::pane(item, c.state, true, false, {"Largest"}, formatters);
        EXPECT_EQ(pane.state, c.name);
        EXPECT_EQ(pane.placeholderMessage, c.placeholder) << c.name;
        EXPECT_EQ(pane.imageAccessibilityLabel, c.label);
    }

    // The two flags are "kept" and then "recommended"; the calls below vary them to show that the
    // reasons follow the second one.
    const auto kept = ComparePresenter::pane(item, {}, true, true, {"Largest", "Newest"}, formatters);
    EXPECT_EQ(kept.pixelText, "4032 \u00D7 3024");
    // Sizes are decimal: 2,048,000 bytes are 2.048 MB, and the small remainder is rounded away.
    EXPECT_EQ(kept.sizeText, "2 MB");
    EXPECT_EQ(kept.accessibilityLabel, "Image x.jpg, kept");
    EXPECT_EQ(kept.keepAccessibilityValue, "Kept");
    // Both chips speak the image's present state, not their own label, so the discard chip of a
    // kept image says "Kept" too.
    EXPECT_EQ(kept.discardAccessibilityValue, "Kept");
    EXPECT_EQ(kept.pathAccessibilityLabel, "Path /pictures/x.jpg");
    EXPECT_EQ(kept.reasonsText, "Recommended: Largest, Newest");
    EXPECT_FALSE(kept.modifiedText) << "no modification date, no row";
    EXPECT_FALSE(kept.showsPhotosNotice);

    // Discarded: the other chip is the selected one; reasons only on the recommended image, and
    // only when there are any.
    const auto discarded = ComparePresenter::pane(item, {}, false, false, {"Largest"}, formatters);
    EXPECT_EQ(discarded.accessibilityLabel, "Image x.jpg, discarded");
    EXPECT_EQ(discarded.keepAccessibilityValue, "Not kept");
    EXPECT_EQ(discarded.discardAccessibilityValue, "Discarded");
    EXPECT_EQ(discarded.reasonsText, "");
    // Recommended but without reasons: the text stays empty instead of showing a bare
    // "Recommended:".
    EXPECT_EQ(ComparePresenter::pane(item, {}, false, true, {}, formatters).reasonsText, "");

    // A zero on either side means that the size is not known, so neither number is shown. 1 × 1 is
    // the smallest size that counts as known.
    const struct { std::int64_t width, height; const char* text; } sizes[] = {
        {4032, 3024, "4032 \u00D7 3024"}, {0, 3024, "Unknown"}, {4032, 0, "Unknown"}, {1, 1, "1 \u00D7 1"}};
    for (const auto& c : sizes) EXPECT_EQ(ComparePresenter::pixelText(c.width, c.height), c.text);

    // The folder ending in .photoslibrary is what turns on the Photos notice. The item above was
    // built before this change and does not serve here.
    file.url = "/home/u/Pictures/Library.photoslibrary/originals/x.jpg";
    file.contentModificationDate = Date(std::chrono::seconds(1'700'000'000));
    const SimilarImageCompareItem photo(file, std::nullopt, 10, 10);
    const auto photoPane = ComparePresenter::pane(photo, {}, false, false, {}, formatters);
    EXPECT_TRUE(photoPane.showsPhotosNotice);
    // The expected text comes from the same formatter, so this checks that the date is passed on
    // and not how dates are written.
    EXPECT_EQ(photoPane.modifiedText, formatters.date(*file.contentModificationDate));
}

TEST(CompareSheetPresenterTest, BrowsingWrapsAndTheWindowFollows) {
    SheetFixture fixture;
    const CompareFormatting formatting;

    auto two = fixture.model({"a.jpg", "b.jpg"});
    auto shown = ComparePresenter::present(*two, formatting);
    EXPECT_EQ(shown.title, "Compare 2 similar images");
    EXPECT_EQ(paneNames(shown), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(shown.positionPill, "Image 1 of 2");
    EXPECT_TRUE(shown.browseEnabled);
    // The selected image leads the panes and the rest follow in a circle, so choosing the second
    // of two gives b, a.
    two->selectNext();
    shown = ComparePresenter::present(*two, formatting);
    EXPECT_EQ(paneNames(shown), (std::vector<std::string>{"b.jpg", "a.jpg"}));
    EXPECT_EQ(shown.positionPill, "Image 2 of 2");

    auto five = fixture.model({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    // At most three panes are shown at a time, however many images the group has.
    EXPECT_EQ(ComparePresenter::present(*five, formatting).panes.size(), 3u);
    // Five steps from the first of five images pass 2, 3, 4 and 5 and come back to 1, so the
    // window must be the starting one again.
    for (int i = 0; i < 5; ++i) five->selectNext();
    shown = ComparePresenter::present(*five, formatting);
    EXPECT_EQ(shown.positionPill, "Image 1 of 5");
    EXPECT_EQ(paneNames(shown), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));

    // With a single image there is nowhere to browse to, so browsing is off.
    EXPECT_FALSE(ComparePresenter::present(*fixture.model({"only.jpg"}), formatting).browseEnabled);
}

TEST(CompareSheetPresenterTest, SummaryAmountAndConfirmButtons) {
    SheetFixture fixture;
    const CompareFormatting formatting;
    // A relative prefix: model() turns it into "/pictures/Library.photoslibrary/...", so these
    // files count as Photos items without existing.
    const std::string photos = "Library.photoslibrary/";
    // Named like pictures but not regular files: the model leaves them out, the note names them.
    testing::TempDir odd;
    // Makes a real named pipe, since the model has to find out from the file system that it is not
    // a regular file. EXPECT is used because ASSERT's bare return does not compile in a lambda
    // that returns a value.
    const auto pipe = [&](const std::string& name) {
        EXPECT_EQ(::mkfifo((odd / name).c_str(), 0600), 0) << name;
        return (odd / name).string();
    };
    const auto folder = [&](const std::string& name) { return odd.mkdir(name).string(); };
    const std::string notRegular = " was left out of the comparison: it is not a regular file (a pipe, a device or a "
                                   "folder), so it was not opened.";
    // Each row is a whole group with the texts expected for it. In the first, a.jpg is kept and
    // three copies are discarded; one of those is in Photos and is skipped, so two move and 2 ×
    // 1.5 MB gives "3 MB".
    const struct {
        const char* label;
        std::vector<std::string> names;
        std::int64_t size;
        bool direct;
        // What the user does before the sheet is read; an empty function leaves the recommendation
        // as it stands.
        std::function<void(SimilarImageReviewModel&)> act;
        const char* summary;
        const char* reclaimable;
        // Confirming takes both a keeper and something to reclaim. The "empty files" row has a
        // keeper but frees 0 bytes, and the "no keeper" row would free 1.5 MB but keeps nothing;
        // both are off.
        bool confirmEnabled;
        const char* trashLabel;
        const char* keeping;
        // Has a default so that rows in which every file is compared can omit it.
        std::string leftOut = {};
    } cases[] = {
        {"one Photos item among four", {"a.jpg", "b.jpg", "c.jpg", photos + "d.jpg"}, 1'500'000, true, {},
         "2 of 4 copies will move to the Trash. 1 Photos-library item(s) need the Photos Recently Deleted workflow and "
         "are skipped.",
         "3 MB", true, "Move 2 discarded images to the Trash", "Keeping a.jpg"},
        {"the rest only in Photos", {"a.jpg", photos + "b.jpg", photos + "c.jpg"}, 1'500'000, true, {},
         "0 of 3 copies will move to the Trash. 2 Photos-library item(s) need the Photos Recently Deleted workflow and "
         "are skipped.",
         "Zero KB", false, "Move 0 discarded images to the Trash", "Keeping a.jpg"},
        {"one discarded copy", {"a.jpg", "b.jpg"}, 1'500'000, true, {},
         "1 of 2 copies will move to the Trash.", "1.5 MB", true, "Move 1 discarded image to the Trash", "Keeping a.jpg"},
        {"empty files", {"a.jpg", "b.jpg"}, 0, true, {},
         "1 of 2 copies will move to the Trash.", "Zero KB", false, "Move 1 discarded image to the Trash", "Keeping a.jpg"},
        // Discarding the only image leaves no keeper: the amount still shows, but nothing can be confirmed.
        {"no keeper", {"a.jpg"}, 1'500'000, true, [](SimilarImageReviewModel& m) { m.discard(m.items()[0].path); },
         "1 of 1 copies will move to the Trash.", "1.5 MB", false, "Move 1 discarded image to the Trash", ""},
        {"keep moves to another image", {"a.jpg", "b.jpg", "c.jpg"}, 1'500'000, false,
         [](SimilarImageReviewModel& m) { m.keep(m.items()[2].path); },
         "2 of 3 copies will move to the Trash.", "3 MB", true, "Move 2 discarded images to the Trash", "Keeping c.jpg"},
        // The recommendation names the pipe: the first compared image is kept instead.
        {"a pipe named like a picture", {pipe("<b>p.jpg"), "a.jpg", "c.jpg"}, 1'500'000, true, {},
         "1 of 2 copies will move to the Trash.", "1.5 MB", true, "Move 1 discarded image to the Trash", "Keeping a.jpg",
         "<b>p.jpg" + notRegular},
        {"more left out than the note names", {"a.jpg", pipe("q1.jpg"), folder("q2.jpg"), pipe("q3.jpg"), folder("q4.jpg"),
                                               pipe("q5.jpg"), "c.jpg"},
         1'500'000, true, {}, "1 of 2 copies will move to the Trash.", "1.5 MB", true, "Move 1 discarded image to the Trash",
         "Keeping a.jpg",
         "q1.jpg" + notRegular + "\nq2.jpg" + notRegular + "\nq3.jpg" + notRegular + "\n2 more files were left out of the comparison."},
        {"one more left out", {"a.jpg", pipe("r1.jpg"), pipe("r2.jpg"), pipe("r3.jpg"), pipe("r4.jpg"), "c.jpg"},
         1'500'000, true, {}, "1 of 2 copies will move to the Trash.", "1.5 MB", true, "Move 1 discarded image to the Trash",
         "Keeping a.jpg",
         "r1.jpg" + notRegular + "\nr2.jpg" + notRegular + "\nr3.jpg" + notRegular + "\n1 more file was left out of the comparison."},
        // Nothing left to compare: the empty state, with the note still saying why.
        {"only pipes", {pipe("s1.jpg"), pipe("s2.jpg")}, 1'500'000, false, {}, "", "", false, "", "",
         "s1.jpg" + notRegular + "\ns2.jpg" + notRegular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto model = fixture.model(c.names, c.size, c.direct);
        // Calling an empty std::function throws, so rows without an action are skipped here.
        if (c.act) c.act(*model);
        const auto shown = ComparePresenter::present(*model, formatting);
        EXPECT_EQ(shown.summaryText, c.summary);
        EXPECT_EQ(shown.reclaimableText, c.reclaimable);
        EXPECT_EQ(shown.confirmEnabled, c.confirmEnabled);
        EXPECT_EQ(shown.trashAccessibilityLabel, c.trashLabel);
        // With no keeper the text is absent; the table writes that as an empty string.
        EXPECT_EQ(shown.keepingText.value_or(""), c.keeping);
        EXPECT_EQ(shown.showsPermanentDelete, c.direct) << "no permanent delete outside the direct edition";
        // The note names the first three files left out and counts the others: five give three
        // lines and "2 more files", four give three lines and "1 more file".
        EXPECT_EQ(shown.leftOutText, c.leftOut);
        int kept = 0;
        for (const auto& pane : shown.panes) kept += pane.isKept ? 1 : 0;
        // Not exactly one: the group may have no keeper, and in a larger group the keeper can lie
        // outside the three panes shown.
        EXPECT_LE(kept, 1);
    }
}

// Follows a controller from the model's announcements to its Qt signal, then through the load
// results, confirming, cancelling and its own destruction while the model lives on.
TEST(CompareSheetControllerTest, AnnouncementsBecomeOneSignalEachAndThumbnailsReachTheProvider) {
    SheetFixture fixture;
    // Set before the loads run, so that one pane fails while the others succeed.
    fixture.loader->failing = {"b.jpg"};
    auto model = fixture.model({"a.jpg", "b.jpg", "c.jpg"});
    int confirmed = 0;
    int cancelled = 0;
    std::string prefix;
    {
        // Lives in an inner block, so that the checks after it can see what its destruction leaves
        // behind in the shared thumbnail store and in the model.
        SimilarImageCompareController controller(
            model, {}, [&](const SimilarImageRemovalPlan&, const SimilarImageReviewModel&) { ++confirmed; },
            [&] { ++cancelled; });
        QSignalSpy changed(&controller, &SimilarImageCompareController::changed);
        // The loads are queued but the manual scheduler has not run them yet.
        EXPECT_EQ(controller.current().panes[0].state, "loading");

        // Two changes in a row: b.jpg becomes the keeper, then browsing moves to it as the second
        // image. Each should bring its own signal once events are processed.
        model->keep(model->items()[1].path);
        model->selectNext();
        EXPECT_EQ(changed.count(), 0) << "posted, not emitted while the model is still changing";
        // Delivers the queued signals, after which the controller's current presentation shows
        // both changes.
        QCoreApplication::processEvents();
        EXPECT_GE(changed.count(), 2);
        EXPECT_EQ(controller.current().keepingText, "Keeping b.jpg");
        EXPECT_EQ(controller.current().positionPill, "Image 2 of 3");

        // Forgets the signals of the two changes above, so the next count can come only from the
        // loads.
        changed.clear();
        fixture.loadAll();
        QCoreApplication::processEvents();
        EXPECT_GT(changed.count(), 0);
        // With the second image selected the panes are b, c, a. The first is the scripted failure
        // and the second, c.jpg, is the one whose thumbnail is followed into the store.
        const auto panes = controller.current().panes;
        ASSERT_EQ(panes.size(), 3u);
        EXPECT_EQ(panes[0].displayName, "b.jpg");
        EXPECT_EQ(panes[0].state, "failed");
        EXPECT_EQ(panes[0].placeholderMessage, "Could not decode b.jpg.");
        EXPECT_EQ(panes[1].state, "loaded");
        // An ASSERT, because the token is cut from behind this prefix and would be meaningless
        // without it.
        ASSERT_TRUE(panes[1].imageSource.starts_with("image://corvanecompare/")) << panes[1].imageSource;
        const auto token = panes[1].imageSource.substr(std::string("image://corvanecompare/").size());
        // Keeps the token's part up to and including its first dash, shared by this controller's
        // thumbnails; a token "7-2" would give "7-". With it a key can still be formed after the
        // controller has gone.
        prefix = token.substr(0, token.find('-') + 1);
        // Looks the token up in the shared store, as the image address in the pane implies, and
        // must find the loader's picture, two pixels wide.
        const auto pixels = CompareThumbnailStore::shared().find(token);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->width, 2);

        // With the keeper discarded in a one-keeper group the model has a plan; here b is kept.
        EXPECT_TRUE(controller.confirm(false));
        EXPECT_EQ(confirmed, 1);
        controller.cancel();
        EXPECT_EQ(cancelled, 1);
    }
    // Gone: the thumbnails are dropped and the model announces to no one.
    EXPECT_EQ(CompareThumbnailStore::shared().find(prefix + "0"), nullptr);
    // Nothing is asserted here: the model outlives the controller, and a callback or queued event
    // that still pointed to it would be run by these two lines.
    model->selectNext();
    QCoreApplication::processEvents();

    // No keeper: confirming does nothing.
    auto single = fixture.model({"only.jpg"});
    // Adds to the same counter as the first controller, so the count staying at one shows that
    // this callback was not called.
    SimilarImageCompareController lone(single, {}, [&](const SimilarImageRemovalPlan&, const SimilarImageReviewModel&) {
        ++confirmed;
    }, {});
    // Discarding the only image leaves the group without a keeper, so confirm() must refuse for
    // both values of its flag.
    single->discard(single->items()[0].path);
    EXPECT_FALSE(lone.confirm(false));
    EXPECT_FALSE(lone.confirm(true));
    EXPECT_EQ(confirmed, 1);
}

using CompareSheetViewModelTest = vmtest::OperationsFixture;

// Goes through the whole view model with real picture files: the sheet's confirmation must end in
// a pending batch request that still waits for the user.
TEST_F(CompareSheetViewModelTest, MoveToTrashHandsAPlanToTheBatchConfirmationAndTouchesNoFile) {
    std::vector<ScanCandidate> images;
    std::vector<fs::path> files;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        const auto file = home.path() / "Pictures" / name;
        fs::create_directories(file.parent_path());
        // files.size() is 0, 1 and 2 in turn, so the pictures are 32, 48 and 64 pixels wide and
        // differ in resolution.
        QImage image(32 + 16 * static_cast<int>(files.size()), 32, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        ScanCandidate candidate;
        candidate.module = CorvaneModule::files;
        candidate.kind = CandidateKind::similarImage;
        candidate.displayName = name;
        // The candidate carries the path in its "~/" form, while the file itself is written under
        // the fixture's home folder.
        candidate.path = std::string("~/Pictures/") + name;
        candidate.sizeBytes = static_cast<std::int64_t>(fs::file_size(file));
        candidate.safety = SafetyClassification::reviewRecommended;
        candidate.behavior = RemovalBehavior::moveToTrash;
        // The shared hash is what makes the three candidates one group; it comes back in the
        // plan's key as "similar-image:beef".
        candidate.metadata["perceptualHash"] = "beef";
        images.push_back(candidate);
        files.push_back(file);
    }
    auto model = makeModel();
    const AppScreens screens(*model);
    model->openSimilarImageCompare(images);
    // The comparison may not be there when the call returns, so this waits for the signal and
    // checks the condition again.
    ASSERT_TRUE(waitFor(*model, &CorvaneViewModel::workflowChanged,
                        [&] { return model->pendingSimilarImageCompare() != nullptr; }));
    auto* session = qobject_cast<SimilarImageCompareController*>(screens.reviews().compareSession());
    ASSERT_NE(session, nullptr);
    // The screen must hand out the same object on each read, since a new one would part the sheet
    // from its controller.
    EXPECT_EQ(screens.reviews().compareSession(), session) << "one object per comparison";
    const auto compare = model->pendingSimilarImageCompare();
    // Asks the review model for its plan directly. That does not end the comparison, so the
    // sheet's object can still confirm it below.
    const auto plan = compare->confirmDeletion(FileRemovalAction::moveToTrash);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->groupKey, "similar-image:beef");
    // Taken from the model's own keep state, so the test does not depend on which of the three
    // images it recommends.
    std::vector<std::string> expected;
    for (const auto& item : compare->items()) {
        if (!compare->isKept(item)) expected.push_back(item.path);
    }
    EXPECT_EQ(plan->removalPaths, expected);

    // This is the sheet's own confirmation. It closes the comparison and puts a batch request in
    // its place.
    ASSERT_TRUE(session->confirm(false));
    EXPECT_EQ(model->pendingSimilarImageCompare(), nullptr);
    ASSERT_TRUE(model->pendingBatchActionRequest());
    EXPECT_EQ(model->pendingBatchActionRequest()->scopeName, "Similar images");
    // The plan was made for the Trash, so the request must not offer permanent deletion as well.
    EXPECT_FALSE(model->pendingBatchActionRequest()->allowsPermanentDelete);
    std::vector<std::string> paths;
    for (const auto& candidate : model->pendingBatchActionRequest()->candidates) paths.push_back(candidate.path.value_or(""));
    // Three images less the one kept. The files must all still exist, because nothing is moved
    // until the batch request is confirmed too.
    EXPECT_EQ(paths.size(), 2u);
    for (const auto& file : files) EXPECT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(screens.reviews().compareSession(), nullptr) << "the sheet's object ends with the comparison";
}

// A scanned group of four: the scan keeps keep.png (never a finding) and lists the other three.
// Every row can open the comparison, from its compare button and from "Guided review"; the sheet
// shows all four with the scan's keeper recommended and kept; once the discarded copies are in
// the Trash they leave the lists and the counts. A group of two (one finding) compares too.
TEST_F(CompareSheetViewModelTest, AScannedGroupIsComparedWholeAndMovedImagesLeaveTheLists) {
    // Writes a real PNG and returns its path. The width sets the resolution, which lets a keeper
    // be larger than its copies.
    const auto image = [&](const std::string& name, int width) {
        const auto file = home.path() / "Pictures" / name;
        fs::create_directories(file.parent_path());
        QImage picture(width, 32, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        EXPECT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
        return file;
    };
    // Call image() for the name first: file_size() throws if the file does not exist.
    const auto finding = [&](const std::string& name, const std::string& hash, const std::string& keeper) {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::files;
        candidate.kind = CandidateKind::similarImage;
        candidate.displayName = name;
        candidate.path = "~/Pictures/" + name;
        candidate.sizeBytes = static_cast<std::int64_t>(fs::file_size(home.path() / "Pictures" / name));
        candidate.safety = SafetyClassification::reviewRecommended;
        candidate.behavior = RemovalBehavior::moveToTrash;
        // The keeper is not a finding of its own, so its path and the reasons travel in each
        // copy's metadata. The reasons are one string with a comma between them, which the
        // comparison splits into two.
        candidate.metadata = {{"perceptualHash", hash},
                              {"recommendedKeepPath", "~/Pictures/" + keeper},
                              {"recommendedKeepReasons", "highest resolution candidate,more complete file metadata"}};
        return candidate;
    };
    const fs::path keeper = image("keep.png", 96);
    for (const char* name : {"a.png", "b.png", "c.png"}) image(name, 32);
    image("pair-keep.png", 64);
    image("pair.png", 32);
    const auto filesScanner = std::make_shared<vmtest::OperationsScriptedScanner>();
    // Four findings in two groups, "beef" with three copies and "cafe" with one. The two keepers
    // are named in the metadata and have no finding.
    filesScanner->set({finding("a.png", "beef", "keep.png"), finding("b.png", "beef", "keep.png"),
                       finding("c.png", "beef", "keep.png"), finding("pair.png", "cafe", "pair-keep.png")});
    // Must be set before makeModel(), so that the engine the model is given has this scanner.
    moreScanners = [&](VellScanEngine& engine) { engine.fileScanner = filesScanner; };
    auto model = makeModel();
    ASSERT_TRUE(scan(*model));
    const AppScreens screens(*model);
    auto& reviews = screens.reviews();
    const QString scope = QStringLiteral("report");
    // Reads the page again on each call, so the same helper shows the list both before and after
    // the cleanup.
    const auto rows = [&] { return reviews.resultsPage(scope, 30, 8, 30).value(QStringLiteral("rows")).toList(); };
    ASSERT_EQ(rows().size(), 4);
    for (const auto& row : rows()) {
        EXPECT_TRUE(row.toMap().value(QStringLiteral("compareShown")).toBool()) << row.toMap().value("name").toString().toStdString();
        EXPECT_EQ(row.toMap().value(QStringLiteral("primaryOperation")).toString(), QStringLiteral("openSimilarImageCompare"));
    }
    // Finds a row's id by its displayed name. An unknown name gives an empty string, with which no
    // comparison would open.
    const auto idOf = [&](const std::string& name) {
        const auto index = reviews.index(scope);
        for (std::size_t i = 0; i < index->size(); ++i) {
            if (index->at(i).displayName == name) return QString::fromStdString(index->at(i).id);
        }
        return QString();
    };
    const auto opened = [&] {
        return waitFor(*model, &CorvaneViewModel::workflowChanged, [&] { return model->pendingSimilarImageCompare() != nullptr; });
    };

    // The pair, from its row's "Guided review".
    reviews.runPrimaryAction(scope, idOf("pair.png"));
    ASSERT_TRUE(opened());
    // One finding is enough to compare: the second image is the keeper named in its metadata.
    EXPECT_EQ(model->pendingSimilarImageCompare()->items().size(), 2u);
    // The pair's comparison has to be closed first, or the next opened() would be satisfied by it
    // at once.
    reviews.cancelCompare();

    // Starts from b.png, which is neither the first copy nor the keeper, to show that any row
    // brings up the whole group.
    reviews.compareCandidate(scope, idOf("b.png"));
    ASSERT_TRUE(opened());
    const auto compare = model->pendingSimilarImageCompare();
    std::vector<std::string> names;
    for (const auto& item : compare->items()) names.push_back(item.displayName);
    // keep.png is among them although the scan did not list it.
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b.png", "c.png", "keep.png"}));
    // The metadata says "~/Pictures/keep.png"; the comparison must have turned that into the full
    // path. It is checked both as the recommendation and as the image now kept.
    EXPECT_EQ(compare->recommendedKeepPath(), std::optional<std::string>(keeper.string()));
    EXPECT_EQ(compare->keepPath(), std::optional<std::string>(keeper.string()));
    EXPECT_EQ(compare->keepRecommendationReasons(),
              (std::vector<std::string>{"highest resolution candidate", "more complete file metadata"}));

    auto* session = qobject_cast<SimilarImageCompareController*>(reviews.compareSession());
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(session->confirm(false));
    ASSERT_TRUE(model->pendingBatchActionRequest());
    // The second and last confirmation, the one that moves files. The test above stops before it.
    model->confirmBatchCleanup(*model->pendingBatchActionRequest());
    ASSERT_TRUE(waitForActions(*model));
    // The results are checked one by one, so a failed move shows its own message and not just a
    // file that is still there.
    for (const auto& result : model->actionExecutionResults()) {
        EXPECT_EQ(result.status, ActionExecutionStatus::completed) << result.message;
    }
    for (const char* name : {"a.png", "b.png", "c.png"}) EXPECT_FALSE(fs::exists(home.path() / "Pictures" / name)) << name;
    EXPECT_TRUE(fs::exists(keeper));
    // Gone from the report, the list and the module's count at once.
    ASSERT_TRUE(model->report());
    // Four findings less the three moved copies leave the pair's one. An ASSERT, because the next
    // line reads the first element.
    ASSERT_EQ(model->report()->candidates.size(), 1u);
    EXPECT_EQ(model->report()->candidates[0].displayName, "pair.png");
    // The list is read anew without another scan, so the rows must have followed the report by
    // themselves.
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("pair.png"));
}

} // namespace
} // namespace corvane::app
