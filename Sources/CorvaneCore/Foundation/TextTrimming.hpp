#pragma once

#include <string>
#include <string_view>

namespace corvane {

// Removes white space and line breaks (every Unicode White_Space code point: blanks, tabs,
// CR/LF, NEL, no-break and ideographic spaces, line and paragraph separators) from both ends
// of UTF-8 text. Inner text, letter case and malformed bytes are left as they are.
std::string trimmedWhitespaceAndNewlines(std::string_view text);

} // namespace corvane
