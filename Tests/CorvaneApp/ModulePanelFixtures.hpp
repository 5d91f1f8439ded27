#pragma once

// Findings of the kinds the module panels read: the swap-write finding, a memory contributor and a
// storage-map item, as the silicon-health and storage-map scanners write them.

#include <cstdint>
#include <string>

#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app::paneltest {

inline ScanCandidate swapFinding(Metadata metadata) {
    ScanCandidate swap;
    swap.id = "swap";
    swap.module = CorvaneModule::siliconHealth;
    swap.kind = CandidateKind::ssdSwapWriteRisk;
    swap.displayName = "SSD swap writes";
    swap.metadata = std::move(metadata);
    return swap;
}

// Id "pid-<name>"; the reason is the fallback of a missing recommended control.
inline ScanCandidate processFinding(const std::string& name, std::int64_t bytes,
                                    RemovalBehavior behavior = RemovalBehavior::terminateProcess, Metadata metadata = {}) {
    ScanCandidate process;
    process.id = "pid-" + name;
    process.module = CorvaneModule::siliconHealth;
    process.kind = CandidateKind::memoryPressure;
    process.displayName = name;
    process.sizeBytes = bytes;
    process.behavior = behavior;
    process.reason = "Resident memory above the Silicon Health threshold.";
    process.metadata = std::move(metadata);
    return process;
}

// Id "node-<name>".
inline ScanCandidate mapItem(const std::string& name, std::int64_t bytes) {
    ScanCandidate node;
    node.id = "node-" + name;
    node.module = CorvaneModule::storageMap;
    node.kind = CandidateKind::storageNode;
    node.displayName = name;
    node.sizeBytes = bytes;
    return node;
}

} // namespace corvane::app::paneltest
