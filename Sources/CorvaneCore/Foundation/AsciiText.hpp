#pragma once

// Letter case and blanks of ASCII text. Bytes outside ASCII (UTF-8 sequences) are left as they are,
// so identifiers, hosts, hex digests, file extensions and search terms compare case-insensitively
// where the product only needs ASCII to behave. Unlike <cctype>, nothing here depends on the
// process locale (the screens set it from the environment), so "I" never lowers to a dotless i
// and no byte above 0x7F is ever changed.

#include <string>
#include <string_view>

namespace corvane {

constexpr char asciiLowercase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUppercase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = asciiLowercase(c);
    return out;
}

inline std::string asciiUppercased(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = asciiUppercase(c);
    return out;
}

// Equal once ASCII letters are folded; other bytes must match exactly.
constexpr bool asciiEqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLowercase(a[i]) != asciiLowercase(b[i])) return false;
    }
    return true;
}

constexpr bool asciiStartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && asciiEqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Blank, tab, line feed, carriage return, form feed and vertical tab.
constexpr bool isAsciiWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace corvane
