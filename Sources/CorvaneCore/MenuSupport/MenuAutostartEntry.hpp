#pragma once

// The XDG autostart entry that really starts the menu-bar agent at login on this desktop
// (~/.config/autostart/com.corvane.menu.desktop), written beside the launch agent file.
//
// Exec holds the program path as one quoted argument, escaped twice as the Desktop Entry format
// asks: first inside the quotes ("\"", "`", "$" and "\" take a backslash), then as a string value
// (every "\" doubled); a "%" is written "%%" so it is not read as a field code.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::MenuAutostartEntry {

// The entry's text; nothing when the path holds a control character (no line of an entry can).
std::optional<std::string> text(const std::filesystem::path& program);
// The same entry for another of our programs (the desktop widget) under its own name and comment,
// which are our own one-line texts; `arguments` (our own plain words) follow the program in Exec.
std::optional<std::string> text(const std::filesystem::path& program, std::string_view name, std::string_view comment,
                                std::string_view arguments = {});

struct Reading {
    std::optional<std::string> program;  // Exec's first argument, unescaped
    bool enabled = false;                // not Hidden, X-GNOME-Autostart-enabled not false
};

// Reads the [Desktop Entry] group of an entry's text.
Reading read(std::string_view text);

} // namespace corvane::MenuAutostartEntry
