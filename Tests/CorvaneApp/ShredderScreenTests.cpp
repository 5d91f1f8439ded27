// The shredder page: its presenter's texts, tones and geometry, and its model running a real
// batch on a worker against a temporary home.

#include <QtCore/QThreadPool>
#include <QtCore/QUrl>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include <sys/stat.h>

#include "CorvaneApp/ShredderScreen/ShredderScreenModel.hpp"
#include "CorvaneCore/Actions/UnfinishedShredStore.hpp"
#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneUI/Tokens/ThemeTokens.hpp"
#include "Support/TempDir.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;
using ShredderRowStatus = ShredQueue::ItemStatus;

ShredQueue::QueueItem shredderItem(const std::string& name, ShredderRowStatus status, bool confirmed, std::int64_t size = 1000) {
    ShredQueue::QueueItem item;
    item.id = name;
    item.url = "/home/user/Documents/" + name;
    item.sizeBytes = size;
    item.isConfirmed = confirmed;
    item.status = status;
    return item;
}

ShredderPresentation shredderPresent(const std::vector<ShredQueue::QueueItem>& items, ShredderInput input = {}) {
    static const LocaleFormatters formatters("en_US", FormattingEnvironment{"en_US", "UTC"});
    input.items = &items;
    input.homeDirectory = "/home/user";
    input.formatters = &formatters;
    return ShredderPresenter::present(input);
}

TEST(ShredderPresenterNumbers, PercentAndBarFill) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<std::pair<double, long long>> percents{{0.125, 13}, {0.004, 0}, {0.005, 1}, {1, 100}, {nan, 0}, {inf, 0}, {-inf, 0}};
    for (const auto& [fraction, percent] : percents) EXPECT_EQ(ShredderPresenter::percent(fraction), percent) << fraction;

    const std::vector<std::pair<double, double>> fills{{0, 0}, {-0.3, 0}, {nan, 0}, {inf, 0}, {0.001, 4}, {0.5, 150}, {1, 300}, {1.2, 300}};
    for (const auto& [fraction, width] : fills) EXPECT_EQ(ShredderPresenter::fillWidth(fraction, 300), width) << fraction;
    EXPECT_EQ(ShredderPresenter::fillWidth(1, 2), 4) << "a full bar is never thinner than its caps";
}

TEST(ShredderPresenterRows, StatusDecidesSymbolTonePillAndControl) {
    struct Case {
        ShredderRowStatus status;
        bool confirmed;
        const char* symbol;
        const char* toneName;
        const char* pill;
        const char* pillTone;
        const char* control;
    };
    const std::vector<Case> cases{
        {ShredderRowStatus::queued, false, "doc", "tertiary", "Needs confirm", "neutral", "confirm"},
        {ShredderRowStatus::queued, true, "doc", "danger", "Confirmed", "danger", "undo"},
        {ShredderRowStatus::shredding, true, "cross.case", "warning", "Shredding\u2026", "energy", "spinner"},
        {ShredderRowStatus::shredded, true, "checkmark.circle", "brand", "Shredded", "brand", "remove"},
        {ShredderRowStatus::refused, true, "hand.raised", "danger", "Refused", "danger", "remove"},
        {ShredderRowStatus::failed, false, "exclamationmark.circle", "danger", "Failed", "danger", "remove"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pill);
        const auto p = shredderPresent({shredderItem("a.txt", c.status, c.confirmed)});
        ASSERT_EQ(p.rows.size(), 1u);
        const auto& row = p.rows[0];
        EXPECT_EQ(row.symbol, c.symbol);
        EXPECT_EQ(row.tone.name, c.toneName);
        EXPECT_EQ(row.pillText, c.pill);
        EXPECT_EQ(row.pillTone, c.pillTone);
        EXPECT_EQ(row.control, c.control);
        EXPECT_EQ(row.showsBar, c.status == ShredderRowStatus::shredding);
        EXPECT_EQ(row.detail, "~/Documents/a.txt \u00b7 1 KB");
    }
}

