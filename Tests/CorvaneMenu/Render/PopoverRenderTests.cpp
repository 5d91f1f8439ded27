// The popover in its snapshot states: loading; typical (light and dark, and scrolled to its end
// for the alerts and activity); monitor off; scanning; paused polling; reminders due in the store
// edition (scrolled to the schedule row); empty. Each state is written as popover-<state>.png and
// .json by the shared capture writer, and its visible texts must equal the committed fixture
// (CORVANE_UPDATE_MENU_FIXTURES=1 rewrites the fixtures instead). The controls must report the
// right request, and only alerts with an action may.

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/MenuSupport/MenuDashboardRules.hpp"
#include "CorvaneMenu/Model/MenuPopoverPresenter.hpp"
#include "CorvaneMenu/Qml/MenuPopoverPresentationVariant.hpp"
#include "CorvaneMenu/Qt/MenuPopoverPlacement.hpp"
#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::menu {
namespace {

using ui::testing::RenderedScene;

std::vector<MonitorSample> popoverSeries(const std::vector<double>& values) {
    std::vector<MonitorSample> samples;
    for (std::size_t i = 0; i < values.size(); ++i) {
        samples.push_back({dateFromUnixSeconds(1'800'000'000 + static_cast<long long>(i) * 30), values[i]});
    }
    return samples;
}

MenuQuickActionItem* popoverItem(MenuDashboardModel& dashboard, MenuQuickAction action) {
    for (auto& item : dashboard.quickActions) {
        if (item.action == action) return &item;
    }
    return nullptr;
}

MenuPopoverInput popoverTypical() {
    MenuPopoverInput input;
    input.hasRefreshed = true;
    input.formatting = {"", "UTC"};
    MenuDashboardModel d;
    d.statusItemTitle = "Corvane 72";
    d.healthStatus = MenuHealthStatus::attention;
    d.healthScore = 72;  // Watch: the warning status the stage draws
    d.refreshIntervalSeconds = 30;
    d.cards = {
        MenuMonitorCard::make(MenuMonitorKind::storage, "Storage", "18.4 GB available", "of 494.4 GB on the system disk",
                              MenuAlertSeverity::warning),
        MenuMonitorCard::make(MenuMonitorKind::memory, "Memory", "16 GB", "Pressure 38%", std::nullopt),
        MenuMonitorCard::make(MenuMonitorKind::swapHealth, "Swap", "1.2 GB swap", "Low write pressure", std::nullopt),
        MenuMonitorCard::make(MenuMonitorKind::cpu, "CPU", "20%", "8 cores", std::nullopt),
        MenuMonitorCard::make(MenuMonitorKind::battery, "Battery", "76%", "Charging, 412 cycles", std::nullopt),
        MenuMonitorCard::make(MenuMonitorKind::network, "Network", "Wi-Fi", "Down 1.2 MB/s, up 84 KB/s", std::nullopt),
        MenuMonitorCard::make(MenuMonitorKind::devices, "Devices", "2 connected", "1 USB, 1 Bluetooth", std::nullopt),
        MenuMonitorCard::make(MenuMonitorKind::protection, "Protection", "On", "Watching Downloads", std::nullopt),
        MenuMonitorCard::make(MenuMonitorKind::recommendations, "Recommendations", "Available",
                              "Open Corvane for ranked recommendations.", std::nullopt),
    };
    d.alerts = {
        MenuAlertItem::make(MenuAlertKind::lowStorage, "Storage is low", "18.4 GB left on the system disk.",
                            std::nullopt, MenuAlertSeverity::warning),
        MenuAlertItem::make(MenuAlertKind::malwareDetection, "Threat found",
                            "<b>invoice.pdf.app</b> in Downloads can be quarantined.", MenuQuickAction::reviewMalware,
                            MenuAlertSeverity::critical),
    };
    d.quickActions = MenuQuickActionProvider::actions(std::nullopt, {}, CorvaneDistributionPolicy("direct"));
    popoverItem(d, MenuQuickAction::emptyTrash)->enabled = true;
    popoverItem(d, MenuQuickAction::reviewMalware)->enabled = true;
    d.recentActivityMessages = {"VellScan found 2.1 GB to review.", "Moved 14 items to the Trash.",
                                "Quarantined 1 threat.", "Emptied the Trash.", "Updated 3 apps."};
    input.dashboard = d;
    input.scheduleSummary = {dateFromUnixSeconds(1'800'050'400), 0, true};
    input.monitorSamples[MonitorMetricKind::cpuLoadPercent] = popoverSeries({10, 10, 10, 20, 20, 20});
    input.monitorSamples[MonitorMetricKind::storageFreeBytes] =
        popoverSeries({21e9, 20.5e9, 20e9, 19.6e9, 19e9, 18.4e9});
    input.monitorSamples[MonitorMetricKind::memoryUsedBytes] = popoverSeries({9.1e9, 9.4e9, 8.8e9, 9.0e9, 9.2e9});
    input.monitorSamples[MonitorMetricKind::swapUsedBytes] = popoverSeries({1.2e9});
    input.monitorSamples[MonitorMetricKind::batteryPercent] = popoverSeries({70, 72, 73, 75, 76});
    input.monitorSamples[MonitorMetricKind::networkReceiveBytesPerSecond] =
        popoverSeries({2e5, 9e5, 4e5, 1.3e6, 6e5, 1.2e6});
    return input;
}

MenuPopoverInput popoverLoading() { return {}; }

MenuPopoverInput popoverMonitorOff() {
    MenuPopoverInput input = popoverTypical();
    input.monitorDisabled = true;
    input.dashboard->cards.clear();
    input.dashboard->alerts.clear();
    input.dashboard->healthScore.reset();
    input.dashboard->healthStatus = MenuHealthStatus::healthy;
    input.dashboard->resourceMode = MenuMonitorResourceMode::paused;
    input.monitorSamples.clear();
    return input;
}

MenuPopoverInput popoverScanning() {
    MenuPopoverInput input = popoverTypical();
    input.isScanning = true;
    return input;
}

MenuPopoverInput popoverPaused() {
    MenuPopoverInput input = popoverTypical();
    input.dashboard->resourceMode = MenuMonitorResourceMode::paused;
    input.dashboard->resourceReasons = {"A.", "B."};
    input.dashboard->refreshIntervalSeconds = 300;
    return input;
}

MenuPopoverInput popoverReminders() {
    MenuPopoverInput input = popoverTypical();
    input.dashboard->quickActions =
        MenuQuickActionProvider::actions(std::nullopt, {}, CorvaneDistributionPolicy("mac-app-store-free"));
    input.dashboard->alerts.resize(1);
    input.scheduleSummary = {dateFromUnixSeconds(1'800'050'400), 2, false};
    return input;
}

MenuPopoverInput popoverEmpty() {
    MenuPopoverInput input = popoverTypical();
    input.dashboard->healthStatus = MenuHealthStatus::healthy;
    input.dashboard->healthScore = 87;
    input.dashboard->statusItemTitle = "Corvane 87";
    input.dashboard->cards.resize(2);
    input.dashboard->cards[0].severity.reset();
    input.dashboard->alerts.clear();
    input.dashboard->recentActivityMessages.clear();
    input.dashboard->quickActions = {{MenuQuickAction::scan, "Scan", true, "Run VellScan."},
                                     {MenuQuickAction::openCorvane, "Open Corvane", true, "Open the main app."}};
    input.scheduleSummary = MenuScheduleSummary::empty();
    return input;
}

QVariantMap popoverPresentation(const MenuPopoverInput& input) {
    return menuPopoverPresentationVariant(MenuPopoverPresenter::present(input));
}

// Parks the pointer outside the popover, where nothing shows a hover fill.
void popoverParkPointer(RenderedScene& scene) {
    QTest::mouseMove(scene.window(), QPoint(-50, -50));
    QCursor::setPos(scene.window()->mapToGlobal(QPoint(-50, -50)));
    QCoreApplication::processEvents();
}

// Scrolls the content so the named item is at its top ("end": to the bottom).
void popoverReveal(RenderedScene& scene, const QString& objectName) {
    QQuickItem* scroller = scene.item(QStringLiteral("contentScroller"));
    ASSERT_NE(scroller, nullptr);
    const qreal bottom = std::max<qreal>(0, scroller->property("contentHeight").toReal() - scroller->height());
    qreal target = bottom;
    if (objectName != QStringLiteral("end")) {
        QQuickItem* item = scene.item(objectName);
        ASSERT_NE(item, nullptr) << objectName.toStdString();
        target = std::min(bottom, item->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y());
    }
    scroller->setProperty("contentY", target);
    QCoreApplication::processEvents();
}

struct PopoverState {
    const char* name;
    const char* appearance;
    MenuPopoverInput (*input)();
    // What the capture scrolls into view first (an item's objectName or "end"); null: the top.
    const char* reveal = nullptr;
};

class PopoverRender : public ::testing::TestWithParam<PopoverState> {};

TEST_P(PopoverRender, MatchesItsFixture) {
    const auto& state = GetParam();
    RenderedScene scene(QStringLiteral("popover"), QString::fromLatin1(state.appearance),
                        {{QStringLiteral("presentation"), popoverPresentation(state.input())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    EXPECT_EQ(scene.root()->width(), 340);
    popoverParkPointer(scene);
    if (state.reveal) popoverReveal(scene, QString::fromLatin1(state.reveal));
    const QString name = QStringLiteral("popover-%1").arg(QLatin1String(state.name));
    const char* output = std::getenv("CORVANE_RENDER_OUTPUT");
    ASSERT_TRUE(output && *output);
    QDir().mkpath(QString::fromLocal8Bit(output));
    QString error;
    ASSERT_TRUE(ui::writeScreenCapture(scene.window(), QDir(QString::fromLocal8Bit(output)).filePath(name + ".png"), &error))
        << error.toStdString();
    ui::testing::expectTextFixture("CORVANE_MENU_FIXTURES", "CORVANE_UPDATE_MENU_FIXTURES", name,
                                  ui::visibleTexts(scene.window()->contentItem()));
}

INSTANTIATE_TEST_SUITE_P(States, PopoverRender,
                         ::testing::Values(PopoverState{"loading", "light", popoverLoading},
                                           PopoverState{"typical", "light", popoverTypical},
                                           PopoverState{"typical-dark", "dark", popoverTypical},
                                           PopoverState{"monitor-off", "light", popoverMonitorOff},
                                           PopoverState{"scanning", "light", popoverScanning},
                                           PopoverState{"paused", "light", popoverPaused},
                                           PopoverState{"typical-end", "light", popoverTypical, "end"},
                                           PopoverState{"reminders", "light", popoverReminders, "scheduleRow"},
                                           PopoverState{"empty", "light", popoverEmpty}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (auto& ch : name) {
                                 if (ch == '-') ch = '_';
                             }
                             return name;
                         });

// On a 1366 by 768 screen with a top panel the popover gets less height than its content asks
// for: the live content gives way and scrolls, and the quick actions and the whole footer show.
TEST(PopoverOnASmallScreen, ShowsItsWholeFooter) {
    const QVariantMap presentation = popoverPresentation(popoverTypical());
    RenderedScene natural(QStringLiteral("popover"), QStringLiteral("light"),
                          {{QStringLiteral("presentation"), presentation}});
    ASSERT_TRUE(natural.loaded()) << natural.errors().toStdString();
    const int asked = qRound(natural.root()->height());
    const auto placement = menuPopoverPlacement({1300, 2, 24, 24}, {}, {0, 0, 1366, 768}, {0, 28, 1366, 740},
                                                QSize(340, asked));
    ASSERT_LT(placement.height, asked) << "the content fits the screen: nothing to show";

    RenderedScene scene(QStringLiteral("popover"), QStringLiteral("light"),
                        {{QStringLiteral("presentation"), presentation}, {QStringLiteral("fitHeight"), placement.height}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    popoverParkPointer(scene);
    scene.grab(false);
    EXPECT_EQ(qRound(scene.root()->height()), placement.height);
    const QRectF window(0, 0, scene.root()->width(), scene.root()->height());
    for (const char* name : {"footerButton_openMainApp", "footerButton_refresh", "footerButton_quit", "primaryButton"}) {
        QQuickItem* item = scene.item(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        EXPECT_TRUE(window.contains(box)) << name << " ends at " << box.bottom() << " of " << window.bottom();
    }
    QQuickItem* scroller = scene.item(QStringLiteral("contentScroller"));
    ASSERT_NE(scroller, nullptr);
    EXPECT_GT(scroller->property("contentHeight").toReal(), scroller->height()) << "the live content scrolls";
    const char* output = std::getenv("CORVANE_RENDER_OUTPUT");
    ASSERT_TRUE(output && *output);
    QDir().mkpath(QString::fromLocal8Bit(output));
    QString error;
    ASSERT_TRUE(ui::writeScreenCapture(scene.window(), QDir(QString::fromLocal8Bit(output)).filePath("popover-small-screen.png"),
                                       &error))
        << error.toStdString();
}

QStringList popoverCalls(const RenderedScene& scene) { return scene.root()->property("calls").toStringList(); }

void popoverClick(RenderedScene& scene, const QString& objectName) {
    QQuickItem* item = scene.item(objectName);
    ASSERT_NE(item, nullptr) << objectName.toStdString();
    QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(item).toPoint());
    popoverParkPointer(scene);
}

TEST(PopoverControls, EachControlReportsItsRequest) {
    RenderedScene scene(QStringLiteral("popover"), QStringLiteral("light"),
                        {{QStringLiteral("presentation"), popoverPresentation(popoverTypical())}});
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    popoverParkPointer(scene);
    scene.grab(false);

    popoverClick(scene, QStringLiteral("primaryButton"));
    popoverClick(scene, QStringLiteral("actionButton_emptyTrash"));
    popoverClick(scene, QStringLiteral("actionButton_reviewSwap"));  // disabled: nothing
    popoverReveal(scene, QStringLiteral("alertRow_lowStorage"));
    scene.grab(false);
    popoverClick(scene, QStringLiteral("alertRow_lowStorage"));      // no action: nothing
    popoverClick(scene, QStringLiteral("alertRow_malwareDetection"));
    popoverClick(scene, QStringLiteral("footerButton_openMainApp"));
    popoverClick(scene, QStringLiteral("footerButton_refresh"));
    popoverClick(scene, QStringLiteral("footerButton_quit"));
    EXPECT_EQ(popoverCalls(scene),
              (QStringList{"scan", "quickAction:emptyTrash", "quickAction:reviewMalware", "openMainApp", "refresh",
                           "quit"}));

    RenderedScene scanning(QStringLiteral("popover"), QStringLiteral("light"),
                           {{QStringLiteral("presentation"), popoverPresentation(popoverScanning())}});
    ASSERT_TRUE(scanning.loaded()) << scanning.errors().toStdString();
    popoverParkPointer(scanning);
    scanning.grab(false);
    popoverClick(scanning, QStringLiteral("primaryButton"));
    EXPECT_EQ(popoverCalls(scanning), QStringList{"cancel"});
}

} // namespace
} // namespace corvane::menu
