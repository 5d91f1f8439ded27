#pragma once

// Text from another program shown in a one-line field (a name, a version, a path): every line
// break in it (LF, CR, VT, FF, NEL, the Unicode line and paragraph separators) reads as one blank,
// so a field meant for one line never grows a second one.

#include <string>
#include <string_view>

namespace corvane::app {

std::string oneLineText(std::string_view text);

} // namespace corvane::app
