#include "CorvaneCore/MenuSupport/MenuAutostartEntry.hpp"

#include <vector>

namespace corvane::MenuAutostartEntry {
namespace {

std::string menuAutostartExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        if (c == '\\') {
            value += "\\\\";
        } else if (c == '%') {
            value += "%%";
        } else {
            value += c;
        }
    }
    return value;
}

// Undoes the string-value escapes (\s \n \t \r \\).
std::string menuAutostartUnescapeValue(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        switch (next) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += next; break;
        }
    }
    return out;
}

// The first argument of an Exec value (after the string-value escapes are undone).
std::optional<std::string> menuAutostartFirstArgument(const std::string& exec) {
    std::size_t i = exec.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    std::string argument;
    if (exec[i] == '"') {
        for (++i; i < exec.size(); ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size()) {
                argument += exec[++i];
            } else if (exec[i] == '"') {
                return argument;
            } else {
                argument += exec[i];
            }
        }
        return std::nullopt;  // unterminated quote
    }
    for (; i < exec.size() && exec[i] != ' '; ++i) argument += exec[i];
    return argument;
}

// "%%" is a literal "%" in an argument.
std::string menuAutostartUnpercent(const std::string& argument) {
    std::string out;
    for (std::size_t k = 0; k < argument.size(); ++k) {
        out += argument[k];
        if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%') ++k;
    }
    return out;
}

} // namespace

std::optional<std::string> text(const std::filesystem::path& program) {
    // The entry exists only on a Linux desktop, where the agent lives in the panel's tray.
    return text(program, "Corvane Menu", "Corvane's tray monitor");
}

std::optional<std::string> text(const std::filesystem::path& program, std::string_view name, std::string_view comment,
                                std::string_view arguments) {
    const std::string path = program.string();
    for (const unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + std::string(name) + "\n"
           "Comment=" + std::string(comment) + "\n"
           "Exec=" + menuAutostartExecArgument(path) + (arguments.empty() ? "" : " " + std::string(arguments)) + "\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Reading read(std::string_view text) {
    Reading reading;
    bool inMainGroup = false;
    bool hidden = false;
    bool gnomeDisabled = false;
    std::optional<std::string> exec;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (key == "Exec") exec = menuAutostartUnescapeValue(value);
        if (key == "Hidden") hidden = value == "true";
        if (key == "X-GNOME-Autostart-enabled") gnomeDisabled = value == "false";
    }
    if (exec) {
        if (const auto argument = menuAutostartFirstArgument(*exec)) reading.program = menuAutostartUnpercent(*argument);
    }
    reading.enabled = exec.has_value() && !hidden && !gnomeDisabled;
    return reading;
}

} // namespace corvane::MenuAutostartEntry
