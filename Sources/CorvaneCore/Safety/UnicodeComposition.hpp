#pragma once

// Text comparison under Unicode canonical equivalence: a precomposed and a decomposed accented
// letter are the same text. Both sides are brought to the composed form (NFC) and then compared
// byte for byte, which for UTF-8 is the order of Unicode scalar values.

#include <string>
#include <string_view>

namespace corvane {

// The NFC form of UTF-8 text. Plain ASCII is returned as it is without a round trip through ICU;
// malformed bytes come back as U+FFFD.
std::string composedUnicode(std::string_view text);

} // namespace corvane
