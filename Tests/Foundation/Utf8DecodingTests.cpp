/*
 * Compares the decoder's output byte for byte with expected text in which U+FFFD stands in for
 * broken UTF-8. Expected text equals the input only when nothing was replaced, so each row also
 * fixes the validity answer. A second test expects the same replacement when paths are shown.
 */
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

constexpr const char* R = "\xEF\xBF\xBD";

TEST(Utf8Decoding, ReplacesEachMaximalIllFormedSubpart) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    const std::string r = R;
    // A cut-off but possible start such as E2 82 costs one replacement. C0 AF costs two because C0
    // starts no character, and ED A0 80 costs three because A0 may not follow ED.
    const Case cases[] = {
        {"valid text passes unchanged", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"stray continuation bytes", "a\x80\x80z", "a" + r + r + "z"},
        {"lone lead byte", "\xFF", r},
        {"truncated three-byte character at the end", "ok\xE2\x82", "ok" + r},
        {"truncated character before ASCII", "\xE2\x82x", r + "x"},
        {"overlong two-byte form", "\xC0\xAF", r + r},
        {"surrogate half", "\xED\xA0\x80", r + r + r},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"truncated four-byte character", "\xF0\x9F\x98", r},
        {"embedded NUL is valid", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8Replacing(c.bytes), c.text);
        EXPECT_EQ(isValidUtf8(c.bytes), c.bytes == c.text);
    }
}

TEST(Utf8Decoding, PathsAreShownWithReplacementCharacters) {
    const std::string r = R;
    EXPECT_EQ(displayPath("/home/ana/caf\xE9.txt"), "/home/ana/caf" + r + ".txt");
    EXPECT_EQ(displayPath("/home/ana/caf\xC3\xA9.txt"), "/home/ana/caf\xC3\xA9.txt");
    EXPECT_EQ(displayPath(std::filesystem::path("/a\xFF\xFE") / "b"), "/a" + r + r + "/b");
}

} // namespace
} // namespace corvane
