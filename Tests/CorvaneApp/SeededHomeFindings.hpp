#pragma once

// What Clean finds in a home made by the seed-home tool, in its scanners' own words: caches, logs,
// two autostart entries whose program is gone (the "Broken login items" group, with the batch
// flow's long description beside its pill) and the Trash (a guided workflow). The screens' layout
// tests show them as a person sees them after a scan.

#include <string>
#include <vector>

#include "ReviewFixtures.hpp"

namespace corvane::app::seededhome {

inline ScanCandidate finding(CandidateKind kind, const std::string& name, std::string path, std::int64_t bytes,
                             SafetyClassification safety, RemovalBehavior behavior, Metadata metadata = {}) {
    auto candidate = reviewtest::reviewCandidate(name, safety, behavior, kind, CorvaneModule::clean, bytes);
    candidate.id = "seeded-" + name;
    candidate.path = std::move(path);
    candidate.metadata = std::move(metadata);
    return candidate;
}

inline std::vector<ScanCandidate> cleanFindings() {
    using K = CandidateKind;
    using S = SafetyClassification;
    using B = RemovalBehavior;
    const Metadata batch{{"manualReviewRequired", "false"}, {"batchCleanupEligible", "true"},
                         {"batchCleanupReason", "missing-login-item-executable"}};
    return {
        finding(K::userCache, "google-chrome", "~/.cache/google-chrome", 41'900'000, S::safeDefault, B::moveToTrash),
        finding(K::userCache, "PhotoForge", "~/.cache/PhotoForge", 205'000, S::safeDefault, B::moveToTrash),
        finding(K::userCache, "thumbnails", "~/.cache/thumbnails", 1'000'000, S::safeDefault, B::moveToTrash),
        finding(K::userLog, "myapp/logs", "~/.local/state/myapp/logs", 8'100'000, S::safeDefault, B::moveToTrash),
        finding(K::userLog, "someapp/logs", "~/.cache/someapp/logs", 3'000'000, S::safeDefault, B::moveToTrash),
        finding(K::brokenLoginItem, "gone.desktop", "~/.config/autostart/gone.desktop", 4'096,
                S::reviewRecommended, B::moveToTrash, batch),
        finding(K::brokenLoginItem, "sync.service", "~/.config/systemd/user/sync.service", 4'096,
                S::reviewRecommended, B::moveToTrash, batch),
        finding(K::trash, "Startup drive trash", "~/.local/share/Trash", 4'096, S::safeDefault,
                B::removePermanently, {{"volumeType", "startup"}}),
    };
}

} // namespace corvane::app::seededhome
