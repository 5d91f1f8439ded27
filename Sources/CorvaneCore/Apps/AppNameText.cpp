#include "CorvaneCore/Apps/AppNameText.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace corvane::AppNameText {

namespace {

icu::UnicodeString appNameUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

} // namespace

std::string normalizedName(std::string_view name) {
    auto lowered = appNameUnicode(name);
    lowered.toLower(icu::Locale::getRoot());
    icu::UnicodeString kept;
    for (int32_t index = 0; index < lowered.length();) {
        const UChar32 c = lowered.char32At(index);
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK)) != 0) kept.append(c);
        index += U16_LENGTH(c);
    }
    std::string out;
    kept.toUTF8String(out);
    return out;
}

bool containsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.empty()) return true;
    auto folded = appNameUnicode(text);
    auto foldedPart = appNameUnicode(part);
    folded.foldCase();
    foldedPart.foldCase();
    return folded.indexOf(foldedPart) >= 0;
}

} // namespace corvane::AppNameText
