#pragma once

// The one writer of the property lists this system produces (launchd job descriptions, the
// privileged helper's embedded documents). It writes the XML form, version 1.0, byte for byte as
// the platform's own XML writer lays it out, so a file we write reads exactly like one the
// platform tools write:
//   - the XML declaration, the property-list DOCTYPE and <plist version="1.0">, each on a line;
//   - the top value at column 0 and one tab more for each level of nesting;
//   - dictionary keys in the order the caller gives them (never sorted);
//   - <dict/> and <array/> for empty containers, <true/> and <false/>;
//   - "&", "<" and ">" escaped in keys and strings; a carriage return written as "&#13;", since
//     XML readers turn a literal one into a line feed; nothing else changed.
// Text must be UTF-8 that XML 1.0 can hold. Anything else (ill-formed bytes, control characters
// other than tab, line feed and carriage return, U+FFFE, U+FFFF) gives no document rather than
// one a reader refuses or reads back changed.
//
// Reading is PropertyListReader's job; the reader's value tree keeps keys sorted, which is why
// the writer has its own ordered tree.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

struct OrderedPropertyListValue;

using OrderedPropertyListArray = std::vector<OrderedPropertyListValue>;
// Entries in the order they are written.
using OrderedPropertyListDictionary = std::vector<std::pair<std::string, OrderedPropertyListValue>>;

struct OrderedPropertyListValue {
    using Storage = std::variant<bool, std::int64_t, std::string, OrderedPropertyListArray, OrderedPropertyListDictionary>;
    Storage storage;

    OrderedPropertyListValue(bool value) : storage(value) {}
    OrderedPropertyListValue(int value) : storage(std::int64_t{value}) {}
    OrderedPropertyListValue(std::int64_t value) : storage(value) {}
    OrderedPropertyListValue(std::string value) : storage(std::move(value)) {}
    OrderedPropertyListValue(const char* value) : storage(std::string(value)) {}
    OrderedPropertyListValue(OrderedPropertyListArray value) : storage(std::move(value)) {}
    OrderedPropertyListValue(OrderedPropertyListDictionary value) : storage(std::move(value)) {}

    bool operator==(const OrderedPropertyListValue& other) const { return storage == other.storage; }
};

namespace PropertyListWriter {

// The complete XML document for `root`, ending with "</plist>" and a line feed; nothing when a
// key or string is text XML 1.0 cannot hold (see above).
std::optional<std::string> xml(const OrderedPropertyListValue& root);

} // namespace PropertyListWriter

} // namespace corvane
