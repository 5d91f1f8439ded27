#pragma once

// A finding's review group key (ScanCandidate::groupKey()) appended to a buffer the caller keeps,
// for code that builds the keys of a long list without a string per finding.

#include <string>

namespace corvane {

struct ScanCandidate;

// Appends the candidate's group key to `out` and returns true; appends nothing and returns false
// when the candidate belongs to no group.
bool appendCandidateGroupKey(std::string& out, const ScanCandidate& candidate);

} // namespace corvane
