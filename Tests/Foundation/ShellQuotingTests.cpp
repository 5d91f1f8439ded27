// Names written to a terminal are quoted exactly as GNU ls --quoting-style=shell-escape-always
// (and du, rm in their messages) quote them in a UTF-8 locale; the table was checked against ls.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/ShellQuoting.hpp"

namespace corvane {
namespace {

TEST(ShellQuotingTests, NamesAreQuotedAsTheGnuToolsQuoteThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "'plain'"},
        {"a b", "'a b'"},
        {"a\\b", "'a\\b'"},
        {"\xc3\xbc", "'\xc3\xbc'"},
        {"~x", "'~x'"},
        {"x~", "'x~'"},
        // Terminal controls never reach the terminal: each is an escape a shell reads back.
        {"x\x1b[2J\x1b]0;pwned\ay", "'x'$'\\033''[2J'$'\\033'']0;pwned'$'\\a''y'"},
        {"a\nb", "'a'$'\\n''b'"},
        {"x\n", "'x'$'\\n'"},
        {"\t", "''$'\\t'"},
        {"\x7f", "''$'\\177'"},
        // Ill-formed UTF-8, C1 controls and the line separator byte by byte.
        {"\xff\xfe", "''$'\\377\\376'"},
        {"c\xc2\x85" "d", "'c'$'\\302\\205''d'"},
        {"\xe2\x80\xa8", "''$'\\342\\200\\250'"},
        // A single quote: double quotes when nothing else needs care, else '\''.
        {"a'b", "\"a'b\""},
        {"it's $x", "'it'\\''s $x'"},
        {"a'!", "'a'\\''!'"},
        {"{'", "'{'\\'''"},
        {"x#'", "'x#'\\'''"},
        {"\n'", "''$'\\n'\\'''"},
    };
    for (const auto& [name, quoted] : cases) EXPECT_EQ(shellQuoted(name), quoted) << name;
}

TEST(ShellQuotingTests, MessagesKeepTheirTextAndHideControls) {
    EXPECT_EQ(withControlsHidden("Could not open \"caf\xc3\xa9\": denied."), "Could not open \"caf\xc3\xa9\": denied.");
    EXPECT_EQ(withControlsHidden("x\x1b[2J\ny\xff"), "x?[2J?y?");
}

} // namespace
} // namespace corvane
