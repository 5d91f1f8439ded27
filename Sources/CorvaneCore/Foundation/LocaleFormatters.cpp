/*
 * Formats byte counts, dates, amounts of money and relative times as text for people, and sorts
 * strings by a locale's rules. Byte counts are scaled and rounded in integer arithmetic, and ICU
 * receives the finished decimal text just to write it in the locale's digits. Their locale comes
 * from the process environment or the caller, while dates, money and sorting use the locale held
 * by LocaleFormatters. When ICU reports a failure, the code falls back to a plainer form, such as
 * the bare number, the ISO date or byte order. LocaleDateFormatter shares the date helpers but
 * keeps its formatter between calls.
 */
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/LocaleDateFormatter.hpp"
#include "CorvaneCore/Foundation/FileSizeKBToGB.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "CorvaneCore/Foundation/LocaleCatalog.hpp"

namespace corvane {

namespace {

constexpr std::string_view kPosixFormattingLocale = "en_US_POSIX";

std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// "de_DE.UTF-8@euro" -> "de_DE"; anything that is not a plain locale name gives the POSIX locale.
std::string localeIdentifierFromPosixValue(std::string_view value) {
    // The cut comes before the comparison, so "C.UTF-8" is recognised as "C". With neither
    // character present, find_first_of returns npos and the whole value is kept.
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return std::string(kPosixFormattingLocale);
    const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    return plain ? std::string(value) : std::string(kPosixFormattingLocale);
}

struct Unit {
    std::string_view name;
    int fractionDigits;
};

// Decimal units of the file style; int64 byte counts never go past exabytes.
constexpr std::array<Unit, 7> kUnits{{
    {"bytes", 0}, {"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2},
}};

// Unchecked multiplication: the largest power asked for is 1000^6, or 10^18, which fits in 64
// bits, while 1000^7 would not. The loops that choose a unit stop at the table's end for that
// reason too.
uint64_t powerOf(uint64_t base, int exponent) {
    uint64_t result = 1;
    for (int i = 0; i < exponent; ++i) result *= base;
    return result;
}

// magnitude / 1000^unit rounded half-to-even to `fraction` digits, as an integer count of 10^-fraction.
uint64_t scaledRounded(uint64_t magnitude, size_t unit, int fraction) {
    // The division is exact because no unit in the table has more fraction digits than its power
    // of 1000 has zeros. For MB with one digit the divisor is 100,000: 1,250,000 bytes give 12
    // with exactly half left over, and 12 is even, so it stays 1.2; 1,350,000 give 13, which is
    // odd and rises to 1.4.
    const uint64_t divisor = powerOf(1000, static_cast<int>(unit)) / powerOf(10, fraction);
    uint64_t quotient = magnitude / divisor;
    const uint64_t remainder = magnitude % divisor;
    // Compare 2r with d without overflow: r > d - r.
    if (remainder > divisor - remainder || (remainder == divisor - remainder && (quotient % 2) == 1)) ++quotient;
    return quotient;
}

// Making an ICU number formatter costs far more than using one, and a list formats thousands of
// sizes in the same locale: each thread keeps the few it used last.
const icu::number::LocalizedNumberFormatter& decimalFormatter(int maxFractionDigits, std::string_view localeIdentifier) {
    struct Entry {
        std::string locale;
        int fraction;
        icu::number::LocalizedNumberFormatter formatter;
    };
    constexpr std::size_t kept = 8;
    thread_local std::vector<Entry> entries;
    for (const auto& entry : entries) {
        if (entry.fraction == maxFractionDigits && entry.locale == localeIdentifier) return entry.formatter;
    }
    // Entries stay in the order they were made, so the one dropped is the oldest made. A hit does
    // not move an entry.
    if (entries.size() == kept) entries.erase(entries.begin());
    const icu::Locale locale(std::string(localeIdentifier).c_str());
    entries.push_back({std::string(localeIdentifier), maxFractionDigits,
                       icu::number::NumberFormatter::withLocale(locale)
                           .precision(icu::number::Precision::maxFraction(maxFractionDigits))
                           .roundingMode(UNUM_ROUND_HALFEVEN)});
    return entries.back().formatter;
}

// The number travels as decimal text rather than as a double, so no binary rounding gets in. On
// failure the caller receives that text unchanged, with "." as its separator.
std::string formatDecimalText(const std::string& decimal, int maxFractionDigits, std::string_view localeIdentifier) {
    UErrorCode status = U_ZERO_ERROR;
    auto formatted = decimalFormatter(maxFractionDigits, localeIdentifier).formatDecimal(decimal.c_str(), status);
    if (U_FAILURE(status)) return decimal;
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) return decimal;
    return toUTF8(text);
}

// `scaled` counts steps of 10^-fraction; written with its sign in the locale's digits, then the unit.
std::string formatScaledUnit(const std::string& sign, uint64_t scaled, int fraction, std::string_view unitName,
                             std::string_view localeIdentifier) {
    const uint64_t scale = powerOf(10, fraction);
    std::string decimal = sign + std::to_string(scaled / scale);
    if (fraction > 0) {
        std::string digits = std::to_string(scaled % scale);
        // Restores the zeros to_string leaves out: 105 steps of 0.01 split into 1 and 5, and the 5
        // must become "05" to read 1.05 rather than 1.5. The formatter sets only a maximum of
        // fraction digits, so 1.50 is shown as 1.5.
        digits.insert(0, static_cast<size_t>(fraction) - digits.size(), '0');
        decimal += "." + digits;
    }
    return formatDecimalText(decimal, fraction, localeIdentifier) + " " + std::string(unitName);
}

std::unique_ptr<icu::TimeZone> timeZoneFor(const FormattingEnvironment& environment) {
    // An empty identifier means the process's default time zone. Both ICU calls return an object
    // the caller owns.
    if (environment.timeZoneIdentifier.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    return std::unique_ptr<icu::TimeZone>(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(environment.timeZoneIdentifier)));
}

std::unique_ptr<icu::DateFormat> makeDateFormat(icu::DateFormat::EStyle timeStyle, const icu::Locale& locale,
                                                const FormattingEnvironment& environment,
                                                icu::DateFormat::EStyle dateStyle) {
    std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createDateTimeInstance(dateStyle, timeStyle, locale));
    // adoptTimeZone takes ownership, hence the release. The formatter may be null here, and
    // formatDateWith handles that case.
    if (formatter) formatter->adoptTimeZone(timeZoneFor(environment).release());
    return formatter;
}

// The ISO 8601 text when no formatter could be made.
std::string formatDateWith(const icu::DateFormat* formatter, Date date) {
    if (!formatter) return formatISO8601(date);
    // ICU counts time in milliseconds since 1970, held in a double.
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    formatter->format(static_cast<UDate>(milliseconds), text);
    return toUTF8(text);
}

// Builds a formatter for a single date and discards it. The date style comes last so that it can
// default to medium; timeOnly is the caller that turns it off.
std::string formatDate(Date date, icu::DateFormat::EStyle timeStyle, const icu::Locale& locale,
                       const FormattingEnvironment& environment,
                       icu::DateFormat::EStyle dateStyle = icu::DateFormat::kMedium) {
    return formatDateWith(makeDateFormat(timeStyle, locale, environment, dateStyle).get(), date);
}

} // namespace

