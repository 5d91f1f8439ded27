/*
 * Converts between the text forms that JSON records hold and the values the program works with:
 * dates, UUIDs and pretty-printed documents. Dates pass through whole seconds since 1970 in both
 * directions, and the formatter and the parser share the same two bounds, so text written by one
 * is accepted by the other. The member readers first fetch a string with requireMember, then check
 * its form and throw an error that names the key. A separate scan measures bracket depth on the
 * raw text, before any value is built.
 */
#include "CorvaneCore/Foundation/JsonSupport.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <cstdio>
#include <limits>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CryptoLibrary.hpp"

namespace corvane {

namespace {

// Reads exactly `count` ASCII digits, with no sign or blank allowed, so "+1" or " 7" fails as a
// two-digit field. `out` is written only on success.
bool readDigits(std::string_view text, size_t pos, size_t count, int& out) {
    if (pos + count > text.size()) return false;
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        char c = text[pos + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

} // namespace

// Day counts of 0000-01-01 and 9999-12-31 relative to 1970-01-01, in whole seconds.
constexpr long long kEarliestStoredSeconds = -62'167'219'200LL;
constexpr long long kLatestStoredSeconds = 253'402'300'799LL;

Date earliestStoredDate() { return dateFromUnixSeconds(kEarliestStoredSeconds); }
Date latestStoredDate() { return dateFromUnixSeconds(kLatestStoredSeconds); }

Date dateFromUnixSeconds(long long seconds) {
    // 128-bit nanoseconds hold every 64-bit count of seconds.
    return Date(std::chrono::duration<DateTicks>(seconds));
}

long long unixSeconds(Date date) {
    // floor rounds toward the past, where duration_cast would round toward zero: half a second
    // before 1970 gives -1, not 0. The count is still 128 bits wide here, so the range test runs
    // before the narrowing cast.
    const auto seconds = std::chrono::floor<std::chrono::duration<DateTicks>>(date.time_since_epoch()).count();
    if (seconds < std::numeric_limits<long long>::min() || seconds > std::numeric_limits<long long>::max()) {
        throw CorvaneError("The date is too far from 1970 to be counted in seconds.");
    }
    return static_cast<long long>(seconds);
}

std::string formatISO8601(Date date) {
    using namespace std::chrono;
    // The upper bound is the second after the last one, exclusive, so 23:59:59.5 on the last day
    // still passes and is written as 23:59:59.
    if (date < earliestStoredDate() || date >= latestStoredDate() + seconds(1)) {
        throw CorvaneError("The date lies outside the years 0000 to 9999 that stored dates can hold.");
    }
    const auto secs = sys_seconds(seconds(unixSeconds(date)));
    // Rounding the day down keeps the time of day non-negative before 1970: second -1 becomes day
    // -1 plus 86,399 seconds, which is 1969-12-31T23:59:59Z.
    const auto days = floor<std::chrono::days>(secs);
    const year_month_day ymd{days};
    const hh_mm_ss<seconds> hms{secs - days};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", int(ymd.year()), unsigned(ymd.month()),
                  unsigned(ymd.day()), int(hms.hours().count()), int(hms.minutes().count()),
                  int(hms.seconds().count()));
    return buffer;
}

std::optional<Date> parseISO8601(std::string_view text) {
    using namespace std::chrono;
    int y, mo, d, h, mi, s;
    // Date and time take 19 characters and the zone at least one, so the length test must come
    // first: it makes the direct indexing up to text[16] valid.
    if (text.size() < 20 || !readDigits(text, 0, 4, y) || text[4] != '-' || !readDigits(text, 5, 2, mo) ||
        text[7] != '-' || !readDigits(text, 8, 2, d) || text[10] != 'T' || !readDigits(text, 11, 2, h) ||
        text[13] != ':' || !readDigits(text, 14, 2, mi) || text[16] != ':' || !readDigits(text, 17, 2, s)) {
        return std::nullopt;
    }
    // A leap second written as :60 is refused, as is hour 24.
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    const year_month_day ymd{year{y}, month{unsigned(mo)}, day{unsigned(d)}};
    // Catches what the digit checks let through, such as month 13 or 2023-02-29.
    if (!ymd.ok()) return std::nullopt;

    std::string_view zone = text.substr(19);
    int offsetSeconds = 0;
    if (zone == "Z") {
        offsetSeconds = 0;
    } else if ((zone.size() == 6 && zone[3] == ':') || zone.size() == 5) {
        if (zone[0] != '+' && zone[0] != '-') return std::nullopt;
        int oh, om;
        // The minutes start after the colon in "+02:00" (index 4) and right after the hours in
        // "+0200" (index 3).
        const size_t minutePos = zone.size() == 6 ? 4 : 3;
        if (!readDigits(zone, 1, 2, oh) || !readDigits(zone, minutePos, 2, om) || oh > 23 || om > 59) {
            return std::nullopt;
        }
        offsetSeconds = (oh * 3600 + om * 60) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // Four-digit years keep every count in range: whole seconds fit 64 bits many times over.
    const long long local = static_cast<long long>(sys_days{ymd}.time_since_epoch().count()) * 86'400LL +
                            h * 3600LL + mi * 60LL + s;
    // The offset is how far local time runs ahead of UTC, so it is subtracted: 12:00:00+02:00
    // becomes 10:00:00Z.
    const long long utc = local - offsetSeconds;
    // "0000-01-01T00:00:00+01:00" names a moment in year -1, which no stored date can show.
    if (utc < kEarliestStoredSeconds || utc > kLatestStoredSeconds) return std::nullopt;
    return dateFromUnixSeconds(utc);
}

// Draws 16 random bytes, then overwrites the six bits that mark the version and variant. It throws
// when the random source fails, so a predictable identifier is not handed out.
std::string makeUUID() {
    std::array<unsigned char, 16> bytes{};
    if (cryptoApi().RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw CorvaneError("The system could not provide random bytes for an identifier.");
    }
    // The high half of byte 6 becomes 4, the version: 0xAB turns into 0x4B. The top two bits of
    // byte 8 become binary 10, so its first digit is 8, 9, A or B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Two digits per byte, so dashes before bytes 4, 6, 8 and 10 give the groups 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[bytes[i] >> 4]);
        out.push_back(hex[bytes[i] & 0x0F]);
    }
    return out;
}

// Checks the shape only; the version and variant digits may hold any hexadecimal value.
bool isUUID(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

bool jsonNestingWithin(std::string_view text, std::size_t maximumDepth) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // A backslash shields just the next character. In \" the quote does not end the
            // string, while in \\" the second backslash is used up and the quote does.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a maximum of 1, "[[" fails at the second bracket. A closing bracket at depth 0
            // is ignored below, so the unsigned counter cannot wrap.
            if (++depth > maximumDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

std::string encodePrettyJson(const Json& value) {
    return value.dump(2) + "\n";
}

Date requireDate(const Json& object, const char* key) {
    const auto text = requireMember<std::string>(object, key);
    auto date = parseISO8601(text);
    if (!date) throw CorvaneError(std::string("Key \"") + key + "\" is not an ISO 8601 date in the years 0000 to 9999.");
    return *date;
}

bool hasMember(const Json& object, const char* key) {
    if (!object.is_object()) return false;
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

// Only a missing or null member counts as absent; malformed date text still throws through
// requireDate.
std::optional<Date> optionalDate(const Json& object, const char* key) {
    if (!hasMember(object, key)) return std::nullopt;
    return requireDate(object, key);
}

Json dateJson(Date date) {
    return formatISO8601(date);
}

std::string requireUUID(const Json& object, const char* key, std::string_view notUUIDSentence) {
    auto text = requireMember<std::string>(object, key);
    if (!isUUID(text)) {
        if (!notUUIDSentence.empty()) throw CorvaneError(std::string(notUUIDSentence));
        throw CorvaneError(std::string("Key \"") + key + "\" is not a UUID.");
    }
    // One letter case lets the same UUID compare equal as plain text, however it was written.
    return asciiUppercased(text);
}

} // namespace corvane
