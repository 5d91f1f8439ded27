// Folding the findings of several modules at one path into one row (FindingFigures.hpp).

#include <map>

#include "CorvaneCore/Foundation/FindingFigures.hpp"

namespace corvane {

namespace {

// Of two measures of one item, whether `a` is the better: all of it before part of it, then more.
bool measuresBetter(const ScanCandidate& a, const ScanCandidate& b) {
    const bool aWhole = !sizeIsPartial(a);
    if (aWhole != !sizeIsPartial(b)) return aWhole;
    return a.sizeBytes > b.sizeBytes;
}

// The position of the finding that stands for `members` (positions in list order).
std::size_t standingFinding(const FindingNesting& nesting, const std::vector<std::size_t>& members) {
    std::size_t strictest = members.front();
    for (const std::size_t position : members) {
        if (static_cast<int>(nesting.at(position).safety) > static_cast<int>(nesting.at(strictest).safety)) {
            strictest = position;
        }
    }
    return strictest;
}

// That finding with the best measure of `members`.
ScanCandidate foldedFinding(const FindingNesting& nesting, const std::vector<std::size_t>& members,
                            std::size_t standing) {
    std::size_t measured = members.front();
    for (const std::size_t position : members) {
        if (measuresBetter(nesting.at(position), nesting.at(measured))) measured = position;
    }
    ScanCandidate folded = nesting.at(standing);
    const ScanCandidate& measure = nesting.at(measured);
    folded.sizeBytes = measure.sizeBytes;
    const std::string partialKey(sizeIsPartialMetadataKey);
    if (sizeIsPartial(measure)) folded.metadata[partialKey] = "true";
    else folded.metadata.erase(partialKey);
    return folded;
}

} // namespace

std::optional<std::vector<ScanCandidate>> withSharedPathsFolded(const FindingNesting& nesting) {
    const auto& repeats = nesting.repeatedPaths();
    if (repeats.empty()) return std::nullopt;
    // Each repeated path's findings, in list order, by the first position listing it.
    std::map<std::size_t, std::vector<std::size_t>> byPath;
    for (const auto& [position, first] : repeats) {
        auto& members = byPath[first];
        if (members.empty() && !isDiskMapNode(nesting.at(first))) members.push_back(first);
        if (!isDiskMapNode(nesting.at(position))) members.push_back(position);
    }
    std::map<std::size_t, ScanCandidate> standing; // by the position of the finding that stays
    std::vector<bool> dropped(nesting.size(), false);
    for (const auto& [first, members] : byPath) {
        if (members.size() < 2) continue;
        const CorvaneModule module = nesting.at(members.front()).module;
        bool severalModules = false;
        for (const std::size_t position : members) severalModules = severalModules || nesting.at(position).module != module;
        if (!severalModules) continue;
        const std::size_t stays = standingFinding(nesting, members);
        standing.emplace(stays, foldedFinding(nesting, members, stays));
        for (const std::size_t position : members) dropped[position] = position != stays;
    }
    if (standing.empty()) return std::nullopt;
    std::vector<ScanCandidate> folded;
    folded.reserve(nesting.size());
    for (std::size_t position = 0; position < nesting.size(); ++position) {
        if (dropped[position]) continue;
        const auto found = standing.find(position);
        folded.push_back(found != standing.end() ? std::move(found->second) : nesting.at(position));
    }
    return folded;
}

} // namespace corvane
