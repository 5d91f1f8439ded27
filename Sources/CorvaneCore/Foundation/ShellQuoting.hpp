#pragma once

// A name as the GNU tools write it in their messages (du, ls, rm: the "shell-escape-always"
// style), for standard error and logs read in a terminal. A file name is bytes the user did not
// necessarily choose: written raw, an escape sequence in it clears or retitles the terminal and a
// line feed forges a second message. Quoted, every name is one visible token that a shell reads
// back as the same bytes:
//
//   plain        -> 'plain'
//   it's         -> "it's"                  (a quote and nothing a double quote would change)
//   it's $x      -> 'it'\''s $x'
//   x ESC [2J    -> 'x'$'\033''[2J'          (controls and ill-formed bytes as $'...' escapes)
//   a LF b       -> 'a'$'\n''b'
//
// Valid UTF-8 stays as it is (as in a UTF-8 locale), except the C1 controls and the line and
// paragraph separators. JSON keeps the real bytes (JsonByteText); this form is for text only.

#include <string>
#include <string_view>

namespace corvane {

std::string shellQuoted(std::string_view name);

// A message that may hold outside bytes (an exception's text) made safe for a terminal: each
// control or ill-formed byte becomes "?", as `ls -q` shows it. Names the message is built from
// should go through shellQuoted instead; this is the last guard for text composed elsewhere.
std::string withControlsHidden(std::string_view message);

} // namespace corvane
