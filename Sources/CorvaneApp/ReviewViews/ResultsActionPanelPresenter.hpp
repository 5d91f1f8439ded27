#pragma once

// The results action panel above a list of findings: the next-action sentence, the two clean-up
// buttons (the safe set straight to the executor, the batch-review set to one confirmation), the
// five statistics and the spoken summary. A pure function of the list's index and a few view-model
// values; sizes use the settings' preferred locale.

#include <string>
#include <vector>

#include "CorvaneApp/ReviewViews/ResultsIndex.hpp"
#include "CorvaneApp/ReviewViews/ReviewPresentation.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

struct ResultsActionStat {
    std::string label;
    std::string value;
    std::string detail;
    // "neutral", "brand", "energy" or "danger".
    std::string tone;
    std::string accessibilityValue;

    bool operator==(const ResultsActionStat&) const = default;
};

struct ResultsActionPanelPresentation {
    std::string eyebrow;
    std::string nextActionSummary;
    std::string message; // empty: no third line
    ReviewButton safeButton;
    ReviewButton batchButton;
    std::vector<ResultsActionStat> stats;
    std::string accessibilityLabel;
    std::string accessibilityValue;

    bool operator==(const ResultsActionPanelPresentation&) const = default;
};

struct ResultsActionPanelInput {
    const ResultsIndex& index;
    std::string scopeName;
    bool isScanning = false;
    bool isExecutingActions = false;
    std::string actionExecutionMessage;
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
};

class ResultsActionPanelPresenter {
public:
    static ResultsActionPanelPresentation present(const ResultsActionPanelInput& input);
    // The label of a safe run: the scope name in lower case and " cleanup action(s)".
    static std::string safeRunLabel(const std::string& scopeName);
};

} // namespace corvane::app
