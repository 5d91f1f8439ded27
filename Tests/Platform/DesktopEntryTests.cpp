// Desktop Entry files as desktops write them: groups, locale variants, escapes, lists and the
// quoting of Exec lines, and the lenient handling of lines that are not part of the format.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Platform/DesktopEntry.hpp"

namespace corvane {
namespace {

constexpr const char* kEditorEntry = R"(# A launcher
[Desktop Entry]
Type=Application
Name=Text Editor
Name[de]=Texteditor
Name[de_AT]=Texteditor (AT)
Name[sr@latin]=Uređivač
Comment = Edit\stext files\nquickly
Exec=editor --new-window %U
Categories=Utility;TextEditor;
Keywords=semi\;colon;plain
NoDisplay=false
Hidden=yes

[Desktop Action new-window]
Name=New Window
Exec=editor --new
)";

TEST(DesktopEntry, ReadsGroupsKeysEscapesAndLists) {
    const auto entry = DesktopEntry::parse(kEditorEntry);
    ASSERT_EQ(entry.groups().size(), 2u);
    EXPECT_TRUE(entry.hasGroup("Desktop Action new-window"));
    EXPECT_EQ(entry.string(DesktopEntry::mainGroup, "Type"), "Application");
    EXPECT_EQ(entry.string(DesktopEntry::mainGroup, "Comment"), "Edit text files\nquickly");
    EXPECT_EQ(entry.strings(DesktopEntry::mainGroup, "Categories"), (std::vector<std::string>{"Utility", "TextEditor"}));
    EXPECT_EQ(entry.strings(DesktopEntry::mainGroup, "Keywords"), (std::vector<std::string>{"semi;colon", "plain"}));
    EXPECT_EQ(entry.boolean(DesktopEntry::mainGroup, "NoDisplay"), false);
    EXPECT_EQ(entry.boolean(DesktopEntry::mainGroup, "Hidden"), std::nullopt) << "only true and false are booleans";
    EXPECT_EQ(entry.string("Desktop Action new-window", "Exec"), "editor --new");
    EXPECT_EQ(entry.string(DesktopEntry::mainGroup, "Missing"), std::nullopt);
    EXPECT_EQ(entry.string("No Such Group", "Name"), std::nullopt);
}

TEST(DesktopEntry, PicksTheBestLocaleVariant) {
    const auto entry = DesktopEntry::parse(kEditorEntry);
    const struct {
        const char* locale;
        const char* name;
    } cases[] = {
        {"de_AT.UTF-8", "Texteditor (AT)"}, {"de_DE.UTF-8", "Texteditor"}, {"de", "Texteditor"},
        {"sr_RS@latin", "Uređivač"},        {"fr_FR", "Text Editor"},      {"C", "Text Editor"},
        {"", "Text Editor"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entry.localeString(DesktopEntry::mainGroup, "Name", c.locale), c.name) << c.locale;
    }
    EXPECT_EQ(DesktopEntry::localeVariants("de_AT.UTF-8@euro"),
              (std::vector<std::string>{"de_AT@euro", "de_AT", "de@euro", "de"}));
}

TEST(DesktopEntry, SkipsWhatIsNotTheFormatAndKeepsTheFirstOfARepeat) {
    const auto entry = DesktopEntry::parse("Orphan=before any group\r\n"
                                           "[Desktop Entry]\r\n"
                                           "Name=First\r\n"
                                           "Name=Second\r\n"
                                           "not a key value line\r\n"
                                           "Bad Key=spaces in key\r\n"
                                           "Under_score=not a key character\r\n"
                                           "Broken\xC3=invalid UTF-8\r\n"
                                           "Exec=ok\r\n"
                                           "[Unclosed\r\n"
                                           "[Desktop Entry]\r\n"
                                           "Name=From a repeated group\r\n");
    ASSERT_EQ(entry.groups().size(), 1u);
    EXPECT_EQ(entry.groups()[0].entries,
              (std::vector<std::pair<std::string, std::string>>{{"Name", "First"}, {"Exec", "ok"}}));
}

TEST(DesktopEntry, SplitsExecLinesAsTheFormatQuotesThem) {
    const struct {
        const char* exec;
        std::optional<std::vector<std::string>> arguments;
    } cases[] = {
        {"editor --new-window %U", std::vector<std::string>{"editor", "--new-window"}},
        {R"("/opt/My App/run" --file=%f 100%%)", std::vector<std::string>{"/opt/My App/run", "--file=", "100%"}},
        {R"(sh -c "echo \"hi\" \$HOME \\ done")", std::vector<std::string>{"sh", "-c", R"(echo "hi" $HOME \ done)"}},
        {"  spaced\t\targs  ", std::vector<std::string>{"spaced", "args"}},
        {R"("" empty)", std::vector<std::string>{"", "empty"}},
        {R"("unterminated)", std::nullopt},
        {"", std::vector<std::string>{}},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopEntry::execArguments(c.exec), c.arguments) << c.exec;
}

TEST(DesktopEntry, ReadsIconThemeIndexesAndFlatpakMetadataToo) {
    const auto metadata = DesktopEntry::parse("[Application]\nname=org.example.Tool\ncommand=tool\n\n"
                                              "[Context]\nshared=network;ipc;\nsockets=x11;pulseaudio;\n"
                                              "filesystems=xdg-download;!home;\n");
    EXPECT_EQ(metadata.string("Application", "name"), "org.example.Tool");
    EXPECT_EQ(metadata.strings("Context", "filesystems"), (std::vector<std::string>{"xdg-download", "!home"}));
}

TEST(DesktopEntry, SetsOneValueAndKeepsEveryOtherByte) {
    const std::string entry = "# keep me\n[Desktop Entry]\nName=Sync\nHidden = false\nExec=sync\n"
                              "[Desktop Action New]\nHidden=false\n";
    const struct {
        std::string text;
        std::optional<std::string> expected;
    } cases[] = {
        // The key's line in the group is rewritten under the header; other groups keep theirs.
        {entry, "# keep me\n[Desktop Entry]\nHidden=true\nName=Sync\nExec=sync\n[Desktop Action New]\nHidden=false\n"},
        // Added when missing, also after a header without a final newline.
        {"[Desktop Entry]\r\nName=A", "[Desktop Entry]\r\nHidden=true\nName=A"},
        {"[Desktop Entry]", "[Desktop Entry]\nHidden=true\n"},
        // No group, no change.
        {"Name=A\n[Other]\nHidden=false\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto changed = DesktopEntry::withValue(testCase.text, DesktopEntry::mainGroup, "Hidden", "true");
        EXPECT_EQ(changed, testCase.expected) << testCase.text;
        if (changed) {
            EXPECT_EQ(DesktopEntry::parse(*changed).boolean(DesktopEntry::mainGroup, "Hidden"), true);
        }
    }
}

// A file at the size cap holding nothing but group headers or one group's keys, each named once,
// with one repeat at the end: every name is checked against those seen, which must not cost a
// scan of all of them each time.
std::string numberedLines(const char* pattern, std::size_t bytes) {
    std::string text;
    char line[32];
    for (int index = 1; text.size() < bytes; ++index) {
        std::snprintf(line, sizeof line, pattern, index);
        text += line;
    }
    return text;
}

TEST(DesktopEntry, ReadsAFileOfManyGroupsOrKeysUpToTheCap) {
    constexpr std::size_t kBytes = 1024 * 1024;
    const auto groups = DesktopEntry::parse(numberedLines("[g%06d]\n", kBytes) + "[g000001]\nName=late\n");
    const auto groupCount = groups.groups().size();
    EXPECT_EQ(groupCount, (kBytes + 9) / 10);
    EXPECT_EQ(groups.groups().back().name, "g" + std::to_string(groupCount));
    EXPECT_TRUE(groups.groups().front().entries.empty()); // the repeated group's key is not taken

    const auto keys = DesktopEntry::parse("[Desktop Entry]\n" + numberedLines("k%06d=v\n", kBytes) + "k000002=late\n");
    ASSERT_EQ(keys.groups().size(), 1u);
    const auto& entries = keys.groups()[0].entries;
    EXPECT_EQ(entries.size(), (kBytes + 9) / 10);
    EXPECT_EQ(keys.string("Desktop Entry", "k000002"), "v");
    EXPECT_EQ(entries.back(), (std::pair<std::string, std::string>{"k" + std::to_string(entries.size()), "v"}));
}

} // namespace
} // namespace corvane
