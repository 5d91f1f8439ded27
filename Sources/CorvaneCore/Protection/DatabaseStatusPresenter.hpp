#pragma once

// Builds the two database status cards from the safety rules and the malware database in force,
// the settings (only automaticUpdatesEnabled is read) and the current time: the safety rules
// card first, the malware signatures card second. Holds no state.

#include <vector>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "CorvaneCore/Safety/DatabaseStatusCards.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"

namespace corvane {

struct DatabaseStatusPresenter {
    std::vector<DatabaseStatusCard> cards(const SafetyRulePayload& safetyRules,
                                          const MalwareDatabasePayload& malwareDatabase,
                                          const CorvaneSettings& settings, Date now) const;
};

} // namespace corvane
