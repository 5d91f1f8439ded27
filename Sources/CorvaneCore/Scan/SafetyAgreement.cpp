#include "CorvaneCore/Scan/SafetyAgreement.hpp"

#include <map>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

int strictness(SafetyClassification safety) { return static_cast<int>(safety); }

// The strictest class met so far and the place it came from.
struct Strictest {
    SafetyClassification safety = SafetyClassification::safeDefault;
    std::string from;

    void meet(SafetyClassification other, const std::string& place) {
        if (from.empty() || strictness(other) > strictness(safety)) {
            safety = other;
            from = place;
        }
    }
    void meet(const Strictest& other) {
        if (!other.from.empty()) meet(other.safety, other.from);
    }
};

// The absolute, standardized place of a finding's path; nothing for what takes no part.
std::optional<std::string> place(const std::string& path, const fs::path& home, const std::string& homeText) {
    if (!(path == "~" || path.starts_with("~/") || path.starts_with("/"))) return std::nullopt;
    const std::string absolute =
        FileSystemUtilities::standardizedPath(FileSystemUtilities::expandingHomeRelativePath(path, home)).string();
    if (FileSystemUtilities::isContained(homeText, absolute)) return std::nullopt; // the home or above it
    return absolute;
}

bool takesPart(const ScanCandidate& candidate) {
    return candidate.path && candidate.kind != CandidateKind::storageNode;
}

} // namespace

std::vector<ScanCandidate> withOneSafetyClassPerPath(std::vector<ScanCandidate> candidates,
                                                     const std::vector<SafetyFloor>& floors, const fs::path& home) {
    const std::string homeText = FileSystemUtilities::standardizedPath(home).string();
    // Each place's own strictest class (several findings or floors may share one place).
    std::map<std::string, Strictest> own;
    std::vector<std::optional<std::string>> places(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!takesPart(candidates[i])) continue;
        places[i] = place(*candidates[i].path, home, homeText);
        if (places[i]) own[*places[i]].meet(candidates[i].safety, *places[i]);
    }
    if (own.empty()) return candidates;
    for (const auto& floor : floors) {
        if (const auto at = place(floor.location.string(), home, homeText)) own[*at].meet(floor.safety, *at);
    }

    // What lies around each place (its listed ancestors) and inside it (its listed descendants).
    std::map<std::string, Strictest> around;
    std::map<std::string, Strictest> inside;
    for (const auto& [at, strictest] : own) {
        for (fs::path up = fs::path(at).parent_path(); !up.empty(); up = up.parent_path()) {
            if (const auto found = own.find(up.string()); found != own.end()) {
                around[at].meet(found->second);
                inside[found->first].meet(strictest);
            }
            if (up == up.root_path()) break;
        }
    }

    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!places[i]) continue;
        Strictest held;
        held.meet(own[*places[i]]);
        if (const auto a = around.find(*places[i]); a != around.end()) held.meet(a->second);
        if (const auto d = inside.find(*places[i]); d != inside.end()) held.meet(d->second);
        auto& candidate = candidates[i];
        if (strictness(held.safety) <= strictness(candidate.safety)) continue;
        candidate.safety = held.safety;
        const std::string shown = FileSystemUtilities::pathRelativeToHome(held.from, home);
        candidate.metadata["safetyFollows"] = shown;
        const std::string sentence =
            held.from == *places[i]
                ? std::string("Another module lists this same item with more care, so it is classed the same.")
                : "Classed like " + shown + ", which lies " +
                      (FileSystemUtilities::isContained(held.from, *places[i]) ? "inside" : "around") + " it.";
        candidate.reason = candidate.reason.empty() ? sentence : candidate.reason + " " + sentence;
    }
    return candidates;
}

} // namespace corvane
