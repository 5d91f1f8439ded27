#pragma once

// Everything the shredder page shows, from the queue, the run's state and the edition: texts,
// tones (theme token pairs), enabled and shown flags, and accessibility texts. Built once per
// change of the screen model's state, never per draw.
//
// Percentages are the fraction times 100 rounded half away from zero; a fraction that is not a
// finite number reads "0%" and draws an empty bar (the executor's fractions stay within 0...1, so
// only a fault could send one). Byte counts use the decimal file style.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CorvaneCore/Actions/ShredQueue.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

// A theme colour: group ("ink", "palette", "surface"), name and opacity.
struct ShredderColor {
    std::string group;
    std::string name;
    double opacity = 1;
    bool operator==(const ShredderColor&) const = default;
};

// A row's path-and-size line, made once per item: a queued file's path and size never change,
// and formatting them costs far more than the rest of its row. Kept by the screen model across
// presentations (keyed by item id).
class ShredderRowTexts {
public:
    explicit ShredderRowTexts(const LocaleFormatters& formatters) : formatters_(formatters) {}
    const std::string& detail(const ShredQueue::QueueItem& item, const std::filesystem::path& home);
    // Forgets the lines made so far (the formatters changed).
    void clear() { details_.clear(); }

private:
    const LocaleFormatters& formatters_;
    std::unordered_map<std::string, std::string> details_;
};

struct ShredderInput {
    bool directEdition = true;
    const std::vector<ShredQueue::QueueItem>* items = nullptr;
    ShredPassPlan passPlan = ShredPassPlan::singleRandom();
    bool isRunning = false;
    std::optional<ShredProgress> overallProgress;
    std::optional<std::string> summaryText;
    std::optional<std::string> summaryCaveat;
    bool isDropTargeted = false;
    std::optional<std::string> queueMessage;
    bool pendingShredAlert = false;
    std::filesystem::path homeDirectory;
    const LocaleFormatters* formatters = nullptr;
    ShredderRowTexts* sizeTexts = nullptr;  // none: every size is formatted anew
};

struct ShredderRow {
    std::string id;
    std::string fileName;
    std::string detail;  // display path · size
    std::string message;
    std::string symbol;
    ShredderColor tone;
    std::string pillText;
    std::string pillTone;
    std::string control;  // "confirm", "undo", "spinner" or "remove"
    bool controlEnabled = true;
    std::string controlText;
    std::string controlAccessibilityLabel;
    std::string controlAccessibilityHint;
    bool showsBar = false;
    double fraction = 0;
    std::string barAccessibilityLabel;
    std::string barAccessibilityValue;
    bool showsDivider = false;
};

struct ShredderPresentation {
    bool directEdition = true;

    // Hero.
    std::string heroEyebrow;
    bool showsPulse = false;
    int queuedCount = 0;
    std::string queuedUnit;
    std::string queuedAccessibilityValue;
    std::string heroSubtitle;

    // Pass plan.
    int passPlanIndex = 0;  // 0: one random pass, 1: three passes
    bool passPlanEnabled = true;
    std::string passPlanAccessibilityValue;

    // Add files and drop zone.
    bool addEnabled = true;
    std::string queueMessage;
    std::string dropText;
    ShredderColor dropSymbolColor;
    ShredderColor dropFill;
    ShredderColor dropOutline;

    // Queue.
    std::string queueTitle;
    std::vector<ShredderRow> rows;

    // Run section.
    bool showsProgress = false;
    std::string progressTitle;
    std::string progressPercent;
    double overallFraction = 0;
    std::string progressAccessibilityValue;
    std::string progressFileName;
    std::string shredButtonText;
    bool shredEnabled = false;
    std::string shredAccessibilityValue;
    bool showsConfirmedSize = false;
    std::string confirmedSizeText;
    bool showsClearQueue = false;

    // Confirmation alert.
    bool alertOpen = false;
    std::string alertTitle;
    std::string alertMessage;

    // Completion.
    bool showsCompletion = false;
    std::string summaryText;
    std::string summaryCaveat;
    std::string completionAccessibilityValue;
};

class ShredderPresenter {
public:
    // The page's fixed texts by key (titles, warnings, hints, accessibility texts), as QML binds them.
    // The freedesktop layout speaks of this desktop's file-system snapshots.
    static const std::vector<std::pair<std::string, std::string>>& fixedTexts(HomeLayoutKind layout = HomeLayoutKind::macOS);
    static ShredderPresentation present(const ShredderInput& input);

    // Whole percent of a fraction: half away from zero; not finite gives 0.
    static long long percent(double fraction);
    // Width of a bar's fill on a track `width` points wide.
    static double fillWidth(double fraction, double width);
    // The row presentation of one item (the queue's own rules, without the divider).
    static ShredderRow row(const ShredQueue::QueueItem& item, bool isRunning, const std::filesystem::path& home,
                           ShredderRowTexts& sizes);
};

} // namespace corvane::app
