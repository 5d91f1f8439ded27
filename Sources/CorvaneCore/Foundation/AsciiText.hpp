#pragma once

// Letter case and blanks of ASCII text. Bytes outside ASCII (UTF-8 sequences) are left as they are,
// so identifiers, hosts, hex digests and search terms compare case-insensitively where the product
// only needs ASCII to behave.

#include <string>
#include <string_view>

namespace corvane {

inline std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

inline std::string asciiUppercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Blank, tab, line feed, carriage return, form feed and vertical tab.
inline bool isAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace corvane
