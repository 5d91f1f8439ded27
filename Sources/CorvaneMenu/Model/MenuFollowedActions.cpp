#include "CorvaneMenu/Model/MenuFollowedActions.hpp"

#include <algorithm>
#include <chrono>
#include <limits>
#include <set>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/ActivityStore.hpp"

namespace corvane::menu::MenuFollowedActions {

namespace {

std::string_view followedText(const ActivityEvent& event, std::string_view key) {
    const auto found = event.metadata.find(std::string(key));
    return found == event.metadata.end() ? std::string_view() : std::string_view(found->second);
}

bool followedHandled(const ActivityEvent& event) {
    if (event.type != ActivityEventType::actionCompleted) return false;
    const auto status = followedText(event, "status");
    return status == "completed" || status == ActivityStore::alreadyAbsentStatus;
}

bool followedRestored(const ActivityEvent& event) {
    return event.type == ActivityEventType::actionCompleted &&
           followedText(event, "behavior") == ActivityStore::quarantineRestoreBehavior &&
           followedText(event, "status") == ActivityStore::restoredStatus;
}

// The events at or after `since`, oldest first.
std::vector<const ActivityEvent*> followedSince(Date since, const std::vector<ActivityEvent>& newestFirst) {
    const Date from = std::chrono::floor<std::chrono::seconds>(since);
    std::vector<const ActivityEvent*> events;
    for (auto event = newestFirst.rbegin(); event != newestFirst.rend(); ++event) {
        if (event->date >= from) events.push_back(&*event);
    }
    return events;
}

} // namespace

std::int64_t threatsStanding(std::int64_t found, Date scannedAt, const std::vector<ActivityEvent>& newestFirst) {
    std::int64_t standing = std::max<std::int64_t>(found, 0);
    for (const auto* event : followedSince(scannedAt, newestFirst)) {
        if (followedRestored(*event)) {
            if (standing < std::numeric_limits<std::int64_t>::max()) ++standing;
        } else if (followedHandled(*event) && followedText(*event, "kind") == toString(CandidateKind::malwareThreat)) {
            standing -= std::min(standing, std::max<std::int64_t>(event->candidateCount, 1));
        }
    }
    return standing;
}

ScanReport withoutHandled(ScanReport report, const std::vector<ActivityEvent>& newestFirst) {
    std::set<std::string> handled;
    for (const auto* event : followedSince(report.completedAt, newestFirst)) {
        if (followedRestored(*event)) {
            const auto path = followedText(*event, "originalPath");
            for (const auto& candidate : report.candidates) {
                if (candidate.path && *candidate.path == path) handled.erase(candidate.stableKey());
            }
        } else if (followedHandled(*event)) {
            if (const auto key = followedText(*event, "candidateStableKey"); !key.empty()) handled.emplace(key);
        }
    }
    if (handled.empty()) return report;
    std::erase_if(report.candidates, [&](const ScanCandidate& candidate) { return handled.contains(candidate.stableKey()); });
    return report;
}

} // namespace corvane::menu::MenuFollowedActions
