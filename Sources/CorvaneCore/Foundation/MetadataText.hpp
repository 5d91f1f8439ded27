#pragma once

// How findings and records write values into their text metadata: truth values as "true" or
// "false", lists as their items joined by a separator.

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

inline const char* metadataFlag(bool value) { return value ? "true" : "false"; }

inline std::string joinedText(const std::vector<std::string>& items, std::string_view separator = ",") {
    std::string text;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0) text += separator;
        text += items[index];
    }
    return text;
}

} // namespace corvane
