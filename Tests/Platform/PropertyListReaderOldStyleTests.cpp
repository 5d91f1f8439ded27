// The old text form of property lists, and how the reader tells the three forms apart and says
// why bytes are not a property list.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Platform/PropertyListReader.hpp"
#include "Support/PropertyListFixtures.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;
using corvane::testing::binaryPropertyList;

struct OldStyleCase {
    const char* name;
    std::string text;
    Json expected;  // the JSON view: data as Base64
};

TEST(PropertyListOldStyle, ReadsEveryConstructOfTheTextForm) {
    const std::vector<OldStyleCase> cases = {
        {"launch item",
         "{\n  Label = com.example.agent;\n  ProgramArguments = ( \"/usr/bin/true\", \"-x\" );\n}\n",
         {{"Label", "com.example.agent"}, {"ProgramArguments", {"/usr/bin/true", "-x"}}}},
        {"comments anywhere",
         "// leading\n{ /* before key */ a /* after key */ = /* x */ b; // tail\n}",
         {{"a", "b"}}},
        {"escapes", R"({ s = "a\nb\t\"q\" \101\\ \U00e9 \x"; })", {{"s", "a\nb\t\"q\" A\\ \xC3\xA9 x"}}},
        {"surrogate pair", R"({ s = "\UD83D\UDE00"; })", {{"s", "\xF0\x9F\x98\x80"}}},
        {"lone surrogate", R"({ s = "\UD83D!"; })", {{"s", "\xEF\xBF\xBD!"}}},
        {"backslash U without digits", R"({ s = "\Uz"; })", {{"s", "Uz"}}},
        {"octal above ASCII", R"({ s = "\351"; })", {{"s", "\xC3\xA9"}}},
        {"UTF-8 passes through", "{ s = \"Caf\xC3\xA9\"; }", {{"s", "Caf\xC3\xA9"}}},
        {"single quotes", R"({ s = 'say "hi"'; })", {{"s", "say \"hi\""}}},
        {"unquoted characters", "{ path = /opt/app-1.2/bin:$HOME_x; }", {{"path", "/opt/app-1.2/bin:$HOME_x"}}},
        {"data with blanks", "{ d = <0fbd 77\n33>; e = <>; }", {{"d", "D713Mw=="}, {"e", ""}}},
        {"trailing comma and nesting", "( a, ( b, { c = (); } ), )", {"a", {"b", {{"c", Json::array()}}}}},
        {"empty containers", "{ }", Json::object()},
        {"last duplicate key wins", "{ a = 1; a = 2; }", {{"a", "2"}}},
        {"top-level string", "  hello  ", "hello"},
        {"top-level data", "<00ff>", "AP8="},
        {"strings-file pairs", "\"k\" = \"v\";\nx = y;\n\"same\";\n", {{"k", "v"}, {"x", "y"}, {"same", "same"}}},
        {"blank text is an empty dictionary", " \n// only a comment\n/* and another */ ", Json::object()},
        {"byte-order mark", "\xEF\xBB\xBF{ a = b; }", {{"a", "b"}}},
    };
    for (const auto& testCase : cases) {
        std::string error = "stale";
        auto value = PropertyListReader::parseOldStyle(testCase.text, error);
        ASSERT_TRUE(value) << testCase.name << ": " << error;
        EXPECT_EQ(value->toJson(), testCase.expected) << testCase.name;
        EXPECT_TRUE(error.empty()) << testCase.name;
        // The general entry takes the same text to the same value.
        auto general = PropertyListReader::parse(testCase.text);
        ASSERT_TRUE(general) << testCase.name;
        EXPECT_EQ(*general, *value) << testCase.name;
    }
}

