/*
 * Turns the printed output of the code-signing tools into release gates, and those gates plus
 * flags supplied by the caller into a checklist. A caller runs parseCodesignOutput, hands its
 * result to evaluate and passes that report to build; no state is kept between the steps. Only the
 * distribution item of the checklist is derived here, by asking the report whether its gates
 * passed. The JSON functions at the end write and read the same values by key.
 */
#include "CorvaneCore/Backend/Readiness/DistributionReadiness.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/UnicodeText.hpp"

namespace corvane {
namespace {

// Bytes from 0x80 up count as word characters, so a UTF-8 letter outside ASCII next to a word
// joins it instead of ending it. The cast matters where char is signed: such a byte would be
// negative and the comparison could not hold.
bool distributionWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// `word` occurs with no letter, digit or underscore directly before or after it.
bool distributionContainsWord(std::string_view text, std::string_view word) {
    // The search resumes one byte after a rejected hit, so a later whole word is still found. For
    // "notarized", the text "unnotarized notarized" gives a hit at 2, refused because of the "n"
    // before it, then one at 12, which has a space before it and the end of the text after it.
    for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        // Position 0 is tested first so that text[at - 1] is never read before the start; the end
        // test below guards text[end] in the same way.
        const bool startsWord = at == 0 || !distributionWordCharacter(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool endsWord = end == text.size() || !distributionWordCharacter(text[end]);
        if (startsWord && endsWord) return true;
    }
    return false;
}

DistributionGateResult distributionGate(std::string name, bool passed, std::string_view passedMessage,
                                        std::string_view failedMessage) {
    return {std::move(name), passed ? DistributionGateStatus::passed : DistributionGateStatus::failed,
            std::string(passed ? passedMessage : failedMessage)};
}

} // namespace

bool DistributionReadinessReport::isReadyForDirectDownload() const {
    return std::all_of(results.begin(), results.end(),
                       [](const DistributionGateResult& result) { return result.status == DistributionGateStatus::passed; });
}

std::vector<ReleaseChecklistItem> ReleaseChecklist::remainingRequiredItems() const {
    std::vector<ReleaseChecklistItem> remaining;
    std::copy_if(items.begin(), items.end(), std::back_inserter(remaining),
                 [](const ReleaseChecklistItem& item) { return item.requiredForGA && !item.satisfied; });
    return remaining;
}

// The search terms must be written in lower case, since both outputs are lower-cased before being
// searched. A line such as "Authority=Developer ID Application: Example" sets both signed_ and
// developerID.
CodesignAssessment DistributionReadinessEvaluator::parseCodesignOutput(std::string_view codesignOutput,
                                                                        std::string_view spctlOutput) {
    const std::string codesign = lowercased(codesignOutput);
    const std::string spctl = lowercased(spctlOutput);
    const auto has = [&codesign](std::string_view text) { return codesign.find(text) != std::string::npos; };
    CodesignAssessment assessment;
    assessment.signed_ = has("authority=") || has("valid on disk");
    assessment.hardenedRuntime = has("runtime") || has("flags=0x10000");
    assessment.developerID = has("developer id application");
    // Both words must be in the spctl text but need not be adjacent or in a given order:
    // "accepted" with "source=Notarized Developer ID" counts, as the "=" and the space bound the
    // word.
    assessment.notarized = distributionContainsWord(spctl, "accepted") && distributionContainsWord(spctl, "notarized");
    return assessment;
}

DistributionReadinessReport DistributionReadinessEvaluator::evaluate(const CodesignAssessment& assessment,
                                                                     Date now) const {
    // The first gate needs two flags: a signature by another kind of certificate can set signed_
    // but not developerID, and the gate then fails.
    return {now,
            {distributionGate("Developer ID signing", assessment.signed_ && assessment.developerID,
                              "Developer ID signature present.", "Developer ID signature is missing."),
             distributionGate("Hardened runtime", assessment.hardenedRuntime, "Hardened runtime is enabled.",
                              "Hardened runtime is required for direct distribution."),
             distributionGate("Notarization", assessment.notarized, "Notarization ticket is accepted.",
                              "Notarization must pass before public v1.0.")}};
}

ReleaseChecklist ReleaseChecklistBuilder::build(const DistributionReadinessReport& distributionReport,
                                                bool backendConfigured, bool privilegedHelperBuilt,
                                                bool localizationComplete, bool accessibilityVerified) const {
    // Only the first item's flag is computed. If notarization alone failed and the four bool
    // arguments are true, distribution is the one unsatisfied item, and remainingRequiredItems
    // returns just that one.
    return {{
        {"distribution",
         "Built .app, macOS 11+ support, universal architectures, Developer ID signing, hardened runtime, "
         "notarization, DMG checksum, drag-to-Applications flow, signed update manifest, and update package checksum",
         true, distributionReport.isReadyForDirectDownload()},
        {"backend", "Account, update, malware/rule, diagnostics, and sample endpoints configured", true,
         backendConfigured},
        {"privileged-helper", "Privileged helper executable and XPC authorization review complete", true,
         privilegedHelperBuilt},
        {"localization", "Launch strings externalized and localization coverage complete", true, localizationComplete},
        {"accessibility",
         "Keyboard, VoiceOver, high contrast, reduced motion, and destructive confirmation accessibility verified", true,
         accessibilityVerified},
    }};
}

void to_json(Json& json, const DistributionGateResult& result) {
    json = Json{{"name", result.name}, {"status", result.status}, {"message", result.message}};
}

void from_json(const Json& json, DistributionGateResult& result) {
    result.name = requireMember<std::string>(json, "name");
    result.status = requireMember<DistributionGateStatus>(json, "status");
    result.message = requireMember<std::string>(json, "message");
}

void to_json(Json& json, const DistributionReadinessReport& report) {
    json = Json::object();
    json["generatedAt"] = dateJson(report.generatedAt);
    json["results"] = report.results;
}

void from_json(const Json& json, DistributionReadinessReport& report) {
    report.generatedAt = requireDate(json, "generatedAt");
    report.results = requireMember<std::vector<DistributionGateResult>>(json, "results");
}

void to_json(Json& json, const CodesignAssessment& assessment) {
    // signed is a C++ keyword, so the member carries an underscore while the key does not;
    // from_json below must use the same key.
    json = Json{{"signed", assessment.signed_},
                {"hardenedRuntime", assessment.hardenedRuntime},
                {"developerID", assessment.developerID},
                {"notarized", assessment.notarized}};
}

void from_json(const Json& json, CodesignAssessment& assessment) {
    assessment.signed_ = requireMember<bool>(json, "signed");
    assessment.hardenedRuntime = requireMember<bool>(json, "hardenedRuntime");
    assessment.developerID = requireMember<bool>(json, "developerID");
    assessment.notarized = requireMember<bool>(json, "notarized");
}

void to_json(Json& json, const ReleaseChecklistItem& item) {
    json = Json{{"id", item.id}, {"title", item.title}, {"requiredForGA", item.requiredForGA}, {"satisfied", item.satisfied}};
}

void from_json(const Json& json, ReleaseChecklistItem& item) {
    item.id = requireMember<std::string>(json, "id");
    item.title = requireMember<std::string>(json, "title");
    item.requiredForGA = requireMember<bool>(json, "requiredForGA");
    item.satisfied = requireMember<bool>(json, "satisfied");
}

// A single pair whose first part is a string makes the JSON library build an object with one key,
// not an array.
void to_json(Json& json, const ReleaseChecklist& checklist) { json = Json{{"items", checklist.items}}; }

void from_json(const Json& json, ReleaseChecklist& checklist) {
    checklist.items = requireMember<std::vector<ReleaseChecklistItem>>(json, "items");
}

} // namespace corvane
