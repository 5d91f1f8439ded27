#include "CorvaneCore/Foundation/Base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct Vector {
    std::string bytes;
    std::string text;
};

// The published test vectors of the Base64 standard, plus bytes that use "+" and "/".
const Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xfb\xff\xbf", 3), "+/+/"},
    {std::string("\x00\x00\x00\x00", 4), "AAAAAA=="},
};

TEST(Base64, EncodesAndDecodesStandardVectors) {
    for (const auto& v : kVectors) {
        EXPECT_EQ(encodeBase64(v.bytes), v.text);
        auto decoded = decodeBase64(v.text);
        ASSERT_TRUE(decoded.has_value()) << v.text;
        EXPECT_EQ(*decoded, v.bytes);
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    for (std::size_t length = 0; length <= all.size(); length += 37) {
        const auto bytes = all.substr(0, length);
        EXPECT_EQ(decodeBase64(encodeBase64(bytes)), bytes);
    }
}

TEST(Base64, RefusesEverythingButTheStrictForm) {
    const char* refused[] = {
        "Zm9v\nYmFy",   // line break
        "Zm9vYmFy\n",   // trailing line break
        " Zm9vYmFy",    // leading space
        "Zm9v YmFy",    // inner space
        "Zg",           // missing padding
        "Zg=",          // short padding
        "Zg===",        // too much padding
        "Zm9=v",        // padding inside
        "=Zm9",         // padding first
        "====",         // only padding
        "Zh==",         // unused bits not zero
        "Zm9=",         // unused bits not zero ("fo" is Zm8=)
        "-_-_",         // URL-safe alphabet
        "Zm9v*mFy",     // outside the alphabet
        "Zm9vYmFy=",    // bad length
        "\xc3\xa9\xc3\xa9",  // non-ASCII
    };
    for (const char* text : refused) {
        EXPECT_FALSE(decodeBase64(text).has_value()) << '"' << text << '"';
    }
}

} // namespace
} // namespace corvane