std::string systemFormattingLocaleIdentifier() {
    // The first variable that is set and not empty decides, even if its value then maps to the
    // POSIX locale: LC_ALL=C wins over LANG=de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return localeIdentifierFromPosixValue(value);
    }
    return std::string(kPosixFormattingLocale);
}

std::string formatFileSize(int64_t bytes) { return formatFileSize(bytes, systemFormattingLocaleIdentifier()); }

// Picks the largest decimal unit that leaves at least 1, rounds, and moves up one unit if rounding
// reached 1000. Zero has a fixed text that no locale changes.
std::string formatFileSize(int64_t bytes, std::string_view systemLocaleIdentifier) {
    if (bytes == 0) return "Zero KB";
    const bool negative = bytes < 0;
    // Magnitude in unsigned arithmetic so INT64_MIN has one too.
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);

    std::string sign = negative ? "-" : "";
    if (magnitude < 1000) {
        const std::string number = formatDecimalText(sign + std::to_string(magnitude), 0, systemLocaleIdentifier);
        // The singular goes by magnitude, so -1 also reads "byte".
        return number + (magnitude == 1 ? " byte" : " bytes");
    }

    // Starts at KB, since smaller counts have already returned. The table's end stops the search
    // at EB, where the largest magnitude, about 9.22 * 10^18, still fits.
    size_t unit = 1;
    while (unit + 1 < kUnits.size() && magnitude / powerOf(1000, static_cast<int>(unit + 1)) > 0) ++unit;
    int fraction = kUnits[unit].fractionDigits;
    uint64_t scaled = scaledRounded(magnitude, unit, fraction);
    // 999,999 bytes round to 1000 KB, which should read "1 MB". The value is rounded again from
    // the original magnitude, not from the rounded count, so no second rounding error builds up: 9
    // steps of 0.1 MB with 99,999 left over become 10.
    if (scaled >= 1000 * powerOf(10, fraction) && unit + 1 < kUnits.size()) {
        ++unit;
        fraction = kUnits[unit].fractionDigits;
        scaled = scaledRounded(magnitude, unit, fraction);
    }

    return formatScaledUnit(sign, scaled, fraction, kUnits[unit].name, systemLocaleIdentifier);
}

