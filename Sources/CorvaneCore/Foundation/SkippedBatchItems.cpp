#include "CorvaneCore/Foundation/SkippedBatchItems.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// The refusal without what names the item ("…in an excluded path: ~/x." → "…in an excluded
// path") and without its full stop, so items skipped for one reason count together.
std::string reasonOf(const std::string& message) {
    std::string reason = message.substr(0, message.find(": "));
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    return reason.empty() ? std::string("Skipped") : reason;
}

// "449 because this item is in an excluded path" for a "Skipped because …" sentence, else
// "3: <sentence>".
std::string countedReason(const std::string& reason, std::int64_t count) {
    constexpr std::string_view skippedBecause = "Skipped because ";
    if (reason.starts_with(skippedBecause)) return std::to_string(count) + " because " + reason.substr(skippedBecause.size());
    return std::to_string(count) + ": " + reason;
}

} // namespace

void SkippedBatchItems::add(std::optional<CorvaneModule> module, const std::string& message) {
    if (count_ == 0) {
        module_ = module;
    } else if (module_ != module) {
        mixedModules_ = true;
    }
    ++count_;
    const std::string reason = reasonOf(message);
    reasonOrder_.emplace(reason, reasonOrder_.size());
    ++reasonCounts_[reason];
}

std::optional<ActivityEvent> SkippedBatchItems::summaryEvent(Date now, std::int64_t itemCount, std::string_view batchName,
                                                             std::string_view batchID) const {
    if (count_ == 0) return std::nullopt;
    std::vector<std::pair<std::string, std::int64_t>> reasons(reasonCounts_.begin(), reasonCounts_.end());
    std::stable_sort(reasons.begin(), reasons.end(), [&](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return reasonOrder_.at(a.first) < reasonOrder_.at(b.first);
    });
    std::string told;
    std::int64_t others = 0;
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        if (i >= namedReasons) {
            others += reasons[i].second;
            continue;
        }
        told += (told.empty() ? "" : "; ") + countedReason(reasons[i].first, reasons[i].second);
    }
    if (others > 0) told += "; " + std::to_string(others) + " for other reasons";

    const std::int64_t total = std::max(itemCount, count_);
    const std::string batch = batchName.empty() ? std::string("items of this batch") : std::string(batchName);
    ActivityEvent event;
    event.date = now;
    event.type = ActivityEventType::actionCompleted;
    if (!mixedModules_) event.module = module_;
    event.message = std::to_string(count_) + " of the " + std::to_string(total) + " " + batch +
                    (count_ == 1 ? " was" : " were") + " skipped: " + told + ". The action audit keeps each skipped item.";
    event.candidateCount = count_;
    event.metadata = {{"status", "skipped"},
                      {std::string(summaryKey), std::string(summaryValue)},
                      {"skippedCount", std::to_string(count_)},
                      {"batchItemCount", std::to_string(total)}};
    if (!batchID.empty()) event.metadata["batchID"] = std::string(batchID);
    return event;
}

} // namespace corvane
