// The unit-file reader: sections, repeated and cleared keys, continuation lines and comments, and
// the words of a command line as systemd splits them.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Platform/SystemdUnitFile.hpp"

namespace corvane {
namespace {

using Words = std::optional<std::vector<std::string>>;

TEST(SystemdUnitFileTest, ReadsSectionsKeysContinuationsAndComments) {
    const auto unit = SystemdUnitFile::parse(R"(Stray=before any section
# a comment
; another
[Unit]
Description = Sync agent
[Service]
ExecStart=/usr/bin/tool --flag \
# skipped inside the continuation
   --more
Restart=always
Restart=on-failure
no equals sign here
=no key
[Install]
WantedBy=default.target
[Unit]
After=network.target
)");

    EXPECT_TRUE(unit.hasSection("Unit"));
    EXPECT_TRUE(unit.hasSection("Install"));
    EXPECT_FALSE(unit.hasSection("Timer"));
    EXPECT_EQ(unit.value("Unit", "Description"), "Sync agent");
    EXPECT_EQ(unit.value("Unit", "After"), "network.target"); // a section opened again adds to it
    EXPECT_EQ(unit.value("Service", "ExecStart"), "/usr/bin/tool --flag  --more");
    EXPECT_EQ(unit.value("Service", "Restart"), "on-failure"); // the last assignment is in force
    EXPECT_EQ(unit.values("Service", "Restart"), (std::vector<std::string>{"always", "on-failure"}));
    EXPECT_EQ(unit.value("Unit", "Stray"), std::nullopt);
    EXPECT_EQ(unit.value("Service", "WantedBy"), std::nullopt); // keys belong to their section
    EXPECT_EQ(unit.assignments().size(), 6u);
}

TEST(SystemdUnitFileTest, AnEmptyAssignmentClearsTheListBeforeIt) {
    const auto unit = SystemdUnitFile::parse("[Service]\nExecStart=/bin/a\nExecStart=\nExecStart=/bin/b\n"
                                             "Environment=A=1\nEnvironment=\n");
    EXPECT_EQ(unit.values("Service", "ExecStart"), (std::vector<std::string>{"/bin/b"}));
    EXPECT_EQ(unit.value("Service", "Environment"), std::nullopt);
}

TEST(SystemdUnitFileTest, HostileTextIsSkippedNotPassedOn) {
    const std::string invalidUtf8 = "[Service]\nExecStart=/bin/\xff\xfe\nRestart=always\n[Bro\nken]\nKey=value\n";
    const auto unit = SystemdUnitFile::parse(invalidUtf8);
    EXPECT_EQ(unit.value("Service", "ExecStart"), std::nullopt);
    EXPECT_EQ(unit.value("Service", "Restart"), "always");
    // A malformed header closes the section: its keys belong to none.
    EXPECT_EQ(unit.assignments().size(), 1u);
    // A continuation at the end of the text, and a text of only backslashes, end cleanly.
    EXPECT_EQ(SystemdUnitFile::parse("[A]\r\nKey=value \\").value("A", "Key"), "value");
    EXPECT_TRUE(SystemdUnitFile::parse("\\\\\\\n\\").assignments().empty());
}

TEST(SystemdUnitFileTest, CommandWords) {
    const struct {
        const char* line;
        Words words;
    } cases[] = {
        {"/usr/bin/tool --flag value", std::vector<std::string>{"/usr/bin/tool", "--flag", "value"}},
        {"-/usr/bin/tool", std::vector<std::string>{"/usr/bin/tool"}},
        {"@/usr/bin/tool tool-name", std::vector<std::string>{"/usr/bin/tool", "tool-name"}},
        {"!!:+/usr/bin/tool", std::vector<std::string>{"/usr/bin/tool"}},
        {"  tool   a  ", std::vector<std::string>{"tool", "a"}},
        {"\"/opt/My Tool/run\" 'single quoted' mixed\"quo\"te", std::vector<std::string>{"/opt/My Tool/run", "single quoted", "mixedquote"}},
        {"/bin/echo a\\sb c\\\\d \\\"e", std::vector<std::string>{"/bin/echo", "a b", "c\\d", "\"e"}},
        {"%h/.local/bin/sync --dir=%h 100%% %n", std::vector<std::string>{"/home/ann/.local/bin/sync", "--dir=/home/ann", "100%", "%n"}},
        {"\"\"", std::vector<std::string>{""}},
        {"", std::nullopt},
        {"-@", std::nullopt},
        {"/bin/tool \"open quote", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SystemdUnitFile::commandWords(testCase.line, "/home/ann"), testCase.words) << testCase.line;
    }
}

// A unit at the size cap of numbered sections, each named once, then the first named again: the
// repeat continues the first section, and telling them apart must not scan all of them each time.
TEST(SystemdUnitFileTest, ReadsAUnitOfManySectionsUpToTheCap) {
    constexpr std::size_t kBytes = 1024 * 1024;
    std::string text;
    char line[32];
    int count = 0;
    while (text.size() < kBytes) {
        std::snprintf(line, sizeof line, "[s%06d]\n", ++count);
        text += line;
    }
    text += "[s000001]\nExecStart=/usr/bin/late\n";
    const auto unit = SystemdUnitFile::parse(text);
    EXPECT_TRUE(unit.hasSection("s000001"));
    EXPECT_TRUE(unit.hasSection("s" + std::to_string(count)));
    EXPECT_FALSE(unit.hasSection("s" + std::to_string(count + 1)));
    EXPECT_EQ(unit.value("s000001", "ExecStart"), "/usr/bin/late");
}

} // namespace
} // namespace corvane