std::string formatFileSizeKBToGB(int64_t bytes) { return formatFileSizeKBToGB(bytes, systemFormattingLocaleIdentifier()); }

// Works like formatFileSize but stays between KB and GB. Counts under 1000 bytes are shown in KB
// too, and very large ones stay in GB: 5 * 10^12 bytes read "5,000 GB" in en_US.
std::string formatFileSizeKBToGB(int64_t bytes, std::string_view systemLocaleIdentifier) {
    constexpr size_t kilobytes = 1;
    constexpr size_t gigabytes = 3;
    if (bytes == 0) return "Zero KB";
    const bool negative = bytes < 0;
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
    size_t unit = kilobytes;
    while (unit < gigabytes && magnitude / powerOf(1000, static_cast<int>(unit + 1)) > 0) ++unit;
    int fraction = kUnits[unit].fractionDigits;
    uint64_t scaled = scaledRounded(magnitude, unit, fraction);
    // Moves up after rounding as formatFileSize does, but not past GB.
    if (scaled >= 1000 * powerOf(10, fraction) && unit < gigabytes) {
        ++unit;
        fraction = kUnits[unit].fractionDigits;
        scaled = scaledRounded(magnitude, unit, fraction);
    }
    // Small counts can round to nothing here, so the sign depends on the rounded value: -400 bytes
    // give "0 KB", not "-0 KB". formatFileSize needs no such test, because its scaled counts start
    // at 1000 bytes.
    return formatScaledUnit(negative && scaled > 0 ? "-" : "", scaled, fraction, kUnits[unit].name, systemLocaleIdentifier);
}

