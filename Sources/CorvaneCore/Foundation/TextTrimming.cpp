/*
 * Trims UTF-8 text and folds it onto one line, stepping through it one ICU code point at a time.
 * shortenedOneLine trims first, so its own loop meets white space only between characters. Both
 * cut at code point boundaries, so a multi-byte character is not split.
 */
#include "CorvaneCore/Foundation/TextTrimming.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace corvane {

std::string trimmedWhitespaceAndNewlines(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t length = static_cast<int32_t>(text.size());

    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // ICU reports a malformed sequence as a negative value, which ends the trim here and keeps
        // those bytes.
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        end = previous;
    }
    return std::string(text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

std::string shortenedOneLine(std::string_view text, std::size_t maximumCharacters) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(text);
    const auto* bytes = reinterpret_cast<const uint8_t*>(trimmed.data());
    const int32_t length = static_cast<int32_t>(trimmed.size());
    std::string result;
    std::size_t characters = 0;
    bool inSpace = false;
    for (int32_t at = 0; at < length;) {
        const int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c >= 0 && u_isUWhiteSpace(c)) {
            inSpace = true;
            continue;
        }
        // A pending space is counted with the character after it, so a cut leaves no space before
        // the ellipsis: "a b" with a limit of 2 gives "a…", because 1 + 1 >= 2. The ellipsis comes
        // on top of the limit.
        if (characters + (inSpace ? 1 : 0) >= maximumCharacters) return result + "\u2026";
        if (inSpace) {
            result += ' ';
            ++characters;
            inSpace = false;
        }
        result.append(trimmed, static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
        ++characters;
    }
    return result;
}

} // namespace corvane
