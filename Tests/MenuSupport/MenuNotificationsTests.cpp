// Menu alert notifications: settings gates, the per-kind cooldown within and across calls, the
// history's age and count limits, and an unreadable history moved aside.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

constexpr long long kMenuNotifyNow = 1779264000;

MenuAlertItem menuNotifyAlert(MenuAlertKind kind, std::string title = "t") {
    return MenuAlertItem::make(kind, std::move(title), "d", std::nullopt, MenuAlertSeverity::warning);
}

class MenuNotificationServiceTest : public ::testing::Test {
protected:
    TempDir folder;
    std::filesystem::path file = folder / "support/menu-notification-history.json";
    std::shared_ptr<InMemoryMenuNotificationDeliverer> deliverer = std::make_shared<InMemoryMenuNotificationDeliverer>();
    MenuNotificationService service{MenuNotificationStore(file), deliverer};
    Date now = dateFromUnixSeconds(kMenuNotifyNow);

    std::vector<std::string> reasons(const std::vector<MenuNotificationDecision>& decisions) const {
        std::vector<std::string> out;
        for (const auto& decision : decisions) out.push_back(decision.reason);
        return out;
    }
};

TEST_F(MenuNotificationServiceTest, SettingsGatesTouchNoFile) {
    const std::vector<MenuAlertItem> alerts = {menuNotifyAlert(MenuAlertKind::lowStorage)};
    CorvaneSettings settings;
    settings.menuMonitorEnabled = false;
    settings.notificationsEnabled = false;
    EXPECT_EQ(reasons(service.deliver(alerts, settings, now)), std::vector<std::string>{"menu-monitor-disabled"});
    settings.menuMonitorEnabled = true;
    EXPECT_EQ(reasons(service.deliver(alerts, settings, now)), std::vector<std::string>{"notifications-disabled"});
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(deliverer->deliveredPayloads().empty());
}

TEST_F(MenuNotificationServiceTest, SameKindPairDeliversOnceAndCooldownHoldsAcrossCalls) {
    const std::vector<MenuAlertItem> alerts = {menuNotifyAlert(MenuAlertKind::hungApps, "first"),
                                               menuNotifyAlert(MenuAlertKind::hungApps, "second"),
                                               menuNotifyAlert(MenuAlertKind::lowBattery)};
    EXPECT_EQ(reasons(service.deliver(alerts, {}, now)),
              (std::vector<std::string>{"delivered", "cooldown-active", "delivered"}));
    const auto payloads = deliverer->deliveredPayloads();
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[0].identifier, "corvane.menu.hungApps");
    EXPECT_EQ(payloads[0].alert.title, "first");
    EXPECT_EQ(MenuNotificationStore(file).load().size(), 2u);

    const auto later = now + std::chrono::seconds(3599);
    EXPECT_EQ(reasons(service.deliver({alerts[0]}, {}, later)), std::vector<std::string>{"cooldown-active"});
    EXPECT_EQ(reasons(service.deliver({alerts[0]}, {}, now + std::chrono::seconds(3600))), std::vector<std::string>{"delivered"});
}

// Takes the first payload and refuses every later one, as a notification server that went away
// after showing one alert would.
class MenuNotifyRefusingAfterOne final : public MenuNotificationDelivering {
public:
    void deliver(const MenuNotificationPayload& payload) override {
        if (!accepted.empty()) throw CorvaneError("The notification was not shown.");
        accepted.push_back(payload);
    }
    std::vector<MenuNotificationPayload> accepted;
};

