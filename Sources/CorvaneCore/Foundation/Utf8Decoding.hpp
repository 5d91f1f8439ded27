#pragma once

// Turning bytes that should be UTF-8 (another program's output, a file's content) into valid
// UTF-8 text without failing: every ill-formed sequence becomes U+FFFD, one replacement
// character per maximal ill-formed subpart, the way the Unicode standard recommends. A multi-byte
// character cut off at the end of the bytes therefore ends the text with one U+FFFD.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvane {

std::string decodeUtf8Replacing(std::string_view bytes);

// True when the bytes are well-formed UTF-8 (no replacement would be needed).
bool isValidUtf8(std::string_view bytes);

// The length (1 to 4) of the well-formed sequence that starts at `start`, 0 when it is ill-formed.
std::size_t wellFormedUtf8Length(std::string_view bytes, std::size_t start);

// A path or file name as text for people (messages, logs, screens): its bytes with every
// ill-formed sequence shown as U+FFFD. Linux names are bytes, not text, so a name such as
// "caf\xE9.txt" (Latin-1) is a legitimate item whose bytes cannot go into a message or JSON as
// they are. Records keep the exact bytes through JsonByteText; this form is for showing only.
std::string displayPath(const std::filesystem::path& path);

} // namespace corvane
