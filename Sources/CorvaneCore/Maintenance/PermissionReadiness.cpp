/*
 * Converts the permission checklist and its report to and from JSON, and works out the figures
 * derived from the rows. Decoding goes from the report to its rows and from each row to its
 * enumerations, so one unreadable row makes the whole report unreadable. The derived values are
 * computed from the items on every call and nothing is cached, so they follow a changed list at
 * once.
 */
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

std::string_view toString(PermissionRequirementID id) { return kPermissionRequirementIDNames.name(id); }
std::optional<PermissionRequirementID> parsePermissionRequirementID(std::string_view rawValue) {
    return kPermissionRequirementIDNames.parse(rawValue);
}

std::string_view toString(PermissionReadinessStatus status) { return kPermissionReadinessStatusNames.name(status); }
std::optional<PermissionReadinessStatus> parsePermissionReadinessStatus(std::string_view rawValue) {
    return kPermissionReadinessStatusNames.parse(rawValue);
}

std::string_view toString(PermissionRepairAction action) { return kPermissionRepairActionNames.name(action); }
std::optional<PermissionRepairAction> parsePermissionRepairAction(std::string_view rawValue) {
    return kPermissionRepairActionNames.parse(rawValue);
}

std::optional<PermissionReadinessSeverity> permissionReadinessSeverityFromRawValue(long long rawValue) {
    // The cast does not check its input, so the bounds must match the enumerators 0 to 2. A
    // further severity would need this limit and the one in from_json raised together.
    if (rawValue < 0 || rawValue > 2) return std::nullopt;
    return static_cast<PermissionReadinessSeverity>(rawValue);
}

void to_json(Json& json, const PermissionReadinessSeverity& severity) { json = static_cast<int>(severity); }

void from_json(const Json& json, PermissionReadinessSeverity& severity) {
    if (!json.is_number_integer()) throw CorvaneError("Expected a whole number for PermissionReadinessSeverity.");
    // A value stored as unsigned is compared before the conversion to long long, so
    // 18446744073709551615 is turned away by its size and not by the negative number the
    // conversion would give. A negative value skips that test and fails in the helper's range
    // check.
    const auto parsed = json.is_number_unsigned() && json.get<std::uint64_t>() > 2
                            ? std::nullopt
                            : permissionReadinessSeverityFromRawValue(json.get<long long>());
    if (!parsed) throw CorvaneError("Unknown PermissionReadinessSeverity value.");
    severity = *parsed;
}

namespace {

bool isDone(const PermissionChecklistItem& item) {
    return item.status == PermissionReadinessStatus::ready || item.status == PermissionReadinessStatus::notRequired;
}

// Because blocksParity() and overallStatus() share this test, the overall status is ready exactly
// when blockingItems() is empty.
bool isRequiredWith(const PermissionChecklistItem& item, PermissionReadinessStatus status) {
    return item.severity == PermissionReadinessSeverity::required && item.status == status;
}

} // namespace

bool PermissionChecklistItem::blocksParity() const {
    return isRequiredWith(*this, PermissionReadinessStatus::needsAction) ||
           isRequiredWith(*this, PermissionReadinessStatus::unavailable);
}

std::int64_t PermissionReadinessReport::readyCount() const {
    // Rows marked notRequired are left out here, although completionPercent() counts them as done.
    return std::count_if(items.begin(), items.end(),
                         [](const auto& item) { return item.status == PermissionReadinessStatus::ready; });
}

std::int64_t PermissionReadinessReport::actionRequiredCount() const {
    return std::count_if(items.begin(), items.end(),
                         [](const auto& item) { return item.status == PermissionReadinessStatus::needsAction; });
}

std::vector<PermissionChecklistItem> PermissionReadinessReport::blockingItems() const {
    std::vector<PermissionChecklistItem> blocking;
    std::copy_if(items.begin(), items.end(), std::back_inserter(blocking),
                 [](const auto& item) { return item.blocksParity(); });
    return blocking;
}

std::int64_t PermissionReadinessReport::completionPercent() const {
    if (items.empty()) return 100;
    // Turned into a double first, since whole-number division would give 0 for anything short of
    // complete. With one ready, one notRequired and one needsAction row, 2 / 3 x 100 is 66.67 and
    // gives 67; 1 of 8 is 12.5 and gives 13.
    const auto done = static_cast<double>(std::count_if(items.begin(), items.end(), isDone));
    return static_cast<std::int64_t>(std::round(done / static_cast<double>(items.size()) * 100.0));
}

PermissionReadinessStatus PermissionReadinessReport::overallStatus() const {
    const auto any = [&](PermissionReadinessStatus status) {
        return std::any_of(items.begin(), items.end(), [&](const auto& item) { return isRequiredWith(item, status); });
    };
    // The order decides when both occur: one required row unavailable and another needing action
    // gives unavailable. A recommended row that needs action leaves the status ready while it
    // lowers completionPercent().
    if (any(PermissionReadinessStatus::unavailable)) return PermissionReadinessStatus::unavailable;
    if (any(PermissionReadinessStatus::needsAction)) return PermissionReadinessStatus::needsAction;
    return PermissionReadinessStatus::ready;
}

void to_json(Json& json, const PermissionChecklistItem& item) {
    json = Json{
        {"id", item.id},
        {"title", item.title},
        {"status", item.status},
        {"severity", item.severity},
        {"affectedModules", item.affectedModules},
        {"message", item.message},
        {"recovery", item.recovery},
        {"repairAction", item.repairAction},
        {"metadata", item.metadata},
    };
    // Added after the object is built, so an absent value leaves no key at all instead of a null.
    if (item.systemSettingsURL) json["systemSettingsURL"] = *item.systemSettingsURL;
}

void from_json(const Json& json, PermissionChecklistItem& item) {
    // Filled apart from the target, so a member that throws leaves the caller's item as it was.
    PermissionChecklistItem decoded;
    decoded.id = requireMember<PermissionRequirementID>(json, "id");
    decoded.title = requireMember<std::string>(json, "title");
    decoded.status = requireMember<PermissionReadinessStatus>(json, "status");
    decoded.severity = requireMember<PermissionReadinessSeverity>(json, "severity");
    decoded.affectedModules = requireMember<std::vector<CorvaneModule>>(json, "affectedModules");
    decoded.message = requireMember<std::string>(json, "message");
    decoded.recovery = requireMember<std::string>(json, "recovery");
    decoded.repairAction = requireMember<PermissionRepairAction>(json, "repairAction");
    decoded.systemSettingsURL = optionalMember<std::string>(json, "systemSettingsURL");
    decoded.metadata = requireMember<std::map<std::string, std::string>>(json, "metadata");
    item = std::move(decoded);
}

void to_json(Json& json, const PermissionReadinessReport& report) {
    json = Json{{"generatedAt", dateJson(report.generatedAt)}, {"items", report.items}};
}

void from_json(const Json& json, PermissionReadinessReport& report) {
    // As with a row, the caller's report is replaced only once both members have been read.
    PermissionReadinessReport decoded;
    decoded.generatedAt = requireDate(json, "generatedAt");
    decoded.items = requireMember<std::vector<PermissionChecklistItem>>(json, "items");
    report = std::move(decoded);
}

} // namespace corvane
