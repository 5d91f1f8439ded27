/*
 * Gives the safety classes their text form, their list of cases and the test for automatic
 * selection, with names and cases both drawn from one table.
 */
#include "CorvaneCore/Foundation/SafetyClassification.hpp"

namespace corvane {

std::string_view toString(SafetyClassification safety) { return kSafetyClassificationNames.name(safety); }

std::optional<SafetyClassification> parseSafetyClassification(std::string_view rawValue) {
    return kSafetyClassificationNames.parse(rawValue);
}

const std::array<SafetyClassification, 5>& allSafetyClassifications() {
    // Static, so the returned reference stays valid after the call.
    static constexpr auto cases = kSafetyClassificationNames.allCases();
    return cases;
}

bool isAutoSelectable(SafetyClassification safety) { return safety == SafetyClassification::safeDefault; }

} // namespace corvane
