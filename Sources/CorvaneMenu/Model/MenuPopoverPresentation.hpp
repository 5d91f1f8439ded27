#pragma once

// Everything the menu-bar popover draws, ready to lay out: every text, symbol name, colour token,
// enabled state, spoken label and sparkline geometry. Built by MenuPopoverPresenter from the
// agent's published values; the QML view binds to it and decides nothing itself. Colours are theme
// tokens ({palette, "brand"}); the view resolves them in the appearance in effect.

#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"
#include "CorvaneCore/Monitoring/MonitorGraph.hpp"
#include "CorvaneUI/Tokens/ThemeTokens.hpp"

namespace corvane::menu {

using ui::ColorGroup;
using ui::ColorRef;

inline constexpr ColorRef kMenuBrand{ColorGroup::palette, "brand"};

struct MenuHealthPill {
    std::string symbol;
    std::string text;  // "Healthy", "Needs Attention", "Critical"
    ColorRef tint = kMenuBrand;
    ColorRef softFill = kMenuBrand;
    std::string accessibilityLabel;  // "Status: Needs Attention"

    bool operator==(const MenuHealthPill&) const = default;
};

struct MenuNote {
    std::string icon;
    std::string text;
    ColorRef tint = kMenuBrand;

    bool operator==(const MenuNote&) const = default;
};

struct MenuSectionLabel {
    std::string text;                  // upper case
    std::optional<std::string> badge;  // the count, only when it is at least 1
    std::string accessibilityLabel;    // "Alerts" or "Alerts, 3"

    bool operator==(const MenuSectionLabel&) const = default;
};

struct MenuEmptyBlock {
    std::string icon;
    std::string title;
    std::string detail;

    bool operator==(const MenuEmptyBlock&) const = default;
};

// A rounded rectangle in the graph's coordinates.
struct MenuGraphBar {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double cornerRadius = 0;

    bool operator==(const MenuGraphBar&) const = default;
};

// A sparkline: the baseline always; with fewer than two points only the placeholder bar, else the
// filled area, the line and a marker on the newest point.
struct MenuGraph {
    MonitorMetricKind metric = MonitorMetricKind::cpuLoadPercent;
    MonitorGraphSize size;
    ColorRef accent = kMenuBrand;
    double baselineY = 0;
    std::optional<MenuGraphBar> placeholder;
    MonitorGraphPath line;
    MonitorGraphPath area;
    std::optional<MonitorGraphPoint> marker;
    std::string accessibilityLabel;  // "CPU load sparkline"
    std::string accessibilityValue;  // "42 percent, rising over 12 samples"

    bool operator==(const MenuGraph&) const = default;
};

struct MenuMonitorRow {
    std::string id;  // the card's id (its kind's raw value)
    std::string symbol;
    ColorRef tint = kMenuBrand;        // icon
    std::string title;
    std::string value;
    ColorRef valueColor = kMenuBrand;  // primary ink without a severity, else the tint
    std::string detail;
    std::optional<MenuGraph> graph;    // only for kinds with a metric
    std::string accessibilityText;

    bool operator==(const MenuMonitorRow&) const = default;
};

struct MenuScheduleRow {
    std::string symbol;  // "calendar" or "alarm.fill" when something is due
    ColorRef symbolColor = kMenuBrand;
    std::string title;   // "Schedule"
    std::string value;
    ColorRef valueColor = kMenuBrand;
    std::string detail;
    std::string accessibilityText;

    bool operator==(const MenuScheduleRow&) const = default;
};

struct MenuAlertRow {
    std::string id;
    std::string symbol;
    ColorRef tint = kMenuBrand;
    ColorRef softFill = kMenuBrand;
    std::string title;
    std::string detail;
    // Present only for alerts that open something: the row is then a button with a chevron.
    std::optional<MenuQuickAction> action;
    std::string accessibilityLabel;  // "<title>. <detail>"
    std::string accessibilityHint;   // empty without an action

    bool operator==(const MenuAlertRow&) const = default;
};

// The filled button above the grid: "Scan" (runs the agent's scan) or, while scanning, "Cancel Scan".
struct MenuPrimaryButton {
    bool cancels = false;
    std::string icon;
    std::string title;
    bool enabled = true;
    std::string tooltip;
    std::string accessibilityLabel;
    std::string accessibilityHint;

    bool operator==(const MenuPrimaryButton&) const = default;
};

// A button of the quick-action grid; pressing it asks the agent for `action`.
struct MenuActionButton {
    MenuQuickAction action = MenuQuickAction::scan;
    std::string icon;
    std::string title;
    bool enabled = true;
    std::string tooltip;
    std::string accessibilityLabel;
    std::string accessibilityHint;
    // Why a disabled button cannot act now (its accessible description ends with it); empty when
    // it is enabled.
    std::string unavailableReason;

    bool operator==(const MenuActionButton&) const = default;
};

enum class MenuFooterAction { openMainApp, refresh, quit };

struct MenuFooterButton {
    MenuFooterAction action = MenuFooterAction::openMainApp;
    std::string icon;
    std::string title;  // also its tooltip and spoken label

    bool operator==(const MenuFooterButton&) const = default;
};

struct MenuPopoverPresentation {
    // Header.
    std::string wordmark;
    std::string statusLine;
    MenuHealthPill healthPill;
    std::optional<std::string> scoreText;  // absent: no score column
    std::string scoreCaption;
    std::string scoreAccessibilityLabel;   // "Health score 87 out of 100"

    // At most one note below the header.
    std::optional<MenuNote> note;

    // Content: the loading block before the first dashboard, else the scroll area.
    bool loading = false;
    std::string loadingText;
    std::string loadingAccessibilityLabel;
    std::vector<MenuMonitorRow> monitorRows;
    std::optional<MenuEmptyBlock> monitorsEmpty;
    MenuScheduleRow schedule;
    MenuSectionLabel alertsLabel;
    std::vector<MenuAlertRow> alerts;
    std::optional<MenuEmptyBlock> alertsEmpty;
    MenuSectionLabel activityLabel;
    std::vector<std::string> activity;
    std::optional<MenuEmptyBlock> activityEmpty;

    // Quick actions.
    std::optional<MenuPrimaryButton> primaryButton;
    std::vector<MenuActionButton> actionButtons;
    std::optional<MenuEmptyBlock> actionsEmpty;
    // Shown below the grid while some button is disabled: the reasons, each once.
    std::string actionsHint;

    std::vector<MenuFooterButton> footer;

    bool operator==(const MenuPopoverPresentation&) const = default;
};

} // namespace corvane::menu
