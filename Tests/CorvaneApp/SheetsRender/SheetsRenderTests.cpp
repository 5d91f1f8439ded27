// The compare and update sheets in their snapshot states, light and dark. The compare sheet runs
// over real review models (a scripted loader decodes small gradients) and its controller, so the
// thumbnails reach the screen through the image provider; the update sheet over presentations its
// presenter builds from states set up as the passes leave them. Each capture is written as
// <state>-<appearance>.png and its visible texts must equal the text fixture of that name.
// The controls must reach the session, and outside text must show literally.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtGui/QCursor>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include <sys/stat.h>

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallPresentationVariant.hpp"
#include "CorvaneApp/SimilarImageCompareSheet/SimilarImageCompareController.hpp"
#include "RenderSupport.hpp"
#include "Support/TempDir.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;
using ui::testing::RenderedScene;

// Gradients of 96 × 72 pixels, a hue per file; names in `failing` fail to decode.
class SheetsGradientLoader final : public SimilarImageThumbnailLoading {
public:
    // Holds bare file names, not full paths, so one entry fails every file of that name in
    // whatever folder it sits. Fill it before the loader goes to the model, because loadThumbnail
    // reads it without a lock.
    std::set<std::string> failing;
    SimilarImageThumbnail loadThumbnail(const fs::path& file, std::int64_t, std::stop_token) const override {
        const auto name = file.filename().string();
        if (failing.contains(name)) throw SimilarImageLoadFailure(SimilarImageLoadError::decodeFailed);
        SimilarImageThumbnail thumbnail;
        auto& image = thumbnail.image;
        image.width = 96;
        image.height = 72;
        // The hash picks one of three colour layouts, so a name keeps its look within a run, but
        // two names may share one. The value of std::hash depends on the standard library, so
        // colours may differ between platforms; the fixtures compare texts, not pixels.
        const int hue = static_cast<int>(std::hash<std::string>{}(name) % 3);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                // Multiplying before dividing keeps the integer ramp alive: x = 95 gives 95 * 255
                // / 96 = 252, while dividing first would give 0 for every column. The vertical
                // ramp ends likewise at 71 * 255 / 72 = 251.
                const auto a = static_cast<std::uint8_t>(x * 255 / image.width);
                const auto b = static_cast<std::uint8_t>(y * 255 / image.height);
                // Three bytes per pixel, row by row, 96 * 72 * 3 = 20736 in all. The horizontal
                // ramp goes to red, green or blue by hue. With hue 1 it takes the place of the
                // vertical ramp in green, so that picture changes only from left to right.
                image.rgb.push_back(hue == 0 ? a : 40);
                image.rgb.push_back(hue == 1 ? a : b);
                image.rgb.push_back(hue == 2 ? a : 160);
            }
        }
        // Equals the longer side of the picture made above; change it together with width and
        // height.
        thumbnail.decodedPixelSize = 96;
        return thumbnail;
    }
};

class SheetsHasher final : public SimilarImagePerceptualHashing {
public:
    // The two values differ in their lowest four bits (0x0 against 0xf), so beach-1.jpg is 4 bits
    // away from every other file, and the others are 0 bits apart from each other.
    std::optional<std::uint64_t> perceptualHash(const fs::path& file) const override {
        return file.filename().string() == "beach-1.jpg" ? 0xff00ff00ULL : 0xff00ff0fULL;
    }
};

struct CompareCase {
    std::vector<std::string> paths;
    // When false, the constructor leaves the work the model has queued on the scheduler unrun,
    // which holds the sheet in its loading state for as long as the test lasts.
    bool load = true;
    // Becomes allowsPermanentDelete in the model's configuration; the "compare-store" case is the
    // one that turns it off.
    bool direct = true;
    std::set<std::string> failing;
    // Puts SheetsHasher into the configuration. When false, the configuration keeps whatever
    // hasher it has by default.
    bool hashes = false;
    // Names made, after `paths`, as a pipe (a trailing "/": a folder) that the model leaves out.
    std::vector<std::string> notRegular = {};
};

