#include "CorvaneApp/SettingsScreen/SettingsPresenter.hpp"

#include <algorithm>

namespace corvane::app {

namespace {

struct ChecklistStatusLook {
    const char* symbol;
    SettingsTint color;
    const char* tone;
    bool repair;
};

ChecklistStatusLook checklistLook(const PermissionChecklistItem& item) {
    switch (item.status) {
    case PermissionReadinessStatus::ready:
        return {"checkmark.seal.fill", {"palette", "brand"}, "brand", false};
    case PermissionReadinessStatus::needsAction: {
        const char* tone = item.blocksParity() ? "danger" : "energy";
        return {"exclamationmark.triangle.fill", {"palette", tone}, tone, true};
    }
    case PermissionReadinessStatus::unavailable:
        return {"xmark.octagon.fill", {"palette", "danger"}, "danger", true};
    case PermissionReadinessStatus::notRequired:
        return {"minus.circle", {"ink", "tertiary"}, "soft", false};
    }
    return {"circle", {"ink", "tertiary"}, "soft", false};
}

} // namespace

SettingsChecklistBlock SettingsChecklistPresenter::present(const SettingsInput& input) {
    const auto& report = input.permissionReport;
    SettingsChecklistBlock block;
    block.header = {"Permissions", "Setup checklist"};
    const auto percent = report.completionPercent();
    block.readyText = std::to_string(percent) + "% ready";
    block.readyColor = {"palette", report.actionRequiredCount() > 0 ? "energy" : "brand"};
    block.progress = static_cast<double>(std::clamp<std::int64_t>(percent, 0, 100));
    for (std::size_t i = 0; i < report.items.size(); ++i) {
        const auto& item = report.items[i];
        const auto look = checklistLook(item);
        SettingsPermissionRow row;
        row.id = std::string(toString(item.id));
        row.title = item.title;
        row.symbol = look.symbol;
        row.symbolColor = look.color;
        row.pillText = displayLabel(toString(item.status));
        row.pillTone = look.tone;
        row.pillHint = item.message;
        // A row offers a button only for a repair the app has (the publisher names it).
        const auto found = input.repairActionTitles.find(item.id);
        row.hasRepair = look.repair && found != input.repairActionTitles.end();
        if (row.hasRepair) row.repair = {found->second, "", found->second + " for " + item.title, item.recovery};
        row.dividerAfter = i + 1 < report.items.size();
        block.rows.push_back(std::move(row));
    }
    block.repairMessage = input.permissionRepairMessage;
    return block;
}

SettingsWelcomeTourBlock SettingsChecklistPresenter::welcomeTour() {
    return {{"Getting started", "Welcome tour"},
            "sparkles",
            "Replay the setup walkthrough",
            {"Show welcome tour", "", "Show welcome tour", "Reopens the first-run setup walkthrough."}};
}

} // namespace corvane::app
