#pragma once

// One product requirement of one area, with its priority and implementation status: the vocabulary
// of the requirement catalogue and of the release-readiness checks.
// Enumerations follow the naming described in CorvaneModule.hpp (no titles, no list of cases).

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// Case names are lower-case; raw values (and JSON) are upper-case: "P0", "P1", "P2".
enum class RequirementPriority { p0, p1, p2 };

inline constexpr EnumTable<RequirementPriority, 3> kRequirementPriorityNames{{{
    {RequirementPriority::p0, "P0"},
    {RequirementPriority::p1, "P1"},
    {RequirementPriority::p2, "P2"},
}}};

enum class RequirementStatus { notStarted, inProgress, implemented, verified, blocked };

inline constexpr EnumTable<RequirementStatus, 5> kRequirementStatusNames{{{
    {RequirementStatus::notStarted, "notStarted"},
    {RequirementStatus::inProgress, "inProgress"},
    {RequirementStatus::implemented, "implemented"},
    {RequirementStatus::verified, "verified"},
    {RequirementStatus::blocked, "blocked"},
}}};

std::string_view toString(RequirementPriority priority);
std::optional<RequirementPriority> parseRequirementPriority(std::string_view rawValue);
std::string_view toString(RequirementStatus status);
std::optional<RequirementStatus> parseRequirementStatus(std::string_view rawValue);

CORVANE_JSON_ENUM(RequirementPriority, kRequirementPriorityNames)
CORVANE_JSON_ENUM(RequirementStatus, kRequirementStatusNames)

// One requirement. Only the status changes after the record is made; equality compares all five
// fields (so two records differing only in status are not equal).
class CorvaneRequirement {
public:
    CorvaneRequirement() = default;
    CorvaneRequirement(std::string id, CorvaneModule module, RequirementPriority priority, std::string title,
                       RequirementStatus status)
        : id_(std::move(id)), module_(module), priority_(priority), title_(std::move(title)), status_(status) {}

    // Upper-case area code, a hyphen and three digits, such as "DASH-001".
    const std::string& id() const { return id_; }
    CorvaneModule module() const { return module_; }
    RequirementPriority priority() const { return priority_; }
    const std::string& title() const { return title_; }
    RequirementStatus status() const { return status_; }
    void setStatus(RequirementStatus status) { status_ = status; }

    bool operator==(const CorvaneRequirement&) const = default;

private:
    std::string id_;
    CorvaneModule module_ = CorvaneModule::dashboard;
    RequirementPriority priority_ = RequirementPriority::p0;
    std::string title_;
    RequirementStatus status_ = RequirementStatus::notStarted;
};

// {"id", "module", "priority", "title", "status"}, all required; unknown raw values fail.
void to_json(Json& json, const CorvaneRequirement& requirement);
void from_json(const Json& json, CorvaneRequirement& requirement);

} // namespace corvane