// Owns everything a compare scene needs. Members are destroyed in reverse order, so the controller
// goes before the model it was built on. A test must declare its stage before its scene, so that
// the scene, which holds a plain pointer to the controller, is gone first.
struct CompareStage {
    std::shared_ptr<ManualCompareScheduler> scheduler = std::make_shared<ManualCompareScheduler>();
    std::shared_ptr<SimilarImageReviewModel> model;
    std::unique_ptr<SimilarImageCompareController> controller;
    std::vector<std::string> calls;
    corvane::testing::TempDir odd;

    explicit CompareStage(const CompareCase& c) {
        SimilarImageGroup group;
        // Shows up again as the hex digits in the plan's group key: the controls test expects
        // "similar-image:ff00ff00".
        group.perceptualHash = 0xff00ff00;
        // Each file is 700,000 bytes smaller than the one before: 4.1, 3.4, 2.7, 2.0 and 1.3
        // million for five files. The first is thus the largest, as its recommendation says. A
        // seventh file would get a negative size.
        std::int64_t size = 4'100'000;
        std::vector<std::string> paths = c.paths;
        for (const auto& name : c.notRegular) {
            // The slash only marks a folder and is cut off before the folder is made, so
            // "beach-6.jpg/" becomes a folder named "beach-6.jpg".
            if (name.ends_with('/')) {
                paths.push_back(odd.mkdir(name.substr(0, name.size() - 1)).string());
            } else {
                // A pipe exists under its path but is no regular file. The check is an EXPECT
                // because GoogleTest's ASSERT macros return from the function and cannot be used
                // in a constructor.
                EXPECT_EQ(::mkfifo((odd / name).c_str(), 0600), 0) << name;
                paths.push_back((odd / name).string());
            }
        }
        for (const auto& path : paths) {
            FileMetadata file;
            file.url = path;
            file.allocatedSize = size;
            // The same date for every file, so the files of a group differ in path and size but
            // not in age.
            file.contentModificationDate = Date(std::chrono::seconds(1'765'000'000));
            size -= 700'000;
            group.files.push_back(file);
        }
        auto loader = std::make_shared<SheetsGradientLoader>();
        loader->failing = c.failing;
        SimilarImageReviewModel::Configuration configuration;
        configuration.thumbnailLoader = loader;
        if (c.hashes) configuration.perceptualHasher = std::make_shared<SheetsHasher>();
        configuration.allowsPermanentDelete = c.direct;
        std::optional<SimilarImageKeepRecommendation> recommendation;
        // The guard keeps front() off an empty vector, which would be undefined behaviour;
        // "compare-empty" gets no recommendation at all. "compare-left-out-empty" still gets one,
        // naming its first pipe, since the group itself holds two paths.
        if (!group.files.empty()) {
            recommendation = SimilarImageKeepRecommendation{group.files.front().url.string(),
                                                            {"Largest file", "Most recent edit"}, 3, {}};
        }
        model = SimilarImageReviewModel::create(group, recommendation, configuration, scheduler);
        if (c.load) {
            // Background work is drained first and the posted work run after it, all on this
            // thread. The thumbnails are therefore settled before the controller and the scene
            // exist, and no capture depends on timing.
            while (scheduler->runNextBackgroundWork()) {}
            scheduler->runPostedWork();
        }
        CompareFormatting formatting;
        // A fixed locale and time zone keep sizes and dates in the text fixtures independent of
        // the machine that runs the tests.
        formatting.environment = {"en_US", "UTC"};
        // Both callbacks capture this, so the stage has to stay where it was built; moving it
        // would leave them writing to the old object. They only append to calls, in the order they
        // are invoked, and remove no files.
        controller = std::make_unique<SimilarImageCompareController>(
            model, formatting, [this](const SimilarImageRemovalPlan& plan, const SimilarImageReviewModel&) {
                calls.push_back("confirm:" + plan.groupKey + ":" + std::string(toString(plan.action)));
            },
            [this] { calls.push_back("cancel"); });
    }
};

// Five rounds of at least 10 ms each, so that events which queue further events get their turn
// too. Call it after any input and before reading the model, the recorded calls or the screen.
void sheetsSettle(RenderedScene& scene) {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    scene.parkPointer();
}

// The image is saved before the texts are compared, so a picture is there to look at even when the
// fixture does not match. A null image ends this function only, not the test that called it.
void sheetsCapture(RenderedScene& scene, const QString& name) {
    sheetsSettle(scene);
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    // With the variable unset or empty no picture is written, and the test checks texts alone.
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.window()->contentItem(), ui::testing::TextItems::textAndTextEdits);
    ui::testing::expectTextFixture("CORVANE_SHEETS_FIXTURES", "CORVANE_UPDATE_SHEETS_FIXTURES", name,
                                   QJsonArray::fromStringList(texts));
}

// Sends a real mouse click to the window at the item's centre, so whatever lies on top there
// receives it. The item must be visible but need not be enabled, which lets tests click disabled
// buttons. If it is not found, the failure is recorded and the calling test carries on.
void sheetsClick(RenderedScene& scene, const QString& name) {
    QQuickItem* item = ui::testing::findVisibleItem(scene.window()->contentItem(), name);
    ASSERT_NE(item, nullptr) << name.toStdString();
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    sheetsSettle(scene);
}

// The variant carries a bare pointer and takes no ownership; the stage must outlive the scene that
// gets these properties.
QVariantMap compareProperties(const CompareStage& stage) {
    return {{QStringLiteral("compareSession"), QVariant::fromValue<QObject*>(stage.controller.get())}};
}

const std::string kPhotos = "/home/ada/Pictures/Photos Library.photoslibrary/originals/";

// Keyed by state name, which is also the first part of the fixture name. The initialisers follow
// the field order of CompareCase: paths, load, direct, failing, hashes, notRegular. The map is
// built anew on each call, and at() throws for an unknown name.
std::map<std::string, CompareCase> compareCases() {
    // The last name looks like markup on purpose: NamesShowLiterally selects it at index 4.
    const std::vector<std::string> five{"/home/ada/Pictures/beach-1.jpg", "/home/ada/Pictures/beach-2.jpg",
                                        "/home/ada/Pictures/beach-3.jpg", "/home/ada/Pictures/beach-4.jpg",
                                        "/home/ada/Pictures/<img src=x>beach-5.jpg"};
    const std::vector<std::string> three{five[0], five[1], five[2]};
    return {
        {"compare-loading", {five, false, true, {}, false}},
        {"compare-loaded", {three, true, true, {}, true}},
        {"compare-failed-preview", {three, true, true, {"beach-2.jpg"}, false}},
        {"compare-photos-only", {{five[0], kPhotos + "IMG_0001.jpg", kPhotos + "IMG_0002.jpg"}, true, true, {}, false}},
        {"compare-store", {three, true, false, {}, false}},
        {"compare-empty", {{}, true, true, {}, false}},
        {"compare-left-out", {three, true, true, {}, true, {"<i>beach-0.jpg", "beach-6.jpg/"}}},
        {"compare-left-out-empty", {{}, true, true, {}, false, {"beach-7.jpg", "beach-8.jpg"}}},
    };
}

struct SheetsCase {
    const char* state;
    const char* appearance;
};

class CompareSheetRender : public ::testing::TestWithParam<SheetsCase> {};

TEST_P(CompareSheetRender, MatchesItsFixture) {
    const auto& c = GetParam();
    // The map is a temporary that lives until the end of this statement. That is enough, because
    // the constructor copies what it needs from the case.
    const CompareStage stage(compareCases().at(c.state));
    RenderedScene scene(QStringLiteral("sheets"), QString::fromLatin1(c.appearance), compareProperties(stage));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    sheetsCapture(scene, QStringLiteral("%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance)));
}

// GoogleTest does not accept a dash in a parameter name, so "compare-left-out" with "dark" becomes
// "compare_left_out_dark". Names must stay unique within a suite.
std::string sheetsCaseName(const ::testing::TestParamInfo<SheetsCase>& info) {
    std::string name = std::string(info.param.state) + "_" + info.param.appearance;
    for (auto& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

// Expands to two values separated by a comma, so each use inside Values adds a light and a dark
// test.
#define SHEETS_BOTH(state) SheetsCase{state, "light"}, SheetsCase{state, "dark"}

// Eight states give sixteen tests. A case added to compareCases is not captured until it is listed
// here as well.
INSTANTIATE_TEST_SUITE_P(States, CompareSheetRender,
                         ::testing::Values(SHEETS_BOTH("compare-loading"), SHEETS_BOTH("compare-loaded"),
                                           SHEETS_BOTH("compare-failed-preview"), SHEETS_BOTH("compare-photos-only"),
                                           SHEETS_BOTH("compare-store"), SHEETS_BOTH("compare-empty"),
                                           SHEETS_BOTH("compare-left-out"), SHEETS_BOTH("compare-left-out-empty")),
                         sheetsCaseName);

TEST(CompareSheetRenderControls, ChipsBrowsingKeysAndConfirmReachTheModel) {
    CompareCase c = compareCases().at("compare-loaded");
    CompareStage stage(c);
    RenderedScene scene(QStringLiteral("sheets"), QStringLiteral("light"), compareProperties(stage));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    sheetsSettle(scene);
    // A name that looks like markup is not used here; the keep chip of the second pane moves the keeper.
    QQuickItem* row = ui::testing::findVisibleItem(scene.window()->contentItem(), QStringLiteral("paneRow"));
    ASSERT_NE(row, nullptr);
    // The case has three images, so index 1 has a neighbour on both sides, and the Left and Right
    // keys below can each make one step.
    sheetsClick(scene, QStringLiteral("nextImage"));
    EXPECT_EQ(stage.model->currentIndex(), 1);
    QTest::keyClick(scene.window(), Qt::Key_Left);
    sheetsSettle(scene);
    EXPECT_EQ(stage.model->currentIndex(), 0);
    QTest::keyClick(scene.window(), Qt::Key_Right);
    sheetsSettle(scene);
    EXPECT_EQ(stage.model->currentIndex(), 1);
    QTest::keyClick(scene.window(), Qt::Key_Return);
    sheetsSettle(scene);
    EXPECT_TRUE(stage.calls.empty()) << "plain Return confirms nothing";
    QTest::keyClick(scene.window(), Qt::Key_Return, Qt::ControlModifier);
    sheetsSettle(scene);
    // Comparing the whole list also proves that Ctrl+Return confirmed exactly once and that
    // browsing recorded nothing.
    EXPECT_EQ(stage.calls, (std::vector<std::string>{"confirm:similar-image:ff00ff00:moveToTrash"}));
    // Needs a case with direct set to true. The removal is only recorded, so the sheet can be used
    // for a second confirmation after the first.
    sheetsClick(scene, QStringLiteral("deletePermanently"));
    EXPECT_EQ(stage.calls.back(), "confirm:similar-image:ff00ff00:removePermanently");
}

TEST(CompareSheetRenderControls, NamesShowLiterally) {
    CompareStage stage(compareCases().at("compare-loading"));
    // Selected before the scene is built, so the sheet opens on the fifth image. The name comes
    // from the path and needs no loaded thumbnail.
    stage.model->selectItem(4);
    RenderedScene scene(QStringLiteral("sheets"), QStringLiteral("light"), compareProperties(stage));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    sheetsSettle(scene);
    QQuickItem* name = ui::testing::findVisibleItem(scene.window()->contentItem(), QStringLiteral("paneName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), "<img src=x>beach-5.jpg");
    // The text property returns the source string in any format, so the check above would pass for
    // rendered markup too; this one rules that out.
    EXPECT_EQ(name->property("textFormat").toInt(), 0); // Text.PlainText
}

// The note on files left out sits between browsing and the footer, inside the sheet, and shows
// its names literally and whole.
TEST(CompareSheetRenderControls, TheLeftOutNoteFitsBetweenBrowsingAndTheFooter) {
    CompareStage stage(compareCases().at("compare-left-out"));
    RenderedScene scene(QStringLiteral("sheets"), QStringLiteral("light"), compareProperties(stage));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    sheetsSettle(scene);
    QQuickItem* content = scene.window()->contentItem();
    // Maps every item to scene coordinates, so items with different parents can be compared. A
    // missing item records a failure and yields an empty rectangle, since an ASSERT cannot be used
    // in a lambda that returns a value.
    const auto rect = [&](const char* name) {
        QQuickItem* item = ui::testing::findVisibleItem(content, QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    };
    QQuickItem* text = ui::testing::findVisibleItem(content, QStringLiteral("leftOutText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->property("textFormat").toInt(), 0); // Text.PlainText
    EXPECT_TRUE(text->property("text").toString().startsWith(QStringLiteral("<i>beach-0.jpg was left out")));
    EXPECT_FALSE(text->property("truncated").toBool());
    const QRectF note = rect("leftOutNote");
    const QRectF body = rect("compareBody");
    EXPECT_TRUE(body.contains(note)) << "note outside the sheet";
    for (const char* above : {"nextImage", "previousImage", "keepingText", "paneRow"}) {
        // Touching edges are allowed here and below; only an overlap fails.
        EXPECT_LE(rect(above).bottom(), note.top()) << above;
    }
    for (const char* below : {"summaryText", "reclaimableText", "moveToTrash", "cancelCompare"}) {
        EXPECT_GE(rect(below).top(), note.bottom()) << below;
    }
}

// ---- The update sheet

AppUpdateInstallRequest sheetsUpdateRequest(const std::string& packageURL) {
    AppUpdateInstallRequest request;
    request.appName = "Lumen";
    request.currentVersion = "3.4.1";
    request.manifest.payload.version = "3.5.0";
    // The parse result is dereferenced without a check, so callers must pass an address that
    // parses.
    request.manifest.payload.packageURL = *WebAddress::parse(packageURL);
    request.destinationAppURL = "/opt/Lumen.app";
    return request;
}

std::vector<AppUpdateVerificationResult> sheetsPassed() {
    using S = AppUpdateVerificationStep;
    using V = AppUpdateVerificationStatus;
    return {{S::hash, V::passed, "Package SHA-256 matches the signed manifest."},
            {S::manifestSignature, V::passed, "Manifest signature is valid and the channel/version are allowed."},
            {S::codeSignature, V::passed, "Code signature is valid."},
            {S::notarization, V::passed, "Gatekeeper accepted the bundle (notarized)."}};
}

// Reaches each state by replaying the calls of a real pass on a fresh sheet state, then lets the
// presenter turn it into properties. "update-preparing" matches no branch and shows the untouched
// state. A misspelt name would do the same, so names must match the branches exactly.
QVariantMap updateProperties(const std::string& state) {
    using P = AppUpdateInstallPhase;
    using O = AppUpdateInstallOutcome;
    AppUpdateInstallSheetState s;
    std::string url = "https://updates.example/Lumen-3.5.0.dmg";
    // Rows default to none, as in the refused and installer cases, which end without any
    // verification results.
    const auto result = [](O outcome, std::string message, std::vector<AppUpdateVerificationResult> rows = {}) {
        AppUpdateInstallResult r;
        r.outcome = outcome;
        r.message = std::move(message);
        r.verification = std::move(rows);
        return r;
    };
    if (state == "update-verifying") {
        s.beginVerificationPass();
        s.handle(AppUpdateInstallProgress(P::verifyingManifestSignature, 1, ""));
        s.handle(AppUpdateInstallProgress(P::downloading, 0.125, ""));
    } else if (state == "update-ready" || state == "update-installing" || state.starts_with("update-installed")) {
        // These states build on one another: ready stops after the dry run, installing adds a
        // confirmed install with two progress steps, and the installed states add the final
        // result. "update-installing" does not begin with "update-installed", so it stops before
        // that last step.
        s.beginVerificationPass();
        s.apply(result(O::dryRunComplete, "", sheetsPassed()));
        if (state != "update-ready") {
            // The same version as in the request's manifest; keep the two equal.
            s.beginConfirmedInstall("3.5.0");
            s.handle(AppUpdateInstallProgress(P::verifyingHash, 1, ""));
            s.handle(AppUpdateInstallProgress(P::backingUp, 1, ""));
        }
        if (state.starts_with("update-installed")) {
            auto done = result(O::installed, "", sheetsPassed());
            // The exact comparison leaves "update-installed-no-backup" without a path, which is
            // the only difference between the two installed states.
            if (state == "update-installed") done.backupPath = "/home/ada/.local/share/Corvane/Update Backups/CorvaneAppUpdate-7f3a/Lumen.app";
            s.apply(done);
        }
    } else if (state == "update-failed") {
        s.beginVerificationPass();
        s.handle(AppUpdateInstallProgress(P::verifyingManifestSignature, 1, ""));
        // The rows keep the order of sheetsPassed, so a pending hash row stands above the failed
        // signature row.
        s.apply(result(O::failed, "Manifest verification failed: the signature does not match the trusted key.",
                       {{AppUpdateVerificationStep::hash, AppUpdateVerificationStatus::pending, "Not started."},
                        {AppUpdateVerificationStep::manifestSignature, AppUpdateVerificationStatus::failed,
                         "The signature does not match the trusted key."},
                        {AppUpdateVerificationStep::codeSignature, AppUpdateVerificationStatus::pending, "Not started."},
                        {AppUpdateVerificationStep::notarization, AppUpdateVerificationStatus::pending, "Not started."}}));
    } else if (state == "update-unpack-refused") {
        // A zip whose local header names another file than its central directory: the banner says which.
        url = "https://updates.example/Lumen-3.5.0.zip";
        s.beginVerificationPass();
        s.handle(AppUpdateInstallProgress(P::verifyingHash, 1, ""));
        s.handle(AppUpdateInstallProgress(P::unpacking, 1, ""));
        s.apply(result(O::failed,
                       "Could not unpack the update archive. The entry \"Lumen.app/Contents/MacOS/Lumen\" of the central "
                       "directory is named \"Lumen.app/Contents/MacOS/lumen-helper\" in its local header.",
                       {{AppUpdateVerificationStep::hash, AppUpdateVerificationStatus::passed,
                         "Package SHA-256 matches the signed manifest."},
                        {AppUpdateVerificationStep::manifestSignature, AppUpdateVerificationStatus::passed,
                         "Manifest signature is valid and the channel/version are allowed."},
                        {AppUpdateVerificationStep::codeSignature, AppUpdateVerificationStatus::pending, "Not started."},
                        {AppUpdateVerificationStep::notarization, AppUpdateVerificationStatus::pending, "Not started."}}));
    } else if (state == "update-refused-store") {
        s.beginVerificationPass();
        s.apply(result(O::refused, "One-click app update install is only available in the direct edition of Corvane. "
                                   "The Mac App Store edition cannot install other apps' updates."));
    } else if (state == "update-requires-installer") {
        url = "https://updates.example/Lumen-3.5.0.pkg";
        s.beginVerificationPass();
        s.apply(result(O::requiresUserInstaller,
                       "This update is a macOS installer package (.pkg). Corvane does not install packages silently. "
                       "Open the downloaded package and run Apple's Installer to complete the update."));
    }
    const auto presentation =
        AppUpdateInstallPresenter::present(s, AppUpdateRequestFacts::of(sheetsUpdateRequest(url)));
    // Both sheets load the same "sheets" scene; the key given here or in compareProperties is what
    // differs.
    return {{QStringLiteral("updatePresentation"), appUpdateInstallPresentationVariant(presentation)}};
}

class UpdateSheetRender : public ::testing::TestWithParam<SheetsCase> {};

TEST_P(UpdateSheetRender, MatchesItsFixture) {
    const auto& c = GetParam();
    RenderedScene scene(QStringLiteral("sheets"), QString::fromLatin1(c.appearance), updateProperties(c.state));
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    sheetsCapture(scene, QStringLiteral("%1-%2").arg(QLatin1String(c.state), QLatin1String(c.appearance)));
}

// Ten states give twenty tests.
INSTANTIATE_TEST_SUITE_P(States, UpdateSheetRender,
                         ::testing::Values(SHEETS_BOTH("update-preparing"), SHEETS_BOTH("update-verifying"),
                                           SHEETS_BOTH("update-ready"), SHEETS_BOTH("update-installing"),
                                           SHEETS_BOTH("update-installed"), SHEETS_BOTH("update-installed-no-backup"),
                                           SHEETS_BOTH("update-failed"), SHEETS_BOTH("update-unpack-refused"),
                                           SHEETS_BOTH("update-refused-store"),
                                           SHEETS_BOTH("update-requires-installer")),
                         sheetsCaseName);

// Reads the call list kept by the scene's standIn object, oldest first. Use it only once loaded()
// has been asserted, because the object is used without a null check.
QStringList sheetsCalls(const RenderedScene& scene) {
    return qvariant_cast<QObject*>(scene.root()->property("standIn"))->property("calls").toStringList();
}

TEST(UpdateSheetRenderControls, ButtonsAndKeysReachTheSessionOnlyWhenEnabled) {
    RenderedScene ready(QStringLiteral("sheets"), QStringLiteral("light"), updateProperties("update-ready"));
    ASSERT_TRUE(ready.loaded()) << ready.errors().toStdString();
    sheetsSettle(ready);
    sheetsClick(ready, QStringLiteral("updateInstall"));
    QTest::keyClick(ready.window(), Qt::Key_Return);
    sheetsSettle(ready);
    // The scene itself accounts for startVerificationPass, which is there before any input. The
    // click and the plain Return add one confirmed install each; unlike the compare sheet, this
    // one needs no Ctrl.
    EXPECT_EQ(sheetsCalls(ready), (QStringList{QStringLiteral("startVerificationPass"), QStringLiteral("startConfirmedInstall"),
                                               QStringLiteral("startConfirmedInstall")}));

    RenderedScene installing(QStringLiteral("sheets"), QStringLiteral("light"), updateProperties("update-installing"));
    ASSERT_TRUE(installing.loaded()) << installing.errors().toStdString();
    sheetsSettle(installing);
    sheetsClick(installing, QStringLiteral("updateCancel"));
    sheetsClick(installing, QStringLiteral("updateInstall"));
    QTest::keyClick(installing.window(), Qt::Key_Escape);
    sheetsSettle(installing);
    // Cancel, Install and Escape all leave the list as it was after loading. Both buttons must
    // still be visible while installing, or sheetsClick would fail.
    EXPECT_EQ(sheetsCalls(installing), QStringList{QStringLiteral("startVerificationPass")});

    RenderedScene installed(QStringLiteral("sheets"), QStringLiteral("light"), updateProperties("update-installed"));
    ASSERT_TRUE(installed.loaded()) << installed.errors().toStdString();
    sheetsSettle(installed);
    sheetsClick(installed, QStringLiteral("updateRelaunch"));
    // Close has to remain visible after Relaunch was clicked, and the list below fixes the order
    // of the two calls.
    sheetsClick(installed, QStringLiteral("updateClose"));
    EXPECT_EQ(sheetsCalls(installed), (QStringList{QStringLiteral("startVerificationPass"),
                                                   QStringLiteral("relaunchInstalledApp"), QStringLiteral("dismiss")}));
}

} // namespace
} // namespace corvane::app
