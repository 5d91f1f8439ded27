#pragma once

// Standard Base64 (RFC 4648 alphabet "A-Z a-z 0-9 + /", "=" padding) in one strict form, used
// wherever the system reads or writes signatures, keys and other bytes as text.
//
// Encoding always pads and never breaks lines. Decoding accepts exactly what encoding writes:
// the length is a multiple of four, "=" appears only as the last one or two characters, the
// unused low bits of the last symbol are zero, and no other character (no space, no line break,
// no URL-safe "-" or "_") is allowed. Everything else is refused, so one text has one meaning.

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Bytes (a std::string used as a byte buffer) to padded Base64 text without line breaks.
std::string encodeBase64(std::string_view bytes);

// The bytes of strict Base64 text, or nothing when the text is not in the form described above.
// The empty text decodes to no bytes.
std::optional<std::string> decodeBase64(std::string_view text);

} // namespace corvane
