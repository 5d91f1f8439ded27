#pragma once

// Conventions every JSON record and store shares: whole-second ISO 8601 UTC dates,
// upper-case UUIDs, sorted keys (nlohmann::json keeps object keys sorted) and pretty printing.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json_fwd.hpp>

namespace corvane {

using Json = nlohmann::json;

// Json, spelled so that it depends on T. A template whose body builds or reads JSON uses it, so
// that its header needs only <nlohmann/json_fwd.hpp>: the body compiles where a source that
// includes the whole library instantiates it.
template <typename T>
using DependentJson = std::conditional_t<sizeof(T*) != 0, Json, void>;

// An instant on the system clock, in nanoseconds counted in 128 bits. The clock's own 64-bit
// count ends in 1677 and 2262, while stored dates reach from year 0000 to 9999 (a signed bundle
// may well expire "9999-12-31T23:59:59Z"); with 128 bits every such date is exact, and
// std::chrono::system_clock::now() still converts implicitly and without loss.
__extension__ typedef __int128 DateTicks;
using Date = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<DateTicks, std::nano>>;

// The dates the store text can hold: 0000-01-01T00:00:00Z through 9999-12-31T23:59:59Z.
Date earliestStoredDate();
Date latestStoredDate();

// "2026-12-16T21:35:00Z"; fractions of a second are dropped (rounded toward the past). Throws
// CorvaneError for a date outside earliestStoredDate()...latestStoredDate() (its year would not
// fit the four digits the reader takes).
std::string formatISO8601(Date date);

// Accepts "YYYY-MM-DDTHH:MM:SSZ" and an explicit offset ("+02:00", "-0500");
// fractional seconds are refused, as are out-of-range fields and a moment that the offset moves
// outside the years 0000-9999.
std::optional<Date> parseISO8601(std::string_view text);

// Whole seconds since 1970, the unit dates are compared and stored in. unixSeconds throws
// CorvaneError for a date whose seconds do not fit in 64 bits.
Date dateFromUnixSeconds(long long seconds);
long long unixSeconds(Date date);

// A fresh random (version 4) UUID in upper case, e.g. "3F2504E0-4F89-41D3-9A0C-0305E82C3301".
std::string makeUUID();
// True for 8-4-4-4-12 hexadecimal text (either case).
bool isUUID(std::string_view text);

// JSON from outside (network answers, stores, files other programs write) nests at most this
// deep. Parsing itself does not recurse, but dumping, copying and comparing a value do, so a text
// of tens of thousands of brackets would overflow the stack of whoever walks the parsed value.
inline constexpr std::size_t kMaximumJsonDepth = 256;

// True when no array or object of the text lies more than `maximumDepth` levels deep (brackets
// inside strings do not count). Malformed text is left to the parser to refuse.
bool jsonNestingWithin(std::string_view text, std::size_t maximumDepth = kMaximumJsonDepth);

// The one way to parse outside JSON: as Json::parse(text, nullptr, allowExceptions), except that
// nesting deeper than kMaximumJsonDepth is refused before parsing, as a parse error would be
// (Json::parse_error thrown, or a discarded value without exceptions). Every reader keeps its
// usual error for text that is not JSON. (The JSON type is a template parameter, always Json, for
// the reason given at requireMember below.)
template <typename JsonValue = Json>
JsonValue parseOutsideJson(std::string_view text, bool allowExceptions = true);

// Pretty-printed (two spaces), sorted keys, trailing newline: the form every store writes.
std::string encodePrettyJson(const Json& value);

// Reads a required member; throws CorvaneError naming the key when it is missing or of the wrong type.
// The object's type is a template parameter (always Json) only so that this header needs no more
// than <nlohmann/json_fwd.hpp>: the body is compiled where it is used, in a source that includes
// the full library.
template <typename T, typename JsonObject = Json>
T requireMember(const JsonObject& object, const char* key);

// True when the object holds the member with a value other than null (false for a non-object).
bool hasMember(const Json& object, const char* key);
// An optional member: a missing member and a JSON null both mean absent; a present member of the
// wrong type throws as requireMember does.
template <typename T, typename JsonObject = Json>
std::optional<T> optionalMember(const JsonObject& object, const char* key);

// Date members in the store form; throws CorvaneError on a missing or malformed value (a date
// outside the years 0000-9999 included). dateJson throws as formatISO8601 does.
Date requireDate(const Json& object, const char* key);
std::optional<Date> optionalDate(const Json& object, const char* key);
Json dateJson(Date date);

// A required UUID member, returned in upper case (the form every record stores). Throws
// CorvaneError as requireMember does, and for other text `notUUIDSentence`, or when that is empty
// "Key "<key>" is not a UUID.".
std::string requireUUID(const Json& object, const char* key, std::string_view notUUIDSentence = {});

} // namespace corvane

#include "CorvaneCore/Foundation/JsonSupport.inl"