namespace {

// Binary units, KiB to TiB: unit i counts 1024^(i + 1) bytes. Their names say so: the file style
// writes "GB" for 10^9 bytes, and one label for two sizes made the same disk read 251.97 GB here and
// 270.55 GB there.
constexpr std::array<Unit, 4> kBinaryUnits{{{"KiB", 0}, {"MiB", 1}, {"GiB", 2}, {"TiB", 2}}};

__extension__ using BinaryWideUnsigned = unsigned __int128;

// magnitude / 1024^(unit + 1) rounded half-to-even to `fraction` digits, as an integer count of
// 10^-fraction. A power of 1,024 is not a whole number of 10^-fraction steps, so the quotient is
// taken on the count times 10^fraction in 128 bits (no overflow up to INT64_MIN's magnitude).
uint64_t binaryScaledRounded(uint64_t magnitude, size_t unit, int fraction) {
    // For 1.5 GiB with two digits, 1,610,612,736 * 100 divided by 2^30 is exactly 150 steps of
    // 0.01. Scaling before dividing keeps the fraction that a plain integer division would lose.
    const BinaryWideUnsigned numerator = BinaryWideUnsigned{magnitude} * powerOf(10, fraction);
    const BinaryWideUnsigned divisor = BinaryWideUnsigned{1} << (10 * (unit + 1));
    BinaryWideUnsigned quotient = numerator / divisor;
    const BinaryWideUnsigned remainder = numerator % divisor;
    if (remainder > divisor - remainder || (remainder == divisor - remainder && (quotient % 2) == 1)) ++quotient;
    return static_cast<uint64_t>(quotient);
}

} // namespace

std::string formatBinaryByteCount(int64_t bytes) {
    return formatBinaryByteCount(bytes, systemFormattingLocaleIdentifier());
}

std::string formatBinaryByteCount(int64_t bytes, std::string_view systemLocaleIdentifier) {
    if (bytes == 0) return "Zero KiB";
    const bool negative = bytes < 0;
    const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);

    // Unit 0 is KiB, so the next unit up begins at 1024^(unit + 2) bytes; the shift tests whether
    // the magnitude reaches it. TiB is the last unit and takes everything larger.
    size_t unit = 0;
    while (unit + 1 < kBinaryUnits.size() && (magnitude >> (10 * (unit + 2))) > 0) ++unit;
    int fraction = kBinaryUnits[unit].fractionDigits;
    uint64_t scaled = binaryScaledRounded(magnitude, unit, fraction);
    // The limit is 1024 here, not 1000: 1,048,575 bytes round to 1024 KiB and are shown as "1
    // MiB", while 1000 KiB stays as it is.
    if (scaled >= 1024 * powerOf(10, fraction) && unit + 1 < kBinaryUnits.size()) {
        ++unit;
        fraction = kBinaryUnits[unit].fractionDigits;
        scaled = binaryScaledRounded(magnitude, unit, fraction);
    }

    // A count that rounds to nothing ("0 KiB") carries no sign.
    return formatScaledUnit(negative && scaled > 0 ? "-" : "", scaled, fraction, kBinaryUnits[unit].name,
                            systemLocaleIdentifier);
}

LocaleCollator::LocaleCollator(const icu::Locale& locale, Sensitivity sensitivity) {
    UErrorCode status = U_ZERO_ERROR;
    // The POSIX variant orders letters by code point ("Z" before "a") even when case is ignored,
    // which would defeat case-insensitive sorting on a machine running in the C locale.
    const icu::Locale collationLocale = std::string_view(locale.getVariant()) == "POSIX"
                                            ? icu::Locale(locale.getLanguage(), locale.getCountry())
                                            : locale;
    collator_.reset(icu::Collator::createInstance(collationLocale, status));
    // Falls back to ICU's root order when the locale has no usable collator. If that fails too,
    // collator_ stays null, and compare and sortKey work on the raw bytes.
    if (U_FAILURE(status) || !collator_) {
        status = U_ZERO_ERROR;
        collator_.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator_) {
        // Primary strength looks at base letters alone, so "resume" equals "Résumé". Secondary
        // strength also tells accents apart but still ignores case.
        collator_->setStrength(sensitivity == Sensitivity::ignoreCaseAndDiacritics ? icu::Collator::PRIMARY
                                                                                   : icu::Collator::SECONDARY);
    }
}

