#pragma once

// The distribution gates and the general-availability checklist of the release tooling. The text
// the code-signing tools print becomes a four-flag assessment, the assessment three gates
// (Developer ID signing, hardened runtime, notarization), and the gate report with four flags the
// five GA items. Pure values: no file, process, network or clock is touched.
//
// JSON: keys are the field names, every key required when read; a gate status other than its
// three raw values (case included) fails to decode.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// unknown is never produced here; it is accepted when read and is not a pass.
enum class DistributionGateStatus { passed, failed, unknown };
inline constexpr EnumTable<DistributionGateStatus, 3> kDistributionGateStatusNames{{{
    {DistributionGateStatus::passed, "passed"},
    {DistributionGateStatus::failed, "failed"},
    {DistributionGateStatus::unknown, "unknown"},
}}};
CORVANE_JSON_ENUM(DistributionGateStatus, kDistributionGateStatusNames)

struct DistributionGateResult {
    std::string name;
    DistributionGateStatus status = DistributionGateStatus::failed;
    std::string message;

    bool operator==(const DistributionGateResult&) const = default;
};

struct DistributionReadinessReport {
    Date generatedAt{};
    std::vector<DistributionGateResult> results;

    bool operator==(const DistributionReadinessReport&) const = default;

    // Every result passed (an empty list is ready).
    bool isReadyForDirectDownload() const;
};

struct CodesignAssessment {
    bool signed_ = false; // "signed" in JSON
    bool hardenedRuntime = false;
    bool developerID = false;
    bool notarized = false;

    bool operator==(const CodesignAssessment&) const = default;
};

struct ReleaseChecklistItem {
    std::string id;
    std::string title;
    bool requiredForGA = false;
    bool satisfied = false;

    bool operator==(const ReleaseChecklistItem&) const = default;
};

struct ReleaseChecklist {
    std::vector<ReleaseChecklistItem> items;

    bool operator==(const ReleaseChecklist&) const = default;

    // Items required for GA and not satisfied, in list order.
    std::vector<ReleaseChecklistItem> remainingRequiredItems() const;
};

struct DistributionReadinessEvaluator {
    // Case-insensitive tests: signed from "authority=" or "valid on disk", hardened runtime from
    // "runtime" or "flags=0x10000", Developer ID from "developer id application", all in the
    // codesign text; notarized when the spctl text holds both "accepted" and "notarized" as whole
    // words (so "unnotarized" never counts as notarized). Never fails.
    static CodesignAssessment parseCodesignOutput(std::string_view codesignOutput, std::string_view spctlOutput);

    // The three gates, always in the order signing, hardened runtime, notarization.
    DistributionReadinessReport evaluate(const CodesignAssessment& assessment, Date now) const;
};

struct ReleaseChecklistBuilder {
    // The five GA items, in the order distribution, backend, privileged-helper, localization,
    // accessibility; every one required; the flags are taken as given.
    ReleaseChecklist build(const DistributionReadinessReport& distributionReport, bool backendConfigured,
                           bool privilegedHelperBuilt, bool localizationComplete, bool accessibilityVerified) const;
};

void to_json(Json& json, const DistributionGateResult& result);
void from_json(const Json& json, DistributionGateResult& result);
void to_json(Json& json, const DistributionReadinessReport& report);
void from_json(const Json& json, DistributionReadinessReport& report);
void to_json(Json& json, const CodesignAssessment& assessment);
void from_json(const Json& json, CodesignAssessment& assessment);
void to_json(Json& json, const ReleaseChecklistItem& item);
void from_json(const Json& json, ReleaseChecklistItem& item);
void to_json(Json& json, const ReleaseChecklist& checklist);
void from_json(const Json& json, ReleaseChecklist& checklist);

} // namespace corvane