TEST(PropertyListOldStyle, RefusesMalformedTextAndSaysWhereItWentWrong) {
    struct Case {
        std::string text;
        const char* expectedLine;
    };
    const std::vector<Case> cases = {
        {"{ a = b; ", "line 1"},
        {"{\n a = b;\n c = d\n}", "line 4"},
        {"{ a = ; }", "line 1"},
        {"{ a b; }", "line 1"},
        {"{ (a) = b; }", "line 1"},
        {"{ <00> = b; }", "line 1"},
        {"( a b )", "line 1"},
        {"( a, ", "line 1"},
        {"<0fb>", "line 1"},
        {"<0fzz>", "line 1"},
        {"<0f", "line 1"},
        {"\"open", "line 1"},
        {"{ a = b; }\n/* open", "line 2"},
        {"( a ) junk", "line 1"},
        {"a b", "line 1"},
        {"a = b", "line 1"},
        {"{ a = b; } }", "line 1"},
        {"= b;", "line 1"},
        {std::string("{ a = \0; }", 10), "line 1"},
        {std::string(400, '(') + std::string(400, ')'), "line 1"},
    };
    for (const auto& testCase : cases) {
        std::string error;
        EXPECT_FALSE(PropertyListReader::parseOldStyle(testCase.text, error)) << testCase.text;
        EXPECT_NE(error.find("old-style property list"), std::string::npos) << testCase.text << ": " << error;
        EXPECT_NE(error.find(testCase.expectedLine), std::string::npos) << testCase.text << ": " << error;
    }
}

TEST(PropertyListOldStyle, NestingUpToTheLimitIsRead) {
    const int depth = PropertyListReader::maximumNesting;
    const std::string text = std::string(static_cast<std::size_t>(depth), '(') + std::string(static_cast<std::size_t>(depth), ')');
    std::string error;
    EXPECT_TRUE(PropertyListReader::parseOldStyle(text, error)) << error;
}

TEST(PropertyListForms, TellsTheThreeFormsApartAndDescribesEachFailure) {
    const std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>Label</key><string>com.example.agent</string></dict></plist>
)";
    const std::string binary = binaryPropertyList(xml);
    ASSERT_FALSE(binary.empty());
    const Json expected = {{"Label", "com.example.agent"}};

    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
        const char* errorPart;  // a word the error must hold when unreadable
    };
    const std::vector<Case> cases = {
        {"old style", "{ Label = com.example.agent; }", true, ""},
        {"XML", xml, true, ""},
        {"XML without prolog", "<plist version=\"1.0\"><dict><key>Label</key><string>com.example.agent</string></dict></plist>",
         true, ""},
        {"binary", binary, true, ""},
        {"empty", "", false, "empty"},
        {"truncated XML", xml.substr(0, xml.size() / 2), false, "XML"},
        {"truncated binary", binary.substr(0, binary.size() - 12), false, "binary"},
        {"binary magic alone", "bplist00", false, "binary"},
        {"JSON", "{\"Label\": \"x\"}", false, "old-style"},
        {"markup that is no property list", "<html><body>x</body></html>", false, "XML"},
    };
    for (const auto& testCase : cases) {
        std::string error = "stale";
        auto value = PropertyListReader::parse(testCase.bytes, error);
        EXPECT_EQ(value.has_value(), testCase.readable) << testCase.name << ": " << error;
        if (testCase.readable) {
            if (value) {
                EXPECT_EQ(value->toJson(), expected) << testCase.name;
            }
            EXPECT_TRUE(error.empty()) << testCase.name;
        } else {
            EXPECT_NE(error.find(testCase.errorPart), std::string::npos) << testCase.name << ": " << error;
        }
    }
}

TEST(PropertyListForms, ReadsAnOldStyleFileFromDisk) {
    TempDir folder;
    auto file = folder.write("com.example.legacy.plist", "{\n  Enabled = YES;\n  Items = (one, two);\n}\n");
    auto value = PropertyListReader::read(file);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->toJson(), (Json{{"Enabled", "YES"}, {"Items", {"one", "two"}}}));
}

} // namespace
} // namespace corvane
