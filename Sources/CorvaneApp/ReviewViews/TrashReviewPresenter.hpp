#pragma once

// What the Trash review sheet shows: the Trash's items, size and oldest deletion, one row per
// Trash folder, the emptying's button and its confirmation, every text ready to bind. Built once
// per published review by TrashReviewPresenter; plain values, no Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Cleanup/TrashReview.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

struct TrashReviewStat {
    std::string label;
    std::string value;

    bool operator==(const TrashReviewStat&) const = default;
};

// One Trash folder: the home Trash or the Trash folder of another mount.
struct TrashReviewBinRow {
    std::string name;    // "Startup drive trash", "External drive trash"
    std::string path;    // as the finding writes it (~/.local/share/Trash)
    std::string detail;  // "3 items · 12 MB · oldest Mar 1, 2026"
    std::string note;    // the items it cannot empty, when there are any

    bool operator==(const TrashReviewBinRow&) const = default;
};

struct TrashReviewPresentation {
    bool presented = false;
    bool measuring = false;
    std::string title;
    std::string subtitle;
    std::vector<TrashReviewStat> stats;
    std::vector<TrashReviewBinRow> bins;
    std::string emptyNote;    // shown when nothing is in the Trash
    std::string message;      // the last emptying's outcome, or the progress
    std::string closeTitle;
    std::string emptyTitle;
    bool emptyEnabled = false;
    std::string emptyAccessibilityHint;
    // The confirmation, shown while the emptying was requested.
    bool confirming = false;
    std::string confirmTitle;
    std::string confirmMessage;
    std::string confirmButtonTitle;

    bool operator==(const TrashReviewPresentation&) const = default;
};

struct TrashReviewInput {
    bool preparing = false;
    const TrashReview* review = nullptr; // none: nothing measured (yet)
    bool confirming = false;
    bool isExecutingActions = false;
    std::string message;
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
};

struct TrashReviewPresenter {
    static TrashReviewPresentation present(const TrashReviewInput& input);
};

} // namespace corvane::app