// One alert of a refresh shown, the next refused: the shown one is recorded, so the refreshes
// within its cooldown don't show it again, while the refused one stays due and is shown once the
// notifications work again.
TEST_F(MenuNotificationServiceTest, AnAlertShownBeforeARefusedOneIsRecordedAndTheRefusedOneStaysDue) {
    const std::vector<MenuAlertItem> alerts = {menuNotifyAlert(MenuAlertKind::lowStorage, "shown"),
                                               menuNotifyAlert(MenuAlertKind::thermalPressure, "refused"),
                                               menuNotifyAlert(MenuAlertKind::lowBattery, "after the refusal")};
    auto refusing = std::make_shared<MenuNotifyRefusingAfterOne>();
    const MenuNotificationService flaky{MenuNotificationStore(file), refusing};
    EXPECT_THROW(flaky.deliver(alerts, {}, now), CorvaneError);
    ASSERT_EQ(refusing->accepted.size(), 1u);
    EXPECT_EQ(refusing->accepted[0].alert.title, "shown");
    const auto history = MenuNotificationStore(file).load();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].alertKind, MenuAlertKind::lowStorage);
    EXPECT_EQ(history[0].title, "shown");
    EXPECT_EQ(history[0].deliveredAt, now);

    // The next refresh, 30 s later, with notifications working again.
    EXPECT_EQ(reasons(service.deliver(alerts, {}, now + std::chrono::seconds(30))),
              (std::vector<std::string>{"cooldown-active", "delivered", "delivered"}));
    const auto payloads = deliverer->deliveredPayloads();
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(payloads[0].alert.title, "refused");
    EXPECT_EQ(payloads[1].alert.title, "after the refusal");
    EXPECT_EQ(MenuNotificationStore(file).load().size(), 3u);
}

TEST_F(MenuNotificationServiceTest, HistoryKeepsTheNewest500WithinSevenDays) {
    std::vector<MenuNotificationRecord> records;
    for (int i = 0; i < 600; ++i) {
        records.push_back({makeUUID(), MenuAlertKind::lowStorage, "r", "d", dateFromUnixSeconds(kMenuNotifyNow - 100'000 - i)});
    }
    records.push_back({makeUUID(), MenuAlertKind::lowBattery, "old", "d", dateFromUnixSeconds(kMenuNotifyNow - 604'801)});
    MenuNotificationStore(file).save(records);
    EXPECT_TRUE(service.deliver({}, {}, now).empty());
    const auto kept = MenuNotificationStore(file).load();
    ASSERT_EQ(kept.size(), 500u);
    EXPECT_EQ(kept.front().deliveredAt, dateFromUnixSeconds(kMenuNotifyNow - 100'000));
    EXPECT_EQ(kept.back().deliveredAt, dateFromUnixSeconds(kMenuNotifyNow - 100'499));
}

TEST_F(MenuNotificationServiceTest, UnreadableHistoryIsEmptyAndMovedAside) {
    const std::vector<std::string> bad = {
        R"([{"alertKind":"unknownKind","deliveredAt":"2026-05-20T08:00:00Z","detail":"d","id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"t"}])",
        R"([{"alertKind":"lowStorage","deliveredAt":"2026-05-20T08:00:00.5Z","detail":"d","id":"3F2504E0-4F89-41D3-9A0C-0305E82C3301","title":"t"}])",
        "not json",
    };
    for (const auto& text : bad) {
        std::filesystem::remove_all(folder / "support");
        folder.write("support/menu-notification-history.json", text);
        EXPECT_TRUE(MenuNotificationStore(file).load().empty()) << text;
        EXPECT_EQ(reasons(service.deliver({menuNotifyAlert(MenuAlertKind::lowStorage)}, {}, now)),
                  std::vector<std::string>{"delivered"});
        int aside = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "support")) {
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos) ++aside;
        }
        EXPECT_EQ(aside, 1) << text;
        EXPECT_EQ(MenuNotificationStore(file).load().size(), 1u);
    }
    MenuNotificationStore(file).clear();
    EXPECT_EQ(nlohmann::json::parse(StoreFile::readBytes(file, 1024).bytes), nlohmann::json::array());
}

TEST(MenuNotificationAvailabilityTest, OnlyAppBundles) {
    EXPECT_TRUE(canUseUserNotifications("/opt/Corvane.app"));
    EXPECT_TRUE(canUseUserNotifications("/opt/Corvane.app/"));
    EXPECT_FALSE(canUseUserNotifications("/opt/Corvane.APP"));
    EXPECT_FALSE(canUseUserNotifications("/opt/Corvane"));
}

} // namespace
} // namespace corvane