TEST(ShredderPresenterLayout, CountsButtonAlertAndProgressTexts) {
    std::vector<ShredQueue::QueueItem> items{
        shredderItem("a", ShredderRowStatus::queued, true, 1000), shredderItem("b", ShredderRowStatus::queued, true, 2000),
        shredderItem("c", ShredderRowStatus::queued, false), shredderItem("d", ShredderRowStatus::shredded, true), shredderItem("e", ShredderRowStatus::queued, false)};
    ShredderInput input;
    input.passPlan = ShredPassPlan::threePassPattern();
    auto p = shredderPresent(items, input);
    EXPECT_EQ(p.shredButtonText, "Shred 2 Confirmed File(s)");
    EXPECT_EQ(p.alertTitle, "Shred 2 file(s) permanently?");
    EXPECT_NE(p.alertMessage.find("overwritten 3 time(s)"), std::string::npos);
    EXPECT_EQ(p.passPlanAccessibilityValue, "3 passes, alternating pattern ending with random data");
    EXPECT_EQ(p.confirmedSizeText, "3 KB");
    EXPECT_EQ(p.shredAccessibilityValue, "2 file(s), 3 KB");
    EXPECT_TRUE(p.shredEnabled);
    EXPECT_TRUE(p.showsClearQueue);
    EXPECT_EQ(p.queuedUnit, "files queued");
    EXPECT_EQ(p.queueTitle, "5 file(s) \u00b7 6 KB");
    int dividers = 0;
    for (const auto& row : p.rows) dividers += row.showsDivider ? 1 : 0;
    EXPECT_EQ(dividers, 4);
    EXPECT_FALSE(p.rows.back().showsDivider);

    input.isRunning = true;
    input.overallProgress = ShredProgress{"/home/user/Documents/a", 0, 3, 0, 3, 0.5, 0.125};
    p = shredderPresent(items, input);
    EXPECT_EQ(p.progressTitle, "Shredding 1 of 3");
    EXPECT_EQ(p.progressPercent, "13%");
    EXPECT_EQ(p.progressAccessibilityValue, "13 percent");
    EXPECT_EQ(p.progressFileName, "a");
    EXPECT_FALSE(p.shredEnabled);
    EXPECT_FALSE(p.showsClearQueue);
    EXPECT_FALSE(p.showsConfirmedSize);
    EXPECT_FALSE(p.passPlanEnabled);
    EXPECT_FALSE(p.rows[2].controlEnabled) << "Confirm waits for the run";
    EXPECT_TRUE(p.rows[3].controlEnabled) << "a finished row can always be removed";

    input.overallProgress->overallFraction = std::nan("");
    EXPECT_EQ(shredderPresent(items, input).progressPercent, "0%");
}

TEST(ShredderPresenterLayout, EmptyQueueAndOneFile) {
    auto p = shredderPresent({});
    EXPECT_EQ(p.queueTitle, "No files queued");
    EXPECT_EQ(p.queuedAccessibilityValue, "None");
    EXPECT_EQ(p.queuedUnit, "files queued");
    EXPECT_EQ(p.shredButtonText, "Shred Confirmed Files");
    EXPECT_EQ(p.shredAccessibilityValue, "No confirmed files");
    EXPECT_FALSE(p.shredEnabled);
    EXPECT_FALSE(p.showsConfirmedSize);
    EXPECT_FALSE(p.showsClearQueue);
    EXPECT_EQ(p.dropText, "Drag files here");

    ShredderInput input;
    input.isDropTargeted = true;
    p = shredderPresent({shredderItem("a", ShredderRowStatus::queued, false)}, input);
    EXPECT_EQ(p.queuedUnit, "file queued");
    EXPECT_EQ(p.dropText, "Drop to add");
    EXPECT_EQ(p.dropFill.name, "dangerSoft");
}

TEST(ShredderPresenterLayout, TheDirectPageHasTheStandardHeader) {
    const auto& texts = ShredderPresenter::fixedTexts();
    const auto text = [&](const std::string& key) {
        for (const auto& [name, value] : texts) {
            if (name == key) return value;
        }
        return std::string("<missing " + key + ">");
    };
    EXPECT_EQ(text("pageEyebrow"), "Care surface");
    EXPECT_EQ(text("pageTitle"), "Shredder");
    EXPECT_EQ(text("pageSummary"), "Permanent, confirmed deletion for sensitive files.");
}

