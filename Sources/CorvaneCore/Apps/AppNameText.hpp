#pragma once

// How the Applications subsystem compares names that people and other programs wrote: a name's
// comparison form for matching leftovers to applications, and case-insensitive containment for
// searching the inventory. Both work on Unicode text (UTF-8), not only ASCII: application names
// are often not English.

#include <string>
#include <string_view>

namespace corvane::AppNameText {

// Lower-cased, then only the letters and numbers kept (every blank, punctuation mark and symbol
// dropped): "Visual Studio Code" and "visual-studio-code" both give "visualstudiocode".
std::string normalizedName(std::string_view name);

// `part` occurs in `text` once both are case-folded ("TOOL" is in "Notes tool"). An empty part is
// contained in every text.
bool containsIgnoringCase(std::string_view text, std::string_view part);

} // namespace corvane::AppNameText