int LocaleCollator::compare(std::string_view a, std::string_view b) const {
    // Without a collator the order is that of the UTF-8 bytes. Callers should rely only on the
    // sign of the result, since this path need not return exactly -1, 0 or 1.
    if (!collator_) return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator_->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                           icu::StringPiece(b.data(), static_cast<int32_t>(b.size())),
                                                           status);
    if (U_FAILURE(status)) return a.compare(b);
    return static_cast<int>(result);
}

// Comparing two keys byte by byte gives the same order as compare, which pays off when each string
// is compared many times. Keys are comparable only when they come from the same collator settings.
std::string LocaleCollator::sortKey(std::string_view text) const {
    if (!collator_) return std::string(text);
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string key(64, '\0');
    // getSortKey returns the full length needed even when the buffer is too small. Most short
    // strings fit the first 64 bytes, and a longer key costs one resize and a second call.
    int32_t length = collator_->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
    if (length > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(length));
        length = collator_->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // The length counts the key's terminating zero byte, which is not part of the order.
    key.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
    return key;
}

LocaleFormatters::LocaleFormatters(std::string_view localeIdentifier, FormattingEnvironment environment)
    : locale(CorvaneLocaleCatalog::resolvedIdentifier(localeIdentifier).c_str()), environment(std::move(environment)) {}

// Uses the environment's system locale, not this object's own, so sizes may be written with other
// separators than dates and amounts. An empty identifier means the process's environment variables
// are consulted.
std::string LocaleFormatters::fileSize(int64_t bytes) const {
    return environment.systemLocaleIdentifier.empty() ? formatFileSize(bytes)
                                                      : formatFileSize(bytes, environment.systemLocaleIdentifier);
}

std::string LocaleFormatters::date(Date date) const {
    return formatDate(date, icu::DateFormat::kShort, locale, environment);
}

std::string LocaleFormatters::dateOnly(Date date) const {
    return formatDate(date, icu::DateFormat::kNone, locale, environment);
}

// The amount stays decimal text all the way, so cents are not disturbed by binary fractions. If
// the code or the amount is not acceptable to ICU, the amount comes back as given, without a
// currency.
std::string LocaleFormatters::currency(std::string_view amount, std::string_view currencyCode) const {
    const std::string amountText(amount);
    UErrorCode status = U_ZERO_ERROR;
    const icu::CurrencyUnit unit(icu::StringPiece(currencyCode.data(), static_cast<int32_t>(currencyCode.size())), status);
    if (U_FAILURE(status)) return amountText;
    auto formatted = icu::number::NumberFormatter::withLocale(locale).unit(unit).formatDecimal(amountText.c_str(), status);
    if (U_FAILURE(status)) return amountText;
    icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status) || text.isEmpty()) return amountText;
    return toUTF8(text);
}

std::vector<std::string> LocaleFormatters::sortedStrings(std::vector<std::string> strings) const {
    const LocaleCollator collator(locale, LocaleCollator::Sensitivity::ignoreCaseAndDiacritics);
    // Strings that differ only in case or accents compare equal, and the stable sort keeps them in
    // the order they came in.
    std::stable_sort(strings.begin(), strings.end(),
                     [&](const std::string& a, const std::string& b) { return collator.compare(a, b) < 0; });
    return strings;
}

std::string LocaleFormatters::timeOnly(Date date) const {
    return formatDate(date, icu::DateFormat::kShort, locale, environment, icu::DateFormat::kNone);
}

