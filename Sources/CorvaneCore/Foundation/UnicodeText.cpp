/*
 * Lower-cases by way of ICU's UTF-16 string and back, so the result can differ in byte length from
 * the input.
 */
#include "CorvaneCore/Foundation/UnicodeText.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace corvane {

std::string lowercased(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

} // namespace corvane
