#pragma once

// Pieces the review views share: a button's look and spoken texts, a statistic cell, the plural
// helper. Kept apart so each presentation header stays small.

#include <cstdint>
#include <string>

namespace corvane::app {

struct ReviewButton {
    std::string title;
    std::string symbol;
    // "primary" (filled, in `tone`: brand, energy, danger) or "ghost".
    std::string style = "primary";
    std::string tone = "brand";
    bool enabled = true;
    std::string accessibilityLabel;
    std::string accessibilityValue; // empty: none
    std::string accessibilityHint;

    bool operator==(const ReviewButton&) const = default;
};

// "1 item" / "2 items".
std::string reviewCountNoun(std::int64_t count, const char* singular, const char* plural);

} // namespace corvane::app
