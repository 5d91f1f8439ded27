#pragma once

// The file-style byte count (formatFileSize in LocaleFormatters.hpp) held to three units, for
// screens that never show bytes or terabytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// formatFileSize limited to KB, MB and GB, as the compare sheet writes file sizes: counts below
// 1 KB read in KB ("0 KB" for 1 to 500 bytes, half-to-even) and counts of a terabyte and more in
// GB ("1,500 GB"); "Zero KB" for 0; a negative count that rounds to nothing has no sign.
std::string formatFileSizeKBToGB(int64_t bytes);
std::string formatFileSizeKBToGB(int64_t bytes, std::string_view systemLocaleIdentifier);

} // namespace corvane
