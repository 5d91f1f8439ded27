#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane {

// Removes white space and line breaks (every Unicode White_Space code point: blanks, tabs,
// CR/LF, NEL, no-break and ideographic spaces, line and paragraph separators) from both ends
// of UTF-8 text. Inner text, letter case and malformed bytes are left as they are.
std::string trimmedWhitespaceAndNewlines(std::string_view text);

// Text a sentence repeats (a pasted search query) on one line and of a readable length: trimmed,
// each inner run of white space and line breaks made one space, and cut after
// `maximumCharacters` code points with "…" in place of the rest. Malformed bytes count as one
// character each and are kept.
std::string shortenedOneLine(std::string_view text, std::size_t maximumCharacters);

} // namespace corvane
