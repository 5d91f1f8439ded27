#pragma once

// The ordering a file browser uses for names, applied to version texts: runs of digits compare
// by numeric value ("1.10" after "1.9"), letters without regard to case or width, under the
// current locale (ICU's default locale, taken from the environment; the C/POSIX locale uses the
// neutral root ordering). Texts that differ only in case compare equal.

#include <string_view>

namespace corvane {

// Negative when a sorts before b, zero when they are equal under this ordering, positive after.
int localizedStandardCompare(std::string_view a, std::string_view b);

} // namespace corvane
