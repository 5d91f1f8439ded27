#pragma once

// Turning bytes that should be UTF-8 (another program's output, a file's content) into valid
// UTF-8 text without failing: every ill-formed sequence becomes U+FFFD, one replacement
// character per maximal ill-formed subpart, the way the Unicode standard recommends. A multi-byte
// character cut off at the end of the bytes therefore ends the text with one U+FFFD.

#include <string>
#include <string_view>

namespace corvane {

std::string decodeUtf8Replacing(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no replacement would be needed).
bool isValidUtf8(std::string_view bytes);

} // namespace corvane
