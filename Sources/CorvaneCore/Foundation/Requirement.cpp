/*
 * Converts requirements and their two enumerations to text and JSON and back. Writing and parsing
 * an enumeration go through the same name table from the header, so the two directions cannot
 * drift apart, and text that the table does not resolve comes back as an empty optional.
 */
#include "CorvaneCore/Foundation/Requirement.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

std::string_view toString(RequirementPriority priority) { return kRequirementPriorityNames.name(priority); }

std::optional<RequirementPriority> parseRequirementPriority(std::string_view rawValue) {
    return kRequirementPriorityNames.parse(rawValue);
}

std::string_view toString(RequirementStatus status) { return kRequirementStatusNames.name(status); }

std::optional<RequirementStatus> parseRequirementStatus(std::string_view rawValue) {
    return kRequirementStatusNames.parse(rawValue);
}

void to_json(Json& json, const CorvaneRequirement& requirement) {
    json = Json{{"id", requirement.id()},
                {"module", requirement.module()},
                {"priority", requirement.priority()},
                {"title", requirement.title()},
                {"status", requirement.status()}};
}

void from_json(const Json& json, CorvaneRequirement& requirement) {
    // The new record is built in full before it is assigned, so an exception from any member
    // leaves the caller's requirement as it was.
    requirement = CorvaneRequirement(requireMember<std::string>(json, "id"), requireMember<CorvaneModule>(json, "module"),
                                     requireMember<RequirementPriority>(json, "priority"),
                                     requireMember<std::string>(json, "title"),
                                     requireMember<RequirementStatus>(json, "status"));
}

} // namespace corvane
