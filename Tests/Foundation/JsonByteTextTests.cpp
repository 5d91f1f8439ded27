/*
 * Checks how text of arbitrary bytes is stored in JSON and read back unchanged. Valid UTF-8 is
 * written as one plain member; other text gets a readable form with replacement characters under
 * the same name, plus a second member, its name ending in Base64, with the exact bytes. Readers
 * prefer the second member and throw CorvaneError if the two do not fit together. Single values,
 * maps and lists follow the same scheme, and one table of names drives the round trips of all
 * three.
 */
#include "CorvaneCore/Foundation/JsonByteText.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {
namespace {

// File names as Linux hands them over: any bytes but "/" and NUL.
struct NameCase {
    // Also serves as the key in the map test, so it must be unique and valid UTF-8.
    const char* name;
    std::string bytes;
};
// The first two names and the last are valid UTF-8 and need no second member; the others do. When
// adding a name, note that a hex escape swallows each hex digit after it: \xE9 followed by the
// letter "a" has to be split into two literals.
const NameCase kNames[] = {
    {"ASCII", "/home/ana/report.txt"},
    {"UTF-8 accents and emoji", "/home/ana/caf\xC3\xA9 \xF0\x9F\x98\x80.txt"},
    {"Latin-1 byte", "/home/ana/caf\xE9.txt"},
    {"stray continuation bytes", "/tmp/\x80\x80"},
    {"truncated character at the end", "/tmp/ok\xE2\x82"},
    {"overlong slash", "/tmp/\xC0\xAF"},
    {"surrogate half", "/tmp/\xED\xA0\x80"},
    {"lone 0xFF", "/tmp/\xFF"},
    {"text that looks like a replacement already", "/tmp/\xEF\xBF\xBD"},
};

TEST(JsonByteText, EveryNameIsWrittenAsValidJsonAndReadBackExactly) {
    for (const auto& c : kNames) {
        SCOPED_TRACE(c.name);
        Json record = Json::object();
        setByteTextMember(record, "originalPath", c.bytes);
        // The JSON library refuses text that is not UTF-8; the record must never hit that.
        const std::string file = StoreFile::encodeDocument(record);
        // Reading back from the encoded text matters: a Json object in memory accepts invalid
        // bytes, and the library objects only when it writes them out.
        const Json reread = Json::parse(file);
        EXPECT_EQ(requireByteText(reread, "originalPath"), c.bytes);
        EXPECT_EQ(optionalByteText(reread, "originalPath"), c.bytes);
        // Readers that know only the plain member get the shown form.
        EXPECT_EQ(reread.at("originalPath").get<std::string>(), decodeUtf8Replacing(c.bytes));
        if (isValidUtf8(c.bytes)) {
            // Exactly as before: one member, the text itself.
            EXPECT_EQ(reread, Json({{"originalPath", c.bytes}}));
        } else {
            EXPECT_EQ(reread.at("originalPathBase64").get<std::string>(), encodeBase64(c.bytes));
            // Rules out further members beside the shown text and its exact bytes.
            EXPECT_EQ(reread.size(), 2u);
        }
    }
}

TEST(JsonByteText, OldFilesReadAsTheirTextAndBrokenBytesMembersAreErrors) {
    const Json old = {{"displayName", "caf\xC3\xA9.txt"}};
    EXPECT_EQ(requireByteText(old, "displayName"), "caf\xC3\xA9.txt");
    EXPECT_EQ(optionalByteText(Json::object(), "displayName"), std::nullopt);
    // A null member counts as absent, not as a wrong type.
    EXPECT_EQ(optionalByteText(Json({{"displayName", nullptr}}), "displayName"), std::nullopt);

    // The exact bytes win over the shown text.
    const Json both = {{"displayName", "caf\xEF\xBF\xBD.txt"}, {"displayNameBase64", encodeBase64("caf\xE9.txt")}};
    EXPECT_EQ(requireByteText(both, "displayName"), "caf\xE9.txt");

    struct Case {
        const char* name;
        Json record;
    };
    // Each record breaks one rule. The first is refused although its bytes could be decoded,
    // because the shown text must always be present.
    const Case refused[] = {
        {"bytes member without the text", {{"displayNameBase64", encodeBase64("x")}}},
        {"bytes member not Base64", {{"displayName", "x"}, {"displayNameBase64", "not base64!"}}},
        {"bytes member not a string", {{"displayName", "x"}, {"displayNameBase64", 12}}},
        {"text not a string", {{"displayName", 12}}},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(requireByteText(c.record, "displayName"), CorvaneError);
    }
}

TEST(JsonByteText, MapValuesKeepTheirBytesAndValidMapsAreWrittenAsBefore) {
    const std::map<std::string, std::string> valid = {{"path", "/tmp/a.txt"}, {"status", "completed"}};
    Json plain = Json::object();
    setByteTextMapMember(plain, "metadata", valid);
    EXPECT_EQ(plain, Json({{"metadata", {{"path", "/tmp/a.txt"}, {"status", "completed"}}}}));
    EXPECT_EQ(requireByteTextMap(plain, "metadata"), valid);

    // Mixes valid and invalid values in one map, since the choice is made for each key:
    // metadataBase64 holds "Latin-1 byte" but not "ASCII".
    std::map<std::string, std::string> hostile;
    for (const auto& c : kNames) hostile[c.name] = c.bytes;
    Json record = Json::object();
    setByteTextMapMember(record, "metadata", hostile);
    const Json reread = Json::parse(StoreFile::encodeDocument(record));
    EXPECT_EQ(requireByteTextMap(reread, "metadata"), hostile);
    EXPECT_EQ(reread.at("metadata").at("Latin-1 byte").get<std::string>(), "/home/ana/caf\xEF\xBF\xBD.txt");
    EXPECT_FALSE(reread.at("metadataBase64").contains("ASCII"));

    Json broken = reread;
    // The shown text for this key is still intact, yet the reader must throw instead of falling
    // back to it.
    broken["metadataBase64"]["Latin-1 byte"] = "%%%";
    EXPECT_THROW(requireByteTextMap(broken, "metadata"), CorvaneError);
}

TEST(JsonByteText, ListsKeepTheirBytesAndValidListsAreWrittenAsBefore) {
    const std::vector<std::string> valid = {"/tmp/a.txt", "caf\xC3\xA9"};
    Json plain = Json::object();
    setByteTextListMember(plain, "keys", valid);
    EXPECT_EQ(plain, Json({{"keys", valid}}));
    EXPECT_EQ(requireByteTextList(plain, "keys"), valid);

    std::vector<std::string> hostile;
    for (const auto& c : kNames) hostile.push_back(c.bytes);
    Json record = Json::object();
    setByteTextListMember(record, "keys", hostile);
    const Json reread = Json::parse(StoreFile::encodeDocument(record));
    EXPECT_EQ(requireByteTextList(reread, "keys"), hostile);

    struct Case {
        const char* name;
        // Replaces the whole keysBase64 member of an otherwise good record.
        Json change;
    };
    // Each case isolates one fault: the first has one entry against nine shown texts, the second
    // has the right length but undecodable entries, and the third is decodable text where a list
    // is required.
    const Case refused[] = {
        {"bytes list shorter than the shown list", Json::array({encodeBase64("x")})},
        {"bytes list not Base64", Json(std::vector<std::string>(hostile.size(), "%%%"))},
        {"bytes list not a list", Json("AAAA")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh copy, so one case cannot affect the next.
        Json broken = reread;
        broken["keysBase64"] = c.change;
        EXPECT_THROW(requireByteTextList(broken, "keys"), CorvaneError);
    }
}

} // namespace
} // namespace corvane
