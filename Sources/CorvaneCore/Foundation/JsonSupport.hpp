#pragma once

// Conventions every JSON record and store shares: whole-second ISO 8601 UTC dates,
// upper-case UUIDs, sorted keys (nlohmann::json keeps object keys sorted) and pretty printing.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvane {

using Json = nlohmann::json;
using Date = std::chrono::system_clock::time_point;

// "2026-12-16T21:35:00Z"; fractions of a second are dropped (rounded toward the past).
std::string formatISO8601(Date date);

// Accepts "YYYY-MM-DDTHH:MM:SSZ" and an explicit offset ("+02:00", "-0500");
// fractional seconds are refused, as are out-of-range fields.
std::optional<Date> parseISO8601(std::string_view text);

// Whole seconds since 1970, the unit dates are compared and stored in.
Date dateFromUnixSeconds(long long seconds);
long long unixSeconds(Date date);

// A fresh random (version 4) UUID in upper case, e.g. "3F2504E0-4F89-41D3-9A0C-0305E82C3301".
std::string makeUUID();
// True for 8-4-4-4-12 hexadecimal text (either case).
bool isUUID(std::string_view text);

// Pretty-printed (two spaces), sorted keys, trailing newline: the form every store writes.
std::string encodePrettyJson(const Json& value);

// Reads a required member; throws CorvaneError naming the key when it is missing or of the wrong type.
template <typename T>
T requireMember(const Json& object, const char* key);

// True when the object holds the member with a value other than null (false for a non-object).
bool hasMember(const Json& object, const char* key);
// An optional member: a missing member and a JSON null both mean absent; a present member of the
// wrong type throws as requireMember does.
template <typename T>
std::optional<T> optionalMember(const Json& object, const char* key);

// Date members in the store form; throws CorvaneError on a missing or malformed value.
Date requireDate(const Json& object, const char* key);
std::optional<Date> optionalDate(const Json& object, const char* key);
Json dateJson(Date date);

// A required UUID member, returned in upper case (the form every record stores). Throws
// CorvaneError as requireMember does, and for other text `notUUIDSentence`, or when that is empty
// "Key "<key>" is not a UUID.".
std::string requireUUID(const Json& object, const char* key, std::string_view notUUIDSentence = {});

} // namespace corvane

#include "CorvaneCore/Foundation/JsonSupport.inl"
