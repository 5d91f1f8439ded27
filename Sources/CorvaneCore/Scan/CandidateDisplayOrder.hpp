#pragma once

// The order in which the one-pass scan shows its findings: by the title of the finding's module
// in the running edition (plain code-point order of the ASCII titles, so Apps, Clean, Cloud,
// Files, Guard, Local AI, Silicon Health, Storage Map, Tune in the full edition), then by display
// name in the current locale ignoring case. Used as a strict weak ordering with stable sorts and
// merges, so findings that tie keep their input order.
//
// Reads the edition and builds the collator once when made; not shareable between threads.

#include <array>
#include <string>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

class CandidateDisplayOrder {
public:
    CandidateDisplayOrder();

    bool operator()(const ScanCandidate& a, const ScanCandidate& b) const;

private:
    std::array<std::string, 25> moduleTitles_;
    LocaleCollator collator_;
};

} // namespace corvane
