/*
 * Reduces names to a form that can be compared for equality, and searches text without regard to
 * case. The first works on UTF-8 bytes, the second on ICU's UTF-16 strings.
 */
#include "CorvaneCore/Apps/AppNameText.hpp"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "CorvaneCore/Foundation/UnicodeText.hpp"

namespace corvane::AppNameText {

namespace {

icu::UnicodeString appNameUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

std::string normalizedName(std::string_view name) {
    // Lower-casing leaves valid UTF-8 (a malformed byte becomes U+FFFD, a symbol, dropped below).
    const std::string lowered = lowercased(name);
    const auto* bytes = reinterpret_cast<const uint8_t*>(lowered.data());
    const auto length = static_cast<int32_t>(lowered.size());
    std::string out;
    for (int32_t index = 0; index < length;) {
        // U8_NEXT moves index past the whole character, so the start is saved to copy all its
        // bytes: "é" takes two. "Café 2" becomes "café2".
        const int32_t start = index;
        UChar32 c = 0;
        U8_NEXT(bytes, index, length, c);
        if (c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0) {
            out.append(lowered, static_cast<std::size_t>(start), static_cast<std::size_t>(index - start));
        }
    }
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    // ICU's indexOf reports -1 for an empty search string, so this case must be answered first.
    if (part.empty()) return true;
    auto folded = appNameUnicode(text);
    auto foldedPart = appNameUnicode(part);
    // Folding can change the length: "ß" becomes "ss", so "STRASSE" is found in "Straße".
    folded.foldCase();
    foldedPart.foldCase();
    return folded.indexOf(foldedPart) >= 0;
}

} // namespace corvane::AppNameText
