#pragma once

// A file in the freedesktop Desktop Entry format: application launchers (*.desktop), autostart
// entries, icon-theme indexes (index.theme) and Flatpak's metadata files all share it.
//
//   # comment
//   [Desktop Entry]
//   Name=Text Editor
//   Name[de]=Texteditor
//   Exec=editor --new-window %U
//
// Reading is lenient, as desktops are: a line that is neither blank, a comment, a group header
// nor "key=value" is skipped, and so is a key=value line before the first group. Keys are
// [A-Za-z0-9-]+ with an optional "[locale]" suffix; spaces around "=" are dropped. When a group
// or a key inside one repeats, the first wins. The text is outside input: lines or values that
// are not valid UTF-8 are skipped, never passed on, and nothing here throws.
//
// Values are kept as written; the typed readers apply the format's escapes ("\s", "\n", "\t",
// "\r", "\\", and "\;" inside lists).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane {

class DesktopEntry {
public:
    // The group of an application launcher.
    static constexpr std::string_view mainGroup = "Desktop Entry";

    struct Group {
        std::string name;
        // In file order, each key once ("Name[de]" is its own key).
        std::vector<std::pair<std::string, std::string>> entries;
    };

    static DesktopEntry parse(std::string_view text);

    const std::vector<Group>& groups() const { return groups_; }
    bool hasGroup(std::string_view group) const;
    // The value as written (escapes kept); none when the group or key is missing.
    const std::string* rawValue(std::string_view group, std::string_view key) const;

    // A string value with its escapes applied.
    std::optional<std::string> string(std::string_view group, std::string_view key) const;
    // The value of the best locale variant of `key` for `locale` (a POSIX locale name such as
    // "de_AT.UTF-8@euro": lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang), else the
    // plain key.
    std::optional<std::string> localeString(std::string_view group, std::string_view key,
                                            std::string_view locale) const;
    // "true" or "false" (anything else: none).
    std::optional<bool> boolean(std::string_view group, std::string_view key) const;
    // A ";"-separated list, escapes applied ("\;" keeps a semicolon inside an item); the trailing
    // separator is optional and empty items are dropped.
    std::vector<std::string> strings(std::string_view group, std::string_view key) const;

    // The variants of a POSIX locale name to try, best first, without the plain key.
    static std::vector<std::string> localeVariants(std::string_view locale);
    // A string value with its escapes applied; an unknown escape keeps the backslash.
    static std::string unescaped(std::string_view value);
    // The arguments of an Exec value (already unescaped as a string): split at unquoted blanks,
    // double quotes group (inside them "\"", "\`", "\$" and "\\" stand for the character), field
    // codes (%f, %U, ...) dropped and "%%" kept as "%". None when a quote is left open.
    static std::optional<std::vector<std::string>> execArguments(std::string_view exec);
    // The text with `key` of `group` set to `value`, every other byte kept: the key's line(s) in
    // that group rewritten, else a line added right after the group's header. None when the text
    // has no such group. For the files we change in place (an autostart entry's Hidden=true).
    static std::optional<std::string> withValue(std::string_view text, std::string_view group, std::string_view key,
                                                std::string_view value);

private:
    std::vector<Group> groups_;
};

} // namespace corvane
