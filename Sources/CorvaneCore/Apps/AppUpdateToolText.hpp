#pragma once

// How the update installer reads the text of system tools (the signing tool's details, the disk
// image tool's attach table): lines split at every line break Unicode knows (LF, VT, FF, CR,
// CR LF, U+0085, U+2028, U+2029) with empty lines dropped, and pieces trimmed of spaces and tabs.

#include <string>
#include <string_view>
#include <vector>

namespace corvane::AppUpdateToolText {

std::vector<std::string_view> lines(std::string_view text);
std::string_view trimmed(std::string_view text);

} // namespace corvane::AppUpdateToolText
