/*
 * Checks the XML writer in two ways: byte for byte against a fixed layout, and by reading its
 * output back through PropertyListReader. Documents are built from ordered dictionaries and
 * arrays, so the expected text depends on the order in which keys are listed. The writer returns
 * an optional text, and a string XML can't carry must leave it empty instead of giving a damaged
 * document.
 */
#include "CorvaneCore/Platform/PropertyListWriter.hpp"

#include <string>

#include <gtest/gtest.h>

#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane {
namespace {

using Dictionary = OrderedPropertyListDictionary;
using Array = OrderedPropertyListArray;

// The bytes the platform's XML writer produces for the same dictionary (keys unsorted).
constexpr const char* kWriterLayoutFixture = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Label</key>
	<string>a&amp;b&lt;c&gt;</string>
	<key>MachServices</key>
	<dict>
		<key>x</key>
		<true/>
	</dict>
	<key>ProgramArguments</key>
	<array>
		<string>/p q</string>
		<string>--compact</string>
	</array>
	<key>RunAtLoad</key>
	<false/>
	<key>E</key>
	<dict/>
	<key>A</key>
	<array/>
	<key>I</key>
	<integer>-5</integer>
	<key>Nested</key>
	<array>
		<dict>
			<key>k</key>
			<array>
				<integer>1</integer>
			</array>
		</dict>
	</array>
</dict>
</plist>
)";

// The keys are deliberately out of alphabetical order (E before A, and both after RunAtLoad), so a
// writer that sorted them would fail. Empty containers must shrink to one tag, and each nested
// level adds one tab.
TEST(PropertyListWriter, LaysOutKeysInGivenOrderWithTheWriterLayout) {
    const Dictionary document{
        {"Label", "a&b<c>"},
        {"MachServices", Dictionary{{"x", true}}},
        {"ProgramArguments", Array{"/p q", "--compact"}},
        {"RunAtLoad", false},
        {"E", Dictionary{}},
        {"A", Array{}},
        {"I", -5},
        {"Nested", Array{Dictionary{{"k", Array{1}}}}},
    };
    const auto text = PropertyListWriter::xml(document);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, kWriterLayoutFixture);
}

TEST(PropertyListWriter, TopLevelScalarsAndArraysSitAtColumnZero) {
    const auto text = PropertyListWriter::xml(Array{"a", true});
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("<plist version=\"1.0\">\n<array>\n\t<string>a</string>\n\t<true/>\n</array>\n</plist>\n"),
              std::string::npos);
    EXPECT_NE(PropertyListWriter::xml("x")->find("\n<string>x</string>\n</plist>\n"), std::string::npos);
}

TEST(PropertyListWriter, TextReadsBackUnchangedThroughTheReader) {
    // An XML parser turns a raw carriage return into a line feed, so those texts come back equal
    // only if the writer escapes it. Text that already looks escaped must have its ampersand
    // escaped again.
    const std::string texts[] = {
        "plain",
        "a & b < c > d",
        "&amp; already escaped",
        "tab\tline\nfeed",
        "carriage\rreturn\r\n",
        "caf\xC3\xA9 \xF0\x9F\x98\x80",
        "]]> and <![CDATA[",
        "",
    };
    for (const auto& text : texts) {
        // Each text is tried as a key, as a value and as an array element, since each of these
        // places has to escape it.
        const auto written = PropertyListWriter::xml(Dictionary{{text, text}, {"list", Array{text}}});
        ASSERT_TRUE(written) << text;
        const auto read = PropertyListReader::parse(*written);
        ASSERT_TRUE(read) << *written;
        const auto* value = read->member(text);
        ASSERT_NE(value, nullptr) << text;
        ASSERT_TRUE(value->string());
        EXPECT_EQ(*value->string(), text);
        EXPECT_EQ(*(*read->member("list")->array())[0].string(), text);
    }
}

TEST(PropertyListWriter, ScalarsReadBackAsTheirTypes) {
    const auto written = PropertyListWriter::xml(Dictionary{
        {"yes", true}, {"no", false}, {"min", INT64_MIN}, {"max", INT64_MAX}, {"zero", 0}});
    ASSERT_TRUE(written);
    const auto read = PropertyListReader::parse(*written);
    ASSERT_TRUE(read);
    EXPECT_TRUE(*read->member("yes")->boolean());
    EXPECT_FALSE(*read->member("no")->boolean());
    EXPECT_EQ(*read->member("min")->integer(), INT64_MIN);
    EXPECT_EQ(*read->member("max")->integer(), INT64_MAX);
    EXPECT_EQ(*read->member("zero")->integer(), 0);
}

TEST(PropertyListWriter, GivesNoDocumentForTextXmlCannotHold) {
    // XML 1.0 allows no control character below U+0020 but tab, line feed and carriage return, and
    // it bars surrogates, U+FFFE and U+FFFF. The others are broken UTF-8. "form\x0c" is split from
    // "feed" because the hex escape would swallow those letters as digits.
    const std::string texts[] = {
        std::string("nul\0inside", 10),
        "bell\x07",
        "vertical\x0btab",
        "form\x0c" "feed",
        "escape\x1b",
        "latin1 caf\xE9",
        "cut \xC3",
        "surrogate \xED\xA0\x80",
        "noncharacter \xEF\xBF\xBE",
        "noncharacter \xEF\xBF\xBF",
    };
    for (const auto& text : texts) {
        EXPECT_FALSE(PropertyListWriter::xml(Dictionary{{"key", text}})) << "string " << text;
        EXPECT_FALSE(PropertyListWriter::xml(Dictionary{{text, "value"}})) << "key " << text;
        // One bad string three levels down must void the whole document, not just its own element.
        EXPECT_FALSE(PropertyListWriter::xml(Array{Array{Dictionary{{"deep", text}}}})) << "nested " << text;
    }
    // The characters next to the refused ones are fine.
    EXPECT_TRUE(PropertyListWriter::xml("\xEF\xBF\xBD \xEF\xBF\xBC \x20"));
}

} // namespace
} // namespace corvane
