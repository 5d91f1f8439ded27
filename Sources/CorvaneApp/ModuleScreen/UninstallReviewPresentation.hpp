#pragma once

// What the uninstall review sheet shows for one pending uninstall: every text, count, tone and
// enabled state, ready to bind. Built by UninstallReviewPresenter; plain values, no Qt. A plan may
// list thousands of files, so the file list holds where each row comes from and its texts are
// made when the list shows the row (UninstallReviewPresenter::row).

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

namespace corvane::app {

// One tile of the stats row: a label over a value (and read as exactly that).
struct UninstallReviewStat {
    std::string label;
    std::string value;

    bool operator==(const UninstallReviewStat&) const = default;
};

// A warning row: the running application first, then the plan's warnings in order.
struct UninstallReviewIssue {
    std::string id;
    std::string symbol;
    std::string title;
    std::string detail;

    bool operator==(const UninstallReviewIssue&) const = default;
};

// A row of the file list: the application bundle first, then each related file.
struct UninstallReviewRow {
    std::string id;
    std::string symbol;       // "app" for the bundle, "doc" for the rest
    std::string name;         // one line
    std::string detail;       // the title-cased role, " · ", the path (nothing after it without one)
    std::string sizeText;
    std::string spokenValue;  // the role as written (dashes as blanks), ", ", the size

    bool operator==(const UninstallReviewRow&) const = default;
};

struct UninstallReviewPresentation {
    bool presented = false;
    std::string reviewID;
    std::string accessibilityLabel;
    std::string title;
    std::string subtitle;
    std::string totalText;
    std::vector<UninstallReviewStat> stats;
    std::vector<UninstallReviewIssue> issues;
    std::string fileListEyebrow;
    // The file list's rows: the application itself (`applicationRow`), then positions in the
    // plan's candidates.
    static constexpr std::size_t applicationRow = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> rowSources;
    std::string protectedNote;  // empty when nothing is left behind
    std::string footerNote;
    std::string cancelTitle;
    std::string moveTitle;
    std::string moveSymbol;
    bool moveEnabled = false;
    std::string moveAccessibilityLabel;
    std::string moveAccessibilityHint;

    bool operator==(const UninstallReviewPresentation&) const = default;
};

} // namespace corvane::app
