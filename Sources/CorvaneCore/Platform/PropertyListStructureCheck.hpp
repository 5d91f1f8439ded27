#pragma once

// Checks the structure of a binary or XML property list before libplist decodes it. libplist (2.2,
// as Debian ships it) trusts its input in ways a file from outside can turn against the process:
//  - it recurses once per nesting level, while parsing the binary form and while freeing any
//    tree, so a file nested a hundred thousand levels deep overflows the stack;
//  - it asserts (and so aborts, release builds included) when a dictionary key holds a NUL
//    character, which a binary file can carry in an ASCII or UTF-16 key;
//  - it decodes an object of the binary form again for every reference to it, so a few hundred
//    bytes of objects that each refer to the next one many times expand to billions of values.
// The checks walk the bytes without recursion and refuse such files, so libplist only ever sees
// trees that are at most PropertyListReader::maximumNesting deep and maximumValues large.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::PropertyListStructureCheck {

// Values a decoded property list may hold, counting dictionary keys and counting an object of
// the binary form once per reference to it. Far beyond any preference file or Info.plist; it
// bounds the memory and time of a file whose shared objects multiply.
inline constexpr std::uint64_t maximumValues = 1'000'000;

// Absent when the binary form ("bplist00") may be handed to libplist; otherwise what is wrong.
std::optional<std::string> binaryProblem(std::string_view bytes);

// Absent when the XML form may be handed to libplist; otherwise what is wrong. A linear scan
// that reads tags the way libplist does (comments, CDATA sections, processing instructions and
// quoted attribute values are skipped; self-closing tags open nothing) and refuses nesting deeper
// than PropertyListReader::maximumNesting as well as markup libplist would refuse anyway.
std::optional<std::string> xmlProblem(std::string_view bytes);

} // namespace corvane::PropertyListStructureCheck