// Light over dark by relative luminance of the opaque result of `top` drawn over `under`.
double shredderLuminanceOver(const ui::Rgba& top, const ui::Rgba& under) {
    const auto channel = [&](double t, double u) {
        const double c = t * top.alpha + u * (1 - top.alpha);
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(top.red, under.red) + 0.7152 * channel(top.green, under.green) +
           0.0722 * channel(top.blue, under.blue);
}

TEST(ShredderPresenterLayout, TheRestingDropZoneIsRecessedIntoItsPanelButNotBelowThePage) {
    const auto p = shredderPresent({});
    EXPECT_EQ(p.dropFill, (ShredderColor{"surface", "inset", 0.55}));
    const auto group = ui::parseColorGroup(p.dropFill.group);
    ASSERT_TRUE(group);
    const auto fill = ui::colorToken(*group, p.dropFill.name);
    const auto panel = ui::colorToken(ui::ColorGroup::surface, "panel");
    const auto canvas = ui::colorToken(ui::ColorGroup::surface, "canvas");
    ASSERT_TRUE(fill && panel && canvas);
    for (const auto scheme : {ui::ColorScheme::light, ui::ColorScheme::dark}) {
        const auto under = panel->resolved(scheme);
        const double zone = shredderLuminanceOver(fill->resolved(scheme).withOpacity(p.dropFill.opacity), under);
        EXPECT_LT(zone, shredderLuminanceOver(under, under)) << "the zone reads as recessed into its panel";
        EXPECT_GE(zone, shredderLuminanceOver(canvas->resolved(scheme), under)) << "the zone is no darker than the page";
    }
    ShredderInput targeted;
    targeted.isDropTargeted = true;
    EXPECT_EQ(shredderPresent({}, targeted).dropFill, (ShredderColor{"palette", "dangerSoft", 1}));
}

TEST(ShredderRowsModel, UpdatesRowsInPlaceWhileTheirItemsStayTheSame) {
    ShredderRowsModel rows;
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy updates(&rows, &QAbstractItemModel::dataChanged);
    auto p = shredderPresent({shredderItem("a", ShredderRowStatus::queued, true), shredderItem("b", ShredderRowStatus::queued, false)});
    rows.setRows(p.rows);
    EXPECT_EQ(resets.count(), 1);
    p = shredderPresent({shredderItem("a", ShredderRowStatus::shredding, true), shredderItem("b", ShredderRowStatus::queued, false)});
    rows.setRows(p.rows);
    EXPECT_EQ(resets.count(), 1) << "same items: the row items stay";
    EXPECT_EQ(updates.count(), 1);
    const auto roles = rows.roleNames().keys(QByteArrayLiteral("pillText"));
    ASSERT_EQ(roles.size(), 1);
    EXPECT_EQ(rows.data(rows.index(0), roles.front()).toString(), QStringLiteral("Shredding\u2026"));
    rows.setRows({p.rows[1]});
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(rows.rowCount(), 1);
}

// ---- The model, running a real batch.

struct ShredderModelStage {
    corvane::testing::TempDir temp;
    fs::path home = fs::canonical(temp.mkdir("home"));
    QThreadPool pool;

    std::unique_ptr<ShredderScreenModel> make() {
        ShredderScreenModel::Dependencies dependencies;
        dependencies.homeDirectory = home;
        dependencies.activityURL = home / "activity.json";
        dependencies.allowedRoots = std::vector<fs::path>{home};
        dependencies.formatting = {"en_US", "UTC"};
        dependencies.pool = &pool;
        return std::make_unique<ShredderScreenModel>(dependencies);
    }
    fs::path file(const std::string& name, std::size_t size) const {
        std::ofstream(home / name, std::ios::binary) << std::string(size, 'x');
        return home / name;
    }
};

using ShredderLocaleTest = vmtest::OperationsFixture;

TEST_F(ShredderLocaleTest, SizesAreFormattedForTheViewModelsLocaleAndFollowIt) {
    auto vm = makeModel();
    vm->editSetting(QStringLiteral("preferredLocaleIdentifier"), QStringLiteral("de-DE"));
    ShredderModelStage stage;
    auto model = stage.make();
    EXPECT_STREQ(model->formatters().locale.getName(), "en_US") << "without a view model";
    model->setViewModel(vm.get());
    EXPECT_STREQ(model->formatters().locale.getName(), "de_DE");
    vm->editSetting(QStringLiteral("preferredLocaleIdentifier"), QStringLiteral("fr_FR"));
    EXPECT_STREQ(model->formatters().locale.getName(), "fr_FR") << "follows the settings as they change";
    model->addFiles({stage.file("a.bin", 1'500'000)});
    EXPECT_EQ(model->presentation().queueTitle,
              "1 file(s) \u00b7 " + LocaleFormatters("fr_FR", {"en_US", "UTC"}).fileSize(1'500'000));
}

TEST(ShredderScreenModel, RunsTheConfirmedFilesOnAWorkerAndReportsTheBatch) {
    ShredderModelStage stage;
    auto model = stage.make();
    const auto keep = stage.file("keep.txt", 10);
    const auto gone = stage.file("gone.txt", 3'000'000);
    model->addUrls({QUrl::fromLocalFile(QString::fromStdString(gone.string())), QUrl::fromLocalFile(QString::fromStdString(keep.string())),
                    QUrl(QStringLiteral("https://example.invalid/file.txt"))});
    EXPECT_EQ(model->queueMessage(), "Added 2 file(s).") << "only local files count";
    const auto goneID = QString::fromStdString(model->queue().items()[0].id);

    model->requestShred();
    EXPECT_FALSE(model->pendingShredAlert()) << "nothing confirmed yet";
    model->confirmItem(goneID);
    model->requestShred();
    EXPECT_TRUE(model->pendingShredAlert());

    QSignalSpy finished(model.get(), &ShredderScreenModel::runFinished);
    model->startShred();
    EXPECT_FALSE(model->pendingShredAlert());
    EXPECT_TRUE(model->isRunning());
    model->clearQueue();
    EXPECT_EQ(model->queue().items().size(), 2u) << "the queue stays while a run owns it";
    ASSERT_TRUE(finished.wait(20000));

    EXPECT_FALSE(model->isRunning());
    EXPECT_FALSE(model->overallProgress());
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(keep));
    EXPECT_EQ(model->summaryText(), "Shredding complete: 1 shredded (3000000 bytes reclaimed), 0 refused, 0 failed.");
    EXPECT_TRUE(model->summaryCaveat());
    EXPECT_EQ(model->queue().items()[0].status, ShredQueue::ItemStatus::shredded);
    EXPECT_EQ(ActivityStore(stage.home / "activity.json").load().size(), 1u);
    EXPECT_TRUE(model->presentation().showsCompletion);

    model->startShred();
    EXPECT_FALSE(model->isRunning()) << "a finished row never runs again";
    model->clearQueue();
    EXPECT_TRUE(model->queue().empty());
    EXPECT_FALSE(model->summaryText());
    EXPECT_FALSE(model->presentation().showsCompletion);
}

