/*
 * Checks and repairs UTF-8, with wellFormedLength as the one place that decides what is
 * well-formed. For each position it gives either the sequence's length or the number of bytes to
 * skip. The decoder copies good bytes in whole runs and writes one replacement per skipped part,
 * while the validity check stops at the first failure.
 */
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

#include <cstddef>

namespace corvane {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at `start`, or 0 when it is ill-formed; on 0,
// `subpart` holds how many bytes make up the maximal ill-formed subpart (at least 1).
std::size_t wellFormedLength(std::string_view bytes, std::size_t start, std::size_t& subpart) {
    const auto lead = static_cast<unsigned char>(bytes[start]);
    subpart = 1;
    if (lead < 0x80) return 1;

    std::size_t length = 0;
    // Only the second byte has a narrower range, and only after four leads: E0 and F0 would
    // otherwise allow overlong forms, ED the surrogates, and F4 values above U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return 0;
    }

    for (std::size_t offset = 1; offset < length; ++offset) {
        if (start + offset >= bytes.size()) {
            subpart = offset;
            return 0;
        }
        const auto byte = static_cast<unsigned char>(bytes[start + offset]);
        const unsigned char low = offset == 1 ? secondLow : 0x80;
        const unsigned char high = offset == 1 ? secondHigh : 0xBF;
        if (byte < low || byte > high) {
            // The offending byte is not part of the skipped bytes, since it may start a character
            // itself: E2 82 41 gives a subpart of 2, then 41 is read afresh as "A".
            subpart = offset;
            return 0;
        }
    }
    return length;
}

} // namespace

std::string decodeUtf8Replacing(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t position = 0;
    std::size_t runStart = 0; // start of the pending run of well-formed bytes
    while (position < bytes.size()) {
        std::size_t subpart = 0;
        const std::size_t length = wellFormedLength(bytes, position, subpart);
        if (length > 0) {
            position += length;
            continue;
        }
        text.append(bytes.substr(runStart, position - runStart));
        text.append(kReplacementCharacter);
        position += subpart;
        runStart = position;
    }
    // Adds the run still pending at the end. When the input ends in a replaced part, runStart
    // equals the size and substr gives an empty view.
    text.append(bytes.substr(runStart));
    return text;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t subpart = 0;
        const std::size_t length = wellFormedLength(bytes, position, subpart);
        if (length == 0) return false;
        position += length;
    }
    return true;
}

// `start` must be below bytes.size(), because the lead byte is read before any bounds check.
std::size_t wellFormedUtf8Length(std::string_view bytes, std::size_t start) {
    std::size_t subpart = 0;
    return wellFormedLength(bytes, start, subpart);
}

std::string displayPath(const std::filesystem::path& path) { return decodeUtf8Replacing(path.native()); }

} // namespace corvane
