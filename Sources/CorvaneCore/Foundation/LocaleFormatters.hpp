#pragma once

// Display text for byte counts, dates, currency amounts and sorted name lists in one locale.
// Every call builds the ICU formatter it needs, so values may be used from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// The identifier of the user's system locale for numbers, from the POSIX environment
// (LC_ALL, then LC_NUMERIC, then LANG), e.g. "de_DE" for "de_DE.UTF-8@euro".
// The C and POSIX locales, an empty or unusable value give "en_US_POSIX".
std::string systemFormattingLocaleIdentifier();

// A byte count in the platform's "file" style: decimal units (1 KB = 1000 bytes), no exact
// byte count, "Zero KB" for 0. Bytes and KB show no fraction digits, MB one, GB and larger two,
// trailing zeros dropped; rounding is half-to-even on the exact value, and a value that rounds
// up to 1000 moves to the next unit ("1 MB", never "1000 KB"). Negative counts keep their sign.
// Unit names are English; digits and separators follow the system locale, not the interface
// locale the user picked.
std::string formatFileSize(int64_t bytes);
// The same with the system locale given explicitly (ICU identifier such as "de_DE").
std::string formatFileSize(int64_t bytes, std::string_view systemLocaleIdentifier);

// A byte count in powers of 1,024 with the binary unit names (1 KiB = 1,024 bytes), as the live
// monitor reads memory, swap and transfer rates: units KiB to TiB only, so counts below 1 KiB show
// in KiB ("0 KiB" for 1 to 511 bytes) and counts of a pebibyte and more in TiB. Otherwise the rules
// of formatFileSize: "Zero KiB" for 0, KiB with no fraction digits, MiB one, GiB and TiB two,
// trailing zeros dropped, half-to-even on the exact value, a value that rounds up to 1,024 moves to
// the next unit, negative counts keep their sign, digits and separators of the system locale.
// Disk and file sizes are never written this way: they take formatFileSize everywhere.
std::string formatBinaryByteCount(int64_t bytes);
std::string formatBinaryByteCount(int64_t bytes, std::string_view systemLocaleIdentifier);

// What the formatters take from the machine rather than from the chosen locale.
// Empty fields mean "ask the process when formatting"; tests pin them.
struct FormattingEnvironment {
    std::string systemLocaleIdentifier; // digits and separators of byte counts
    std::string timeZoneIdentifier;     // the zone dates are shown in (IANA name, e.g. "Europe/Berlin")
};

// Locale-aware comparison through an ICU collator built once and reused for many comparisons.
// A POSIX variant ("en_US_POSIX", the C locale) collates as its plain locale ("en_US").
// Not shareable between threads; make one per use.
class LocaleCollator {
public:
    // primary: ignores case and diacritics; secondary: ignores case only.
    enum class Sensitivity { ignoreCaseAndDiacritics, ignoreCase };
    LocaleCollator(const icu::Locale& locale, Sensitivity sensitivity);
    // Negative, zero or positive as a sorts before, with or after b.
    int compare(std::string_view a, std::string_view b) const;
    // A key whose byte order (as std::string compares) is the order of compare(): made once per
    // text, it spares a long sort from collating the same text again at every comparison.
    std::string sortKey(std::string_view text) const;

private:
    std::unique_ptr<icu::Collator> collator_;
};

struct LocaleFormatters {
    // `locale` becomes the ICU locale of CorvaneLocaleCatalog::resolvedIdentifier(localeIdentifier).
    explicit LocaleFormatters(std::string_view localeIdentifier, FormattingEnvironment environment = {});

    icu::Locale locale;
    FormattingEnvironment environment;

    // formatFileSize in the system locale (deliberately not `locale`).
    std::string fileSize(int64_t bytes) const;
    // Medium date and short time, in the current (or pinned) time zone.
    std::string date(Date date) const;
    // Medium date alone.
    std::string dateOnly(Date date) const;
    // `amount` is decimal text ("1234.5"); `currencyCode` an ISO 4217 code. When the formatter
    // cannot render them, the amount text is returned as given.
    std::string currency(std::string_view amount, std::string_view currencyCode) const;
    // Ascending in `locale`, ignoring case and diacritics; equal strings keep their input order.
    std::vector<std::string> sortedStrings(std::vector<std::string> strings) const;
    // Short time alone ("7:00 AM", "07:00"): no date part, also for a date days away.
    std::string timeOnly(Date date) const;
    // A moment to come or past, as a line that names it: the short time alone when it falls on the
    // calendar day of `now` (in the formatting zone), else with its day, the abbreviated month and
    // day ("Dec 26, 7:00 AM"), and the year too when it is not the year of `now`.
    std::string timeWithDay(Date date, Date now) const;
    // `date` relative to `now` in the short units style ("2 hr. ago", "in 3 min."), in the largest
    // whole unit the distance reaches (seconds, minutes, hours, days, weeks, months of 30 days,
    // years of 365 days), cut toward zero. The caller passes its clock's reading, so the text
    // never depends on when it is drawn.
    std::string relativeDate(Date date, Date now) const;
};

} // namespace corvane
