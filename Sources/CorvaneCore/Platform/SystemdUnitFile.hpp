#pragma once

// A systemd unit file (*.service, *.timer, ...), read as systemd reads it:
//
//   # comment            ; also a comment
//   [Service]
//   ExecStart=/usr/bin/tool --flag
//   Restart=on-failure
//
// Lines starting with "#" or ";" are comments; "[Section]" opens a section; "Key=value" sets a
// key, blanks around both dropped; a line ending in "\" continues on the next one (the backslash
// becomes a blank, comment lines inside the continuation are skipped). Lines before the first
// section, lines without "=" and lines that are not valid UTF-8 are skipped. A key may be
// assigned several times: every assignment is kept in file order, and an empty assignment clears
// the ones before it (systemd's rule for list settings). Nothing here throws.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class SystemdUnitFile {
public:
    struct Assignment {
        std::string section;
        std::string key;
        std::string value;

        bool operator==(const Assignment&) const = default;
    };

    static SystemdUnitFile parse(std::string_view text);

    const std::vector<Assignment>& assignments() const { return assignments_; }
    bool hasSection(std::string_view section) const;
    // Every value the key holds after its assignments, in file order.
    std::vector<std::string> values(std::string_view section, std::string_view key) const;
    // The value in force for a single-valued setting: the last assignment (none when missing or
    // cleared).
    std::optional<std::string> value(std::string_view section, std::string_view key) const;

    // An ExecStart-style command line split into its words: the prefixes "-", "@", ":", "+", "!"
    // ("!!" too) dropped; blanks separate words; single and double quotes group; C escapes
    // ("\\", "\"", "\'", "\n", "\t", "\s" for a blank) apply; "%h" stands for `home`, "%%" for "%",
    // other specifiers stay as written. None for an empty command or an unterminated quote.
    static std::optional<std::vector<std::string>> commandWords(std::string_view commandLine,
                                                                std::string_view home);

private:
    std::vector<Assignment> assignments_;
    std::vector<std::string> sections_;
};

} // namespace corvane
