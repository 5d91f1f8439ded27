/*
 * Splits tool output into lines and strips blanks from their ends, matching Unicode breaks and
 * spaces by their UTF-8 bytes. Both functions return views into the caller's text, which must
 * outlive them. The two helpers read the byte at the given offset unchecked, so callers keep it
 * below the size.
 */
#include "CorvaneCore/Apps/AppUpdateToolText.hpp"

namespace corvane::AppUpdateToolText {

namespace {

// The length of the line break that starts at `at`, or 0.
std::size_t updateToolLineBreakLength(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    // CR LF counts as one break of two bytes.
    if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
    if (c == '\n' || c == '\v' || c == '\f') return 1;
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) return 2;
    // U+2028 and U+2029, the line and paragraph separators.
    if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[at + 2]) == 0xA8 || static_cast<unsigned char>(text[at + 2]) == 0xA9)) {
        return 3;
    }
    return 0;
}

// Sets the length only when it returns true; otherwise the old value stays.
bool updateToolIsBlank(std::string_view text, std::size_t at, std::size_t& length) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c == ' ' || c == '\t') return (length = 1), true;
    // No-break space (U+00A0) and the other space separators U+2000...U+200A, U+202F, U+205F, U+3000.
    if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xA0) return (length = 2), true;
    if (at + 2 < text.size()) {
        const auto b1 = static_cast<unsigned char>(text[at + 1]);
        const auto b2 = static_cast<unsigned char>(text[at + 2]);
        if ((c == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xAF)) || (c == 0xE2 && b1 == 0x81 && b2 == 0x9F) ||
            (c == 0xE3 && b1 == 0x80 && b2 == 0x80) || (c == 0xE1 && b1 == 0x9A && b2 == 0x80)) {
            return (length = 3), true;
        }
    }
    return false;
}

} // namespace

// Empty lines are dropped: "a\r\n\nb" gives "a" and "b", because the second break starts where the
// line does. Lines holding only blanks are kept.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t length = updateToolLineBreakLength(text, at); length > 0) {
            if (at > start) result.push_back(text.substr(start, at - start));
            at += length;
            start = at;
        } else {
            ++at;
        }
    }
    if (start < text.size()) result.push_back(text.substr(start));
    return result;
}

std::string_view trimmed(std::string_view text) {
    std::size_t length = 0;
    while (!text.empty() && updateToolIsBlank(text, 0, length)) text.remove_prefix(length);
    // From the end: step back over whole blanks (each at most three bytes long).
    for (bool removed = true; removed && !text.empty();) {
        removed = false;
        for (std::size_t size = 1; size <= 3 && size <= text.size(); ++size) {
            const std::size_t at = text.size() - size;
            // The blank must reach exactly to the end. In "a b", size 2 starts at the space, whose
            // length is 1; without the comparison "b" would be cut off too.
            if (updateToolIsBlank(text, at, length) && length == size) {
                text.remove_suffix(size);
                removed = true;
                break;
            }
        }
    }
    return text;
}

} // namespace corvane::AppUpdateToolText
