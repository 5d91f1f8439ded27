#include "CorvaneCore/Safety/LocalizedStandardCompare.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>
#include <string_view>

namespace corvane {

namespace {

std::unique_ptr<icu::Collator> makeCollator(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) return nullptr;
    collator->setStrength(icu::Collator::SECONDARY); // case and width differences are tertiary
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (U_FAILURE(status)) return nullptr;
    return collator;
}

} // namespace

int localizedStandardCompare(std::string_view a, std::string_view b) {
    // The C/POSIX locale maps to ICU's "en_US_POSIX", whose collation orders capitals before
    // small letters as a primary difference; the root collation is the neutral stand-in.
    const icu::Locale& current = icu::Locale::getDefault();
    const bool posix = std::string_view(current.getVariant()) == "POSIX" || std::string_view(current.getLanguage()).empty();
    auto collator = makeCollator(posix ? icu::Locale::getRoot() : current);
    if (!collator) collator = makeCollator(icu::Locale::getRoot());
    if (collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result =
            collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                  icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
        if (U_SUCCESS(status)) return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace corvane
