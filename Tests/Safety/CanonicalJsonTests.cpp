/*
 * These tests pin the exact bytes encodeCanonicalJson writes, because a signature over JSON holds
 * only if both sides serialise a value identically. The first test compares a table of values with
 * literal output, and the second feeds values that must raise CorvaneError instead of being
 * written in some approximate form.
 */
#include "CorvaneCore/Safety/CanonicalJson.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

struct CanonicalCase {
    const char* name;
    Json value;
    std::string expected;
};

TEST(CanonicalJson, WritesTheSignedByteForm) {
    // Keys sort by byte value, so "A" (0x41) precedes "a" (0x61). Byte 0x7f passes through raw
    // while 0x01 and 0x1f become escapes.
    const CanonicalCase cases[] = {
        {"keys ascending at every level, no whitespace",
         Json::parse(R"({"b": 1, "a": {"z": true, "m": false}, "A": [3, 2]})"),
         R"({"A":[3,2],"a":{"m":false,"z":true},"b":1})"},
        {"forward slash escaped", Json("~/Library/Caches"), R"("~\/Library\/Caches")"},
        {"quotation mark and backslash escaped", Json("say \"X5O\\P\""), R"("say \"X5O\\P\"")"},
        {"short control escapes", Json("a\b\f\n\r\tz"), R"("a\b\f\n\r\tz")"},
        {"other control characters as \\u00XX", Json(std::string("\x01\x1f\x7f", 3)), "\"\\u0001\\u001f\x7f\""},
        {"non-ASCII written as UTF-8", Json("caf\xc3\xa9 \xe2\x82\xac"), "\"caf\xc3\xa9 \xe2\x82\xac\""},
        {"integers plain", Json::parse(R"([0, -80, 9223372036854775807, 18446744073709551615])"),
         "[0,-80,9223372036854775807,18446744073709551615]"},
        {"empty containers", Json::parse(R"({"a": [], "b": {}})"), R"({"a":[],"b":{}})"},
        {"null", Json(nullptr), "null"},
        {"spaces inside strings kept", Json("a b"), R"("a b")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeCanonicalJson(c.value), c.expected) << c.name;
    }
}

TEST(CanonicalJson, RefusesWhatHasNoCanonicalForm) {
    EXPECT_THROW(encodeCanonicalJson(Json(std::string("bad \xff byte"))), CorvaneError);
    // 0xC3 opens a two-byte UTF-8 sequence, so this string ends too early, whereas 0xFF above can
    // never occur in UTF-8.
    EXPECT_THROW(encodeCanonicalJson(Json(std::string("cut \xc3"))), CorvaneError);
    // JSON has no spelling for NaN, and the library's own dump would quietly write null.
    EXPECT_THROW(encodeCanonicalJson(Json::object({{"k", std::nan("")}})), CorvaneError);
    Json badKey = Json::object();
    // Keys go through the same UTF-8 check as values.
    badKey[std::string("\xff")] = 1;
    EXPECT_THROW(encodeCanonicalJson(badKey), CorvaneError);
}

} // namespace
} // namespace corvane