// Shows only as much as is needed to place the moment relative to `now`: the time on the same day,
// month and day as well within the same year, and the year too otherwise. ICU failures lead to the
// full date text.
std::string LocaleFormatters::timeWithDay(Date date, Date now) const {
    const auto milliseconds = [](Date moment) {
        return static_cast<UDate>(
            std::chrono::duration_cast<std::chrono::milliseconds>(moment.time_since_epoch()).count());
    };
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone. Days are compared in that zone, so 23:30 and 00:30
    // fall on different days though only an hour apart.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(timeZoneFor(environment).release(), locale, status));
    // The parameter hides the method of the same name, so the call needs this->.
    if (U_FAILURE(status) || !calendar) return this->date(date);
    const auto dayOf = [&](Date moment) {
        calendar->setTime(milliseconds(moment), status);
        return std::pair{calendar->get(UCAL_YEAR, status), calendar->get(UCAL_DAY_OF_YEAR, status)};
    };
    const auto [year, day] = dayOf(date);
    const auto [nowYear, nowDay] = dayOf(now);
    // Both dayOf calls share one status, and ICU calls do nothing once it holds a failure, so a
    // single check covers them all. It must come before the values are compared.
    if (U_FAILURE(status)) return this->date(date);
    if (year == nowYear && day == nowDay) return timeOnly(date);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator) return this->date(date);
    // The letters name the fields wanted, not their order; the generator arranges them as the
    // locale does. "j" stands for the locale's preferred hour form, 12 or 24 hours.
    const icu::UnicodeString pattern =
        generator->getBestPattern(icu::UnicodeString(year == nowYear ? "MMMdjmm" : "yMMMdjmm"), status);
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status)) return this->date(date);
    formatter.adoptTimeZone(timeZoneFor(environment).release());
    icu::UnicodeString text;
    formatter.format(milliseconds(date), text);
    return toUTF8(text);
}

std::string LocaleFormatters::relativeDate(Date date, Date now) const {
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    // Positive for a moment after `now`, negative before it. The cast drops fractions toward zero,
    // so anything less than a second away counts as 0.
    const long long elapsed = duration_cast<seconds>(date - now).count();
    const long long distance = elapsed < 0 ? -elapsed : elapsed;
    struct Unit { long long seconds; URelativeDateTimeUnit unit; };
    // Ordered from largest to smallest, because the loop takes the first unit that fits. Months
    // and years are nominal lengths of 30 and 365 days, not calendar ones: 45 days is one month.
    static constexpr std::array<Unit, 7> units{{{365LL * 86'400, UDAT_REL_UNIT_YEAR},
                                                {30LL * 86'400, UDAT_REL_UNIT_MONTH},
                                                {7LL * 86'400, UDAT_REL_UNIT_WEEK},
                                                {86'400, UDAT_REL_UNIT_DAY},
                                                {3'600, UDAT_REL_UNIT_HOUR},
                                                {60, UDAT_REL_UNIT_MINUTE},
                                                {1, UDAT_REL_UNIT_SECOND}}};
    // The fallback matters only for a distance of 0, which reaches none of the units.
    Unit chosen = units.back();
    for (const auto& unit : units) {
        if (distance >= unit.seconds) {
            chosen = unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter formatter(locale, nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE,
                                                   status);
    if (U_FAILURE(status)) return dateOnly(date);
    // A date that is now reads as just past ("0 sec. ago"), not as a moment to come.
    const double magnitude = static_cast<double>(distance / chosen.seconds);
    // The distance was divided as integers, so partial units are dropped: 119 seconds past give -1
    // minute. For a distance of 0 this yields -0.0, and ICU takes the direction from the sign.
    const double value = elapsed > 0 ? magnitude : -magnitude;
    icu::UnicodeString text;
    formatter.formatNumeric(value, chosen.unit, text, status);
    return U_FAILURE(status) ? dateOnly(date) : toUTF8(text);
}

// The styles must stay the same as those LocaleFormatters::date uses, or the two texts would
// differ. Locale and time zone are fixed here; the LocaleFormatters object is not kept and need
// not outlive this one.
LocaleDateFormatter::LocaleDateFormatter(const LocaleFormatters& formatters)
    : formatter_(makeDateFormat(icu::DateFormat::kShort, formatters.locale, formatters.environment,
                                icu::DateFormat::kMedium)) {}

// Defined here because the header only declares icu::DateFormat, and unique_ptr needs the complete
// type to delete it.
LocaleDateFormatter::~LocaleDateFormatter() = default;

std::string LocaleDateFormatter::date(Date date) const { return formatDateWith(formatter_.get(), date); }

} // namespace corvane
