#pragma once

// Letter case of Unicode text (UTF-8), for comparing names people and other programs wrote, which
// are often not English: "ÄRGER" lowers to "ärger". The root locale's rules apply whatever the
// process locale is, so "I" lowers to "i" everywhere. Where ASCII is all the product needs
// (identifiers, hosts, extensions), Foundation/AsciiText is the cheaper way.

#include <string>
#include <string_view>

namespace corvane {

// Unicode lower-casing in the root locale. Bytes that are not valid UTF-8 become U+FFFD.
std::string lowercased(std::string_view text);

} // namespace corvane
