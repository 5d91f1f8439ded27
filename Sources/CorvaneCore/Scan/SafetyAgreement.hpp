#pragma once

// One path, one safety class. Modules judge places on their own: Clean may call a cache folder
// safe that Local AI knows holds a model the user is asked about. The one-pass scan therefore
// lets the stricter class hold wherever two findings meet: the same place listed twice, or one
// finding at a folder inside another's, raise both to the stricter class of the two. Modules'
// safety floors (a model store that exists) count as findings here, whether or not their module
// ran. Classes only ever go up; the order of strictness is that of SafetyClassification
// (safeDefault, safeWithAppClosed, reviewRecommended, highRisk, blocked).
//
// Left out, as source and as target: findings without a path, relative paths, storage-map nodes
// (a map of the disk, not an item to clean) and anything at or above the home folder. The relation
// is pairwise on the classes the modules gave: a finding takes the strictest class of what lies at,
// inside or around it, not of its siblings. A raised finding keeps its reason with one sentence
// added that names the place it follows, and records that place in "safetyFollows".

#include <filesystem>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Scan/VellScanModuleScanning.hpp"

namespace corvane {

std::vector<ScanCandidate> withOneSafetyClassPerPath(std::vector<ScanCandidate> candidates,
                                                     const std::vector<SafetyFloor>& floors,
                                                     const std::filesystem::path& home);

} // namespace corvane