// A record of a shred begun by a process that is gone (this pid under another start time).
UnfinishedShred cutShortRecord(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    auto shred = UnfinishedShredStore::forThisProcess(file.string(), static_cast<std::int64_t>(info.st_size), 3,
                                                      info.st_dev, info.st_ino, std::chrono::system_clock::now());
    shred.processStartTicks += 1;
    return shred;
}

TEST(ShredderScreenModel, AShredCutShortComesBackAsARowToFinishOrRemove) {
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finish" : "remove");
        ShredderModelStage stage;
        const auto store = UnfinishedShredStore::besideActivityLog(stage.home / "activity.json");
        const auto left = stage.file("left.bin", 5000);
        const auto record = cutShortRecord(left);
        store.begin(record);
        const auto vanished = stage.file("vanished.bin", 10);
        store.begin(cutShortRecord(vanished));
        fs::remove(vanished);

        auto model = stage.make();
        ASSERT_EQ(model->queue().items().size(), 1u) << "only the file still in place";
        const auto& item = model->queue().items()[0];
        EXPECT_EQ(item.url, left);
        EXPECT_FALSE(item.isConfirmed);
        EXPECT_EQ(item.message, UnfinishedShredStore::leftInPlaceMessage(record));
        const QString id = QString::fromStdString(item.id);

        if (finish) {
            model->confirmItem(id);
            QSignalSpy finished(model.get(), &ShredderScreenModel::runFinished);
            model->startShred();
            ASSERT_TRUE(finished.wait(20000));
            EXPECT_FALSE(fs::exists(left));
        } else {
            model->removeItem(id);
            EXPECT_TRUE(fs::exists(left)) << "removing the row leaves the file";
        }
        const auto remaining = store.load();
        EXPECT_TRUE(std::none_of(remaining.begin(), remaining.end(),
                                 [&](const UnfinishedShred& shred) { return shred.path == left.string(); }));
        EXPECT_TRUE(stage.make()->queue().empty()) << "the next start lists it no more";
    }
}

} // namespace
} // namespace corvane::app
