/*
 * Runs one sample property list through the reader by several routes: as XML text, in the binary
 * form made from that text, from a file on disk, and on into JSON. The sample's values are spelled
 * out once in expectInfoPlistValues, which checks the parsed XML and the file read, while the
 * binary result is compared with the parsed XML as a whole. Input that can't be read has to give
 * an empty result, which the tests check as false.
 */
#include "CorvaneCore/Platform/PropertyListReader.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include <gtest/gtest.h>

#include "Support/PropertyListFixtures.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
using corvane::testing::binaryPropertyList;

const char* kInfoPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>Device Name</key><string>Studio iPad</string>
  <key>Last Backup Date</key><date>2024-03-05T10:20:30Z</date>
  <key>Build Number</key><integer>-42</integer>
  <key>Ratio</key><real>0.5</real>
  <key>Encrypted</key><true/>
  <key>Token</key><data>AAEC/w==</data>
  <key>Apps</key><array><string>a</string><integer>7</integer></array>
  <key>Nested</key><dict><key>Inner</key><false/></dict>
</dict>
</plist>
)";

// The ASSERT macros return from the function they stand in, so a failure here ends this helper and
// not the test that called it.
void expectInfoPlistValues(const PropertyListValue& value) {
    ASSERT_TRUE(value.dictionary());
    EXPECT_EQ(*value.member("Device Name")->string(), "Studio iPad");
    ASSERT_TRUE(value.member("Last Backup Date")->date());
    EXPECT_EQ(formatISO8601(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                  value.member("Last Backup Date")->date()->instant)),
              "2024-03-05T10:20:30Z");
    EXPECT_EQ(*value.member("Build Number")->integer(), -42);
    EXPECT_DOUBLE_EQ(*value.member("Ratio")->real(), 0.5);
    EXPECT_TRUE(*value.member("Encrypted")->boolean());
    // The length is given because the first byte is zero: without it the string would end there
    // and be empty. AAEC gives 00 01 02 and /w== gives ff.
    EXPECT_EQ(value.member("Token")->data()->bytes, std::string("\x00\x01\x02\xff", 4));
    const auto* apps = value.member("Apps")->array();
    ASSERT_TRUE(apps);
    ASSERT_EQ(apps->size(), 2u);
    EXPECT_EQ(*(*apps)[0].string(), "a");
    EXPECT_EQ(*(*apps)[1].integer(), 7);
    EXPECT_FALSE(*value.member("Nested")->member("Inner")->boolean());
    // A lookup gives a null pointer both for an unknown key and for a value that is no dictionary,
    // so a caller must check it before going deeper.
    EXPECT_EQ(value.member("Missing"), nullptr);
    EXPECT_EQ(value.member("Device Name")->member("x"), nullptr);
    // A value of another type is not mistaken for the asked one.
    EXPECT_EQ(value.member("Device Name")->date(), nullptr);
    EXPECT_EQ(value.member("Build Number")->string(), nullptr);
}

TEST(PropertyListReader, DecodesTheXmlAndTheBinaryFormToTheSameValues) {
    auto xml = PropertyListReader::parse(kInfoPlist);
    ASSERT_TRUE(xml);
    expectInfoPlistValues(*xml);

    auto binary = binaryPropertyList(kInfoPlist);
    ASSERT_FALSE(binary.empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    ASSERT_EQ(binary.rfind("bplist00", 0), 0u);
    auto decoded = PropertyListReader::parse(binary);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, *xml);
}

TEST(PropertyListReader, RefusesWhatIsNotAPropertyList) {
    // The last two cases begin like real ones: XML cut off after a key, and the binary header with
    // just three bytes behind it (8 + 3 = 11, counted out because of the zero byte).
    const std::string cases[] = {
        "",
        "not a property list at all",
        "{\"json\": true}",
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>",
        std::string("bplist00\x00\x01\x02", 11),
    };
    for (const auto& bytes : cases) EXPECT_FALSE(PropertyListReader::parse(bytes)) << bytes;
}

TEST(PropertyListReader, ReadsAFileWithinItsCapAndRefusesLargerOrMissingFiles) {
    TempDir folder;
    auto file = folder.write("Info.plist", kInfoPlist);
    auto size = static_cast<std::int64_t>(std::filesystem::file_size(file));

    auto value = PropertyListReader::read(file, size);
    ASSERT_TRUE(value);
    expectInfoPlistValues(*value);

    // The cap is inclusive: a file of exactly size bytes is read above, and one byte less refuses
    // it.
    EXPECT_FALSE(PropertyListReader::read(file, size - 1));
    EXPECT_FALSE(PropertyListReader::read(folder / "missing.plist"));
    EXPECT_FALSE(PropertyListReader::read(folder.path()));
}

TEST(PropertyListReader, GivesAJsonViewWithDatesAsIsoTextAndDataAsBase64) {
    auto value = PropertyListReader::parse(kInfoPlist);
    ASSERT_TRUE(value);
    auto json = value->toJson();
    EXPECT_EQ(json["Device Name"], "Studio iPad");
    EXPECT_EQ(json["Last Backup Date"], "2024-03-05T10:20:30Z");
    EXPECT_EQ(json["Build Number"], -42);
    EXPECT_EQ(json["Token"], "AAEC/w==");
    EXPECT_EQ(json["Apps"], Json::array({"a", 7}));
    EXPECT_EQ(json["Nested"]["Inner"], false);
}

} // namespace
} // namespace corvane
