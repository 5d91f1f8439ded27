#include "CorvaneCore/MenuSupport/MenuDashboardModel.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

MenuMonitorCard MenuMonitorCard::make(MenuMonitorKind kind, std::string title, std::string value, std::string detail,
                                      std::optional<MenuAlertSeverity> severity) {
    return {kind, kind, std::move(title), std::move(value), std::move(detail), severity};
}

void to_json(nlohmann::json& json, const MenuMonitorCard& card) {
    json = nlohmann::json{{"id", card.id}, {"kind", card.kind}, {"title", card.title}, {"value", card.value},
                          {"detail", card.detail}};
    if (card.severity) json["severity"] = *card.severity;
}

void from_json(const nlohmann::json& json, MenuMonitorCard& card) {
    card.id = requireMember<MenuMonitorKind>(json, "id");
    card.kind = requireMember<MenuMonitorKind>(json, "kind");
    card.title = requireMember<std::string>(json, "title");
    card.value = requireMember<std::string>(json, "value");
    card.detail = requireMember<std::string>(json, "detail");
    card.severity = optionalMember<MenuAlertSeverity>(json, "severity");
}

void to_json(nlohmann::json& json, const MenuDashboardModel& model) {
    json = nlohmann::json{{"statusItemTitle", model.statusItemTitle},
                          {"healthStatus", model.healthStatus},
                          {"resourceMode", model.resourceMode},
                          {"refreshIntervalSeconds", model.refreshIntervalSeconds},
                          {"cards", model.cards},
                          {"alerts", model.alerts},
                          {"quickActions", model.quickActions},
                          {"recentActivityMessages", model.recentActivityMessages},
                          {"resourceReasons", model.resourceReasons}};
    if (model.healthScore) json["healthScore"] = *model.healthScore;
}

void from_json(const nlohmann::json& json, MenuDashboardModel& model) {
    model.statusItemTitle = requireMember<std::string>(json, "statusItemTitle");
    model.healthStatus = requireMember<MenuHealthStatus>(json, "healthStatus");
    model.healthScore = optionalMember<std::int64_t>(json, "healthScore");
    model.resourceMode = requireMember<MenuMonitorResourceMode>(json, "resourceMode");
    model.refreshIntervalSeconds = requireMember<double>(json, "refreshIntervalSeconds");
    model.cards = requireMember<std::vector<MenuMonitorCard>>(json, "cards");
    model.alerts = requireMember<std::vector<MenuAlertItem>>(json, "alerts");
    model.quickActions = requireMember<std::vector<MenuQuickActionItem>>(json, "quickActions");
    model.recentActivityMessages = requireMember<std::vector<std::string>>(json, "recentActivityMessages");
    model.resourceReasons = requireMember<std::vector<std::string>>(json, "resourceReasons");
}

} // namespace corvane
