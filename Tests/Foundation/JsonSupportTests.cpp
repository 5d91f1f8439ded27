/*
 * Checks text-to-value conversion in both directions: ISO 8601 dates, upper-case UUIDs, sorted
 * pretty JSON, typed member lookup and depth-limited parsing of outside text. Tests with many
 * inputs walk a local table and attach the row's text or name to each failure. The date tests go
 * from text to Date to seconds and back to text, so an error in one direction cannot hide behind
 * the other. Failures are expected in two forms: an empty optional from the lenient calls and an
 * exception from the demanding ones.
 */
#include "CorvaneCore/Foundation/JsonSupport.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace corvane;

TEST(JsonSupport, ISO8601RoundTripsWholeSecondsInUTC) {
    const auto date = dateFromUnixSeconds(1'781'645'700);
    EXPECT_EQ(formatISO8601(date), "2026-06-16T21:35:00Z");
    EXPECT_EQ(parseISO8601("2026-06-16T21:35:00Z"), date);
    // The fraction is dropped, not rounded: 999 ms past 21:35:00 still writes :00.
    EXPECT_EQ(formatISO8601(date + std::chrono::milliseconds(999)), "2026-06-16T21:35:00Z");
}

TEST(JsonSupport, ISO8601Table) {
    struct Case { const char* text; std::optional<long long> seconds; };
    // An offset is subtracted from the written time, so 02:00 at +02:00 and 19:00 the evening
    // before at -0500 are both second 0; the colon in the offset may be left out. Refused are a
    // day the year lacks (29 February 2023), a fraction, a blank in place of T, hour 24 and a time
    // without a zone.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-01T02:00:00+02:00", 0},
        {"1969-12-31T19:00:00-0500", 0},
        {"2024-02-29T12:00:00Z", 1'709'208'000},
        {"2023-02-29T12:00:00Z", std::nullopt},
        {"2026-06-16T21:35:00.5Z", std::nullopt},
        {"2026-06-16 21:35:00Z", std::nullopt},
        {"2026-06-16T24:00:00Z", std::nullopt},
        {"2026-06-16T21:35:00", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parsed = parseISO8601(c.text);
        // This asks whether the optional holds a value, not whether the value is nonzero, so the
        // rows expecting second 0 take the success branch.
        if (c.seconds) {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(unixSeconds(*parsed), *c.seconds) << c.text;
        } else {
            EXPECT_FALSE(parsed) << c.text;
        }
    }
}

// The 64-bit nanosecond clock ends on 1677-09-21 and 2262-04-11; stored dates run from year 0000
// to 9999 and must come back exactly, never wrapped ("9999-12-31T23:59:59Z" once read as 1816).
TEST(JsonSupport, DatesOfEveryFourDigitYearRoundTripExactly) {
    struct Case { const char* text; long long seconds; };
    // A signed 64-bit count of nanoseconds ends at about 9,223,372,036.85 seconds, so
    // 9'223'372'037 and its negative are the first whole seconds it cannot hold.
    const Case cases[] = {
        {"9999-12-31T23:59:59Z", 253'402'300'799LL},
        {"0000-01-01T00:00:00Z", -62'167'219'200LL},
        {"2262-04-11T23:47:17Z", 9'223'372'037LL},   // just past the nanosecond clock's end
        {"1677-09-21T00:12:43Z", -9'223'372'037LL},  // just before its start
        {"3000-01-01T00:00:00Z", 32'503'680'000LL},
    };
    for (const auto& c : cases) {
        const auto parsed = parseISO8601(c.text);
        // A fatal assertion is needed because the next lines dereference the optional.
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(unixSeconds(*parsed), c.seconds) << c.text;
        // Comparing the Date values themselves also catches a difference smaller than a second,
        // which the comparison in whole seconds could miss.
        EXPECT_EQ(*parsed, dateFromUnixSeconds(c.seconds)) << c.text;
        EXPECT_EQ(formatISO8601(*parsed), c.text);
        // The lookup by key must accept the same range as the bare parser.
        EXPECT_EQ(requireDate(Json{{"at", c.text}}, "at"), *parsed) << c.text;
    }
    // Order is checked as well as equality, since a wrapped far-future date would compare as
    // already past.
    EXPECT_GT(*parseISO8601("9999-12-31T23:59:59Z"), std::chrono::system_clock::now());
    EXPECT_LT(*parseISO8601("0000-01-01T00:00:00Z"), *parseISO8601("1677-09-21T00:12:43Z"));
    EXPECT_EQ(latestStoredDate(), *parseISO8601("9999-12-31T23:59:59Z"));
    EXPECT_EQ(earliestStoredDate(), *parseISO8601("0000-01-01T00:00:00Z"));
}

TEST(JsonSupport, DatesBeyondTheStoredYearsAreErrorsNeverWrappedValues) {
    // An offset that carries the moment out of years 0000-9999 is refused like any bad field.
    for (const char* text : {"0000-01-01T00:00:00+00:01", "9999-12-31T23:59:59-00:01", "10000-01-01T00:00:00Z"}) {
        EXPECT_FALSE(parseISO8601(text)) << text;
        try {
            // Returning normally reaches the recorded failure below, which does not end the loop,
            // so the remaining texts are still tried.
            requireDate(Json{{"expiresAt", text}}, "expiresAt");
            ADD_FAILURE() << text;
        } catch (const CorvaneError& error) {
            EXPECT_STREQ(error.what(), "Key \"expiresAt\" is not an ISO 8601 date in the years 0000 to 9999.");
        }
    }
    // Writing a date the reader could not read back is an error, not five-digit or negative years.
    for (const Date date : {latestStoredDate() + std::chrono::seconds(1), earliestStoredDate() - std::chrono::nanoseconds(1),
                            Date::max(), Date::min()}) {
        // One nanosecond before the earliest date must count as the second before it. Cutting
        // toward zero would turn it into 0000-01-01T00:00:00Z and let it through.
        EXPECT_THROW(formatISO8601(date), CorvaneError);
        EXPECT_THROW(dateJson(date), CorvaneError);
    }
    // The upper limit covers the whole last second: with the fraction dropped, 999 ms past it
    // still writes 23:59:59, while a full second past it throws above.
    EXPECT_EQ(formatISO8601(latestStoredDate() + std::chrono::milliseconds(999)), "9999-12-31T23:59:59Z");
    EXPECT_THROW(unixSeconds(Date::max()), CorvaneError);
}

TEST(JsonSupport, UUIDsAreUpperCaseVersion4AndDistinct) {
    const auto a = makeUUID();
    const auto b = makeUUID();
    EXPECT_NE(a, b);
    EXPECT_TRUE(isUUID(a));
    // Index 14 is the first digit of the third group, after 8 digits, a hyphen, 4 digits and a
    // hyphen; it holds the UUID version.
    EXPECT_EQ(a[14], '4');
    for (char c : a) EXPECT_FALSE(c >= 'a' && c <= 'f') << a;
    EXPECT_FALSE(isUUID("not-a-uuid"));
}

TEST(JsonSupport, PrettyEncodingSortsKeys) {
    // Both levels are given out of order, b before a and d before c, so sorting has to reach
    // nested objects too. The expected text also fixes two-space indentation, a written null and a
    // final newline.
    Json value = {{"b", 1}, {"a", {{"d", true}, {"c", nullptr}}}};
    EXPECT_EQ(encodePrettyJson(value), "{\n  \"a\": {\n    \"c\": null,\n    \"d\": true\n  },\n  \"b\": 1\n}\n");
}

TEST(JsonSupport, RequiredMembersNameTheMissingKey) {
    Json value = {{"count", "three"}};
    // A member that exists but has the wrong type raises the project's own error, so callers need
    // not catch the JSON library's exceptions.
    EXPECT_THROW(requireMember<int>(value, "count"), CorvaneError);
    try {
        requireMember<int>(value, "other");
        FAIL();
    } catch (const CorvaneError& error) {
        EXPECT_STREQ(error.what(), "Missing required key \"other\".");
    }
    // For an optional date a missing key is an empty result, not an error.
    EXPECT_FALSE(optionalDate(value, "when"));
}

TEST(JsonSupport, UUIDMembersAreCheckedAndUpperCased) {
    const Json value = {{"id", "3f2504e0-4f89-41d3-9a0c-0305e82c3301"}, {"bad", "3F2504E0-4F89"}, {"number", 7}};
    EXPECT_EQ(requireUUID(value, "id"), "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    // Returns the error's message, or "no error" when nothing is thrown, so a missing exception
    // shows up as a plain text mismatch.
    const auto sentence = [&](const char* key, std::string_view notUUIDSentence = {}) -> std::string {
        try {
            requireUUID(value, key, notUUIDSentence);
        } catch (const CorvaneError& error) {
            return error.what();
        }
        return "no error";
    };
    EXPECT_EQ(sentence("bad"), "Key \"bad\" is not a UUID.");
    EXPECT_EQ(sentence("bad", "The value of \"bad\" is not a UUID."), "The value of \"bad\" is not a UUID.");
    // The caller's sentence replaces only the complaint about a malformed UUID; a missing key
    // keeps its own message.
    EXPECT_EQ(sentence("missing", "unused"), "Missing required key \"missing\".");
    EXPECT_EQ(sentence("number"), "Key \"number\" has the wrong type.");
}

TEST(JsonSupport, OptionalMembersTreatMissingAndNullAlikeButRefuseTheWrongType) {
    const Json value = {{"name", "x"}, {"none", nullptr}, {"count", 3}};
    EXPECT_TRUE(hasMember(value, "name"));
    EXPECT_FALSE(hasMember(value, "none"));
    EXPECT_FALSE(hasMember(value, "missing"));
    // Asking a value that is not an object for a member answers false and does not throw.
    EXPECT_FALSE(hasMember(Json::array({1}), "name"));
    EXPECT_EQ(optionalMember<std::string>(value, "name"), "x");
    EXPECT_EQ(optionalMember<std::string>(value, "none"), std::nullopt);
    EXPECT_EQ(optionalMember<std::string>(value, "missing"), std::nullopt);
    // Only absence and null count as "no value"; a number where text is expected is an error, so
    // bad data is not mistaken for an omitted field.
    EXPECT_THROW((void)optionalMember<std::string>(value, "count"), CorvaneError);
}

TEST(JsonSupport, OutsideJsonNestedPastTheLimitIsAParseError) {
    // Builds balanced arrays: depth 3 gives [[[]]].
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // Builds objects around a number: depth 2 gives {"a":{"a":1}}. The innermost 1 adds no level.
    const auto objects = [](std::size_t depth) {
        std::string text;
        for (std::size_t level = 0; level < depth; ++level) text += R"({"a":)";
        return text + "1" + std::string(depth, '}');
    };
    // The limit itself is allowed and one more is not, for arrays and objects alike. In the row
    // with brackets inside a string, the escaped quote leaves the string open, so the three braces
    // after it are still text and add no depth.
    const struct {
        const char* name;
        std::string text;
        bool parses;
    } cases[] = {
        {"arrays at the limit", nested(kMaximumJsonDepth), true},
        {"arrays one past the limit", nested(kMaximumJsonDepth + 1), false},
        {"objects at the limit", objects(kMaximumJsonDepth), true},
        {"objects one past the limit", objects(kMaximumJsonDepth + 1), false},
        {"brackets inside strings do not count", "[\"" + std::string(100'000, '[') + "\\\"{{{\"]", true},
        {"an escaped quote does not end the string", R"(["\"[[[["])", true},
        {"100,000 levels", nested(100'000), false},
        {"not JSON at all", "[1,", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With false as second argument a failure comes back as a discarded value instead of an
        // exception.
        EXPECT_EQ(!parseOutsideJson(c.text, false).is_discarded(), c.parses);
        if (c.parses) {
            EXPECT_EQ(parseOutsideJson(c.text), Json::parse(c.text));
        } else {
            // Text nested too deeply and text that is malformed raise the same exception type, so
            // one handler covers both.
            EXPECT_THROW(parseOutsideJson(c.text), Json::parse_error);
        }
    }
}
