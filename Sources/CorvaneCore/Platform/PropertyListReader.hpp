#pragma once

// Reads property lists written by other programs (device backups' Info.plist, application
// bundles, launch items, preference files) into a small value tree. Three forms are read:
//  - binary ("bplist" magic) and XML, decoded by libplist;
//  - the old text form (NeXT/OpenStep style), decoded here: dictionaries `{ key = value; }`,
//    arrays `( a, b, )`, quoted ("..." or '...', with C escapes, octal `\ooo` and `\Uxxxx`) and
//    unquoted strings (letters, digits and `_$/:.-`), data `<0fbd 7733>`, `//` and `/* */`
//    comments. Every scalar of this form is a string. Text holding only white space and comments
//    is an empty dictionary; `key = value;` pairs without braces (the strings-file form) are a
//    dictionary too.
// The file is read through the bounded reader so a huge or hostile file is refused before it is
// parsed. Anything that cannot be read or decoded is simply "unreadable" (absent): callers fall
// back to their own defaults, or ask for the error's description when it is itself the finding.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct PropertyListValue;

using PropertyListArray = std::vector<PropertyListValue>;
using PropertyListDictionary = std::map<std::string, PropertyListValue>;

// Raw bytes of a <data> element.
struct PropertyListData {
    std::string bytes;
    bool operator==(const PropertyListData&) const = default;
};

// A <date> element: an instant (microsecond precision, as stored).
struct PropertyListDate {
    std::chrono::system_clock::time_point instant;
    bool operator==(const PropertyListDate&) const = default;
};

struct PropertyListValue {
    // Integers are kept as signed 64-bit values (what property lists hold in practice).
    using Storage = std::variant<bool, std::int64_t, double, std::string, PropertyListDate, PropertyListData,
                                 PropertyListArray, PropertyListDictionary>;
    Storage storage;

    bool operator==(const PropertyListValue& other) const { return storage == other.storage; }

    const std::string* string() const { return std::get_if<std::string>(&storage); }
    const bool* boolean() const { return std::get_if<bool>(&storage); }
    const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage); }
    const double* real() const { return std::get_if<double>(&storage); }
    const PropertyListDate* date() const { return std::get_if<PropertyListDate>(&storage); }
    const PropertyListData* data() const { return std::get_if<PropertyListData>(&storage); }
    const PropertyListArray* array() const { return std::get_if<PropertyListArray>(&storage); }
    const PropertyListDictionary* dictionary() const { return std::get_if<PropertyListDictionary>(&storage); }

    // The entry of a dictionary value by key; absent for a missing key or a value that is not a
    // dictionary.
    const PropertyListValue* member(std::string_view key) const;

    // A JSON view: dictionaries become objects, arrays arrays, dates whole-second ISO 8601 text,
    // data Base64 text, scalars themselves.
    Json toJson() const;
};

namespace PropertyListReader {

// The cap used when a caller names none: property lists of other programs are small.
inline constexpr std::int64_t defaultMaximumBytes = 8 * 1024 * 1024;
// Text forms may begin with this mark; it is skipped.
inline constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";
// Deeper nesting than this is not a real property list; refusing it keeps recursion bounded.
inline constexpr int maximumNesting = 256;

// Decodes the bytes of a property list in any of the three forms. Absent when they are none.
std::optional<PropertyListValue> parse(std::string_view bytes);
// The same; when decoding fails, `errorDescription` holds a sentence saying why (for the old
// text form with the line of the fault).
std::optional<PropertyListValue> parse(std::string_view bytes, std::string& errorDescription);

// Decodes the old text form alone (no binary or XML detection).
std::optional<PropertyListValue> parseOldStyle(std::string_view text, std::string& errorDescription);

// Reads the file at path (no more than maximumBytes; larger files are refused unread) and
// decodes it. Absent when the file is missing, unreadable, too large or not a property list.
std::optional<PropertyListValue> read(const std::filesystem::path& path,
                                      std::int64_t maximumBytes = defaultMaximumBytes);

} // namespace PropertyListReader

} // namespace corvane
