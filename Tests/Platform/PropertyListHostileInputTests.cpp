// Property lists made to hurt the reader: keys libplist asserts on, nesting that overflows its
// recursion, shared objects that multiply, offsets and references that point elsewhere. Each
// must come back as the reader's ordinary error, while the legitimate forms near each limit
// still decode.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Platform/PropertyListReader.hpp"
#include "CorvaneCore/Platform/PropertyListStructureCheck.hpp"
#include "PropertyListBinaryWriter.hpp"
#include "Support/PropertyListFixtures.hpp"

namespace corvane {
namespace {

using corvane::testing::BinaryPropertyListWriter;
namespace StructureCheck = PropertyListStructureCheck;

constexpr const char* kBinaryError = "The data is not a valid binary property list.";
constexpr const char* kXmlError = "The data is not a valid XML property list.";

// A chain of `levels` arrays, each holding the next; the innermost holds `true`.
std::string nestedBinary(int levels) {
    BinaryPropertyListWriter writer;
    for (int level = 0; level < levels; ++level) writer.array({static_cast<std::uint64_t>(level + 1)});
    writer.boolean(true);
    return writer.bytes(0);
}

std::string nestedXml(int levels) {
    std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int level = 0; level < levels; ++level) xml += "<array>";
    xml += "<true/>";
    for (int level = 0; level < levels; ++level) xml += "</array>";
    return xml + "</plist>";
}

// Object i is an array of `fanOut` references to object i + 1: a few bytes per level, fanOut^levels
// values once every reference is decoded on its own.
std::string multiplyingBinary(int levels, int fanOut) {
    BinaryPropertyListWriter writer(1, 1);
    for (int level = 0; level < levels; ++level)
        writer.array(std::vector<std::uint64_t>(fanOut, static_cast<std::uint64_t>(level + 1)));
    writer.boolean(true);
    return writer.bytes(0);
}

std::string dictionaryWithKey(const std::function<std::uint64_t(BinaryPropertyListWriter&)>& addKey) {
    BinaryPropertyListWriter writer(1, 1);
    writer.dictionary({1}, {2});
    addKey(writer);
    writer.boolean(true);
    return writer.bytes(0);
}

// Overwrites bytes of a built file: the trailer's fields sit at fixed places from its end.
std::string patched(std::string bytes, std::size_t fromEnd, const std::string& replacement) {
    bytes.replace(bytes.size() - fromEnd, replacement.size(), replacement);
    return bytes;
}

struct HostileCase {
    const char* name;
    std::function<std::string()> bytes;
    const char* error;
};

TEST(PropertyListHostileInput, RefusesWithTheReadersErrorInsteadOfCrashing) {
    const std::vector<HostileCase> cases = {
        // libplist asserts in its key accessor when the key's text is shorter than its length.
        {"UTF-16 key with a NUL",
         [] { return dictionaryWithKey([](auto& writer) { return writer.utf16(std::u16string_view(u"a\0b", 3)); }); }, kBinaryError},
        {"ASCII key with a NUL",
         [] { return dictionaryWithKey([](auto& writer) { return writer.ascii(std::string("a\0b", 3)); }); },
         kBinaryError},
        {"key that is not a string",
         [] { return dictionaryWithKey([](auto& writer) { return writer.integer(7); }); }, kBinaryError},
        // libplist's parser and its free recurse per level: both overflowed the stack.
        {"binary nested 100,000 deep", [] { return nestedBinary(100'000); }, kBinaryError},
        {"XML nested 200,000 deep", [] { return nestedXml(200'000); }, kXmlError},
        // 362 bytes; decoded reference by reference they would be 14^20 values.
        {"shared objects multiplying", [] { return multiplyingBinary(20, 14); }, kBinaryError},
        {"array holding itself",
         [] {
             BinaryPropertyListWriter writer;
             writer.array({0});
             return writer.bytes(0);
         },
         kBinaryError},
        {"cycle through a dictionary value",
         [] {
             BinaryPropertyListWriter writer;
             writer.dictionary({1}, {2});
             writer.ascii("k");
             writer.array({0});
             return writer.bytes(0);
         },
         kBinaryError},
        {"reference past the last object",
         [] {
             BinaryPropertyListWriter writer;
             writer.array({5});
             return writer.bytes(0);
         },
         kBinaryError},
        {"top object past the last object",
         [] {
             BinaryPropertyListWriter writer;
             writer.boolean(true);
             return writer.bytes(3);
         },
         kBinaryError},
        {"object offset into the offset table",
         [] { return patched(nestedBinary(1), 32 + 8, BinaryPropertyListWriter::bigEndian(14, 4)); },
         kBinaryError},
        {"offset table past the end",
         [] { return patched(nestedBinary(1), 8, BinaryPropertyListWriter::bigEndian(0xFFFFFFFFFFFF, 8)); },
         kBinaryError},
        {"object count beyond the file",
         [] { return patched(nestedBinary(1), 24, BinaryPropertyListWriter::bigEndian(~0ULL / 2, 8)); },
         kBinaryError},
        {"reference width zero", [] { return patched(nestedBinary(1), 25, std::string(1, '\0')); }, kBinaryError},
        {"array count beyond the file",
         [] {
             BinaryPropertyListWriter writer;
             writer.add(BinaryPropertyListWriter::marker(0xA, ~0ULL / 4) + std::string(8, '\0'));
             return writer.bytes(0);
         },
         kBinaryError},
        {"string count beyond the file",
         [] {
             BinaryPropertyListWriter writer;
             writer.add(BinaryPropertyListWriter::marker(0x6, ~0ULL / 2) + "ab");
             return writer.bytes(0);
         },
         kBinaryError},
        {"unknown object type",
         [] {
             BinaryPropertyListWriter writer;
             writer.add("\x70");
             return writer.bytes(0);
         },
         kBinaryError},
        {"trailer only", [] { return std::string("bplist00") + std::string(32, '\0'); }, kBinaryError},
        // The scan must count nesting as libplist reads it: a closing tag inside a comment, a
        // string, a CDATA section or a quoted attribute closes nothing.
        {"XML closing tags hidden in comments",
         [] {
             std::string xml = "<plist>";
             for (int level = 0; level < 300; ++level) xml += "<array><!-- </array> -->";
             return xml;
         },
         kXmlError},
        {"XML closing tags hidden in strings and CDATA",
         [] {
             std::string xml = "<plist>";
             for (int level = 0; level < 300; ++level)
                 xml += "<array><string>&lt;/array&gt;<![CDATA[</array>]]><!--</array>--></string>";
             return xml;
         },
         kXmlError},
        {"XML closing tags hidden in quoted attributes",
         [] {
             std::string xml = "<plist>";
             for (int level = 0; level < 300; ++level) xml += "<array a=\"></array>\">";
             return xml;
         },
         kXmlError},
        {"XML internal document type subset",
         [] { return std::string("<!DOCTYPE plist [ <!ENTITY a \"b\"> ]><plist><string>x</string></plist>"); },
         kXmlError},
    };
    for (const auto& testCase : cases) {
        const std::string bytes = testCase.bytes();
        std::string error;
        EXPECT_FALSE(PropertyListReader::parse(bytes, error)) << testCase.name;
        EXPECT_EQ(error, testCase.error) << testCase.name;
    }
}

TEST(PropertyListHostileInput, ReadsNestingUpToTheBoundInBothFormsAndRefusesOneLevelMore) {
    const int deepest = PropertyListReader::maximumNesting;
    for (const auto& [form, make] : std::vector<std::pair<const char*, std::function<std::string(int)>>>{
             {"binary", nestedBinary}, {"XML", nestedXml}}) {
        // `deepest` arrays put the innermost value at depth `deepest`.
        auto value = PropertyListReader::parse(make(deepest));
        ASSERT_TRUE(value) << form;
        const PropertyListValue* inner = &*value;
        for (int level = 0; level < deepest; ++level) {
            ASSERT_TRUE(inner->array() && inner->array()->size() == 1) << form << " level " << level;
            inner = &inner->array()->front();
        }
        EXPECT_EQ(inner->boolean() ? *inner->boolean() : false, true) << form;

        EXPECT_FALSE(PropertyListReader::parse(make(deepest + 1))) << form;
    }
    EXPECT_EQ(StructureCheck::binaryProblem(nestedBinary(deepest + 1)), "the property list is nested too deeply");
    EXPECT_EQ(StructureCheck::xmlProblem(nestedXml(deepest + 1)), "the property list is nested too deeply");
}

TEST(PropertyListHostileInput, CountsASharedObjectOncePerReferenceUpToTheValueBound) {
    // Within the bound a shared object decodes at every place that refers to it.
    auto value = PropertyListReader::parse(multiplyingBinary(3, 10));
    ASSERT_TRUE(value);
    ASSERT_EQ(value->array()->size(), 10u);
    EXPECT_EQ(value->array()->back().array()->back().array()->size(), 10u);
    EXPECT_TRUE(*value->array()->back().array()->back().array()->back().boolean());

    // An array of n references to one value holds n + 1 values.
    auto sharedLeaf = [](std::uint64_t references) {
        BinaryPropertyListWriter writer(3, 4);
        writer.array(std::vector<std::uint64_t>(references, 1));
        writer.boolean(false);
        return writer.bytes(0);
    };
    EXPECT_EQ(StructureCheck::binaryProblem(sharedLeaf(StructureCheck::maximumValues - 1)), std::nullopt);
    EXPECT_EQ(StructureCheck::binaryProblem(sharedLeaf(StructureCheck::maximumValues)),
              "the property list expands to too many values");
}

TEST(PropertyListHostileInput, KeepsReadingTheLegitimateShapesNearEachCheck) {
    // A string used as a key and as a value, a key shared by two dictionaries, values whose
    // widths libplist writes rarely (4-byte reals, 16-byte integers, UIDs, sets).
    BinaryPropertyListWriter writer(1, 1);
    writer.dictionary({1, 2}, {1, 3});                       // 0: {"name": "name", "inner": {...}}
    writer.ascii("name");                                    // 1
    writer.utf16(u"inn\u00e9r");                             // 2
    writer.dictionary({1}, {4});                             // 3: {"name": [...]}
    writer.add(BinaryPropertyListWriter::marker(0xC, 4) + "\x05\x06\x07\x08"); // 4: a set of four
    writer.add(std::string("\x22\x3f\xc0\x00\x00", 5));      // 5: 1.5 as a 4-byte real
    writer.add(std::string("\x14", 1) + std::string(15, '\0') + "\x2a"); // 6: 42 in 16 bytes
    writer.add(std::string("\x80\x07", 2));                  // 7: UID 7
    writer.ascii("");                                        // 8
    auto value = PropertyListReader::parse(writer.bytes(0));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toJson(), Json::parse(R"({"name": "name", "inn\u00e9r": {"name": [1.5, 42, 7, ""]}})"));

    // XML as libplist reads it: comments and CDATA inside values, quoted '>' in attributes,
    // self-closing containers, the external document type, a byte-order mark.
    const std::vector<std::pair<std::string, Json>> xmlCases = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><array/></plist>",
         Json::array()},
        {"<plist><array><string>a<!-- </string><array> -->b<![CDATA[</array><dict>]]></string><dict /></array></plist>",
         Json::array({"ab</array><dict>", Json::object()})},
        {"<plist><array a=\"></array>\"><true/></array ></plist>", Json::array({true})},
        {"<!-- <array><array> --><plist><dict><key>k</key><array>\n</array></dict></plist>", Json{{"k", Json::array()}}},
        {"\xEF\xBB\xBF<plist><string>marked</string></plist>", "marked"},
    };
    for (const auto& [xml, expected] : xmlCases) {
        EXPECT_EQ(StructureCheck::xmlProblem(xml.starts_with("\xEF\xBB\xBF") ? xml.substr(3) : xml), std::nullopt) << xml;
        auto decoded = PropertyListReader::parse(xml);
        ASSERT_TRUE(decoded) << xml;
        EXPECT_EQ(decoded->toJson(), expected) << xml;
    }

    // libplist's own binary writer passes the check for a realistic file.
    const auto info = corvane::testing::binaryPropertyList(
        "<plist><dict><key>CFBundleIdentifier</key><string>com.example.app</string>"
        "<key>LSItems</key><array><dict><key>CFBundleIdentifier</key><integer>-3</integer></dict></array>"
        "</dict></plist>");
    EXPECT_EQ(StructureCheck::binaryProblem(info), std::nullopt);
}

} // namespace
} // namespace corvane
