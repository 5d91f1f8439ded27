/*
 * Turns the text of a unit file into a flat list of section, key and value, and answers lookups by
 * scanning that list. parse cuts the text into logical lines, remembers the section they fall in
 * and records their assignments; malformed lines are dropped without ending the parse. The lookups
 * replay the assignments in file order, so a later one can cancel earlier ones. commandWords works
 * on a single command line and needs no parsed unit.
 */
#include "CorvaneCore/Platform/SystemdUnitFile.hpp"

#include <algorithm>
#include <unordered_set>

#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {

namespace {

// Counting '\r' as a blank lets files with CRLF line ends parse like others: a "\" before "\r\n"
// is still the last character once the line is trimmed.
bool unitFileIsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view unitFileTrimmed(std::string_view text) {
    while (!text.empty() && unitFileIsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && unitFileIsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool unitFileIsComment(std::string_view line) { return !line.empty() && (line.front() == '#' || line.front() == ';'); }

// The next logical line from `text` at `start`: continuation lines joined, comment lines inside a
// continuation skipped.
std::string nextLogicalLine(std::string_view text, std::size_t& start) {
    std::string logical;
    bool continuing = false;
    while (start < text.size()) {
        // Without a final line feed, find gives npos and min turns it into the end of the text;
        // start then passes text.size(), which ends both this loop and the one in parse.
        const auto end = std::min(text.find('\n', start), text.size());
        auto line = unitFileTrimmed(text.substr(start, end - start));
        start = end + 1;
        if (continuing && unitFileIsComment(line)) continue;
        // For example "A=b\", "# note" and "  c" join to "A=b c".
        if (!line.empty() && line.back() == '\\') {
            line.remove_suffix(1);
            logical.append(line);
            logical.push_back(' ');
            continuing = true;
            continue;
        }
        logical.append(line);
        return logical;
    }
    return logical;
}

} // namespace

SystemdUnitFile SystemdUnitFile::parse(std::string_view text) {
    SystemdUnitFile unit;
    // A section named again continues the first; the set keeps a file of many sections linear.
    std::unordered_set<std::string> sectionsSeen;
    std::optional<std::string> section;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::string logical = nextLogicalLine(text, start);
        const auto line = unitFileTrimmed(logical);
        // Validity is judged on the joined line, so one bad byte drops its whole continuation.
        if (line.empty() || unitFileIsComment(line) || !isValidUtf8(line)) continue;
        if (line.front() == '[') {
            // Dropped before the header is checked, so that keys under a broken header are skipped
            // and not credited to the section before it.
            section.reset();
            if (line.back() != ']' || line.size() < 3) continue;
            std::string name(line.substr(1, line.size() - 2));
            if (name.find_first_of("[]") != std::string::npos) continue;
            if (sectionsSeen.insert(name).second) unit.sections_.push_back(name);
            section = std::move(name);
            continue;
        }
        if (!section) continue;
        // Only the first "=" divides: "Environment=A=b" holds the value "A=b".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const auto key = unitFileTrimmed(line.substr(0, equals));
        if (key.empty()) continue;
        unit.assignments_.push_back({*section, std::string(key), std::string(unitFileTrimmed(line.substr(equals + 1)))});
    }
    return unit;
}

bool SystemdUnitFile::hasSection(std::string_view section) const {
    return std::find(sections_.begin(), sections_.end(), section) != sections_.end();
}

std::vector<std::string> SystemdUnitFile::values(std::string_view section, std::string_view key) const {
    std::vector<std::string> found;
    for (const auto& assignment : assignments_) {
        if (assignment.section != section || assignment.key != key) continue;
        // Assigning "a", then nothing, then "b" leaves only "b".
        if (assignment.value.empty()) {
            found.clear();
        } else {
            found.push_back(assignment.value);
        }
    }
    return found;
}

std::optional<std::string> SystemdUnitFile::value(std::string_view section, std::string_view key) const {
    auto found = values(section, key);
    if (found.empty()) return std::nullopt;
    return std::move(found.back());
}

std::optional<std::vector<std::string>> SystemdUnitFile::commandWords(std::string_view commandLine,
                                                                      std::string_view home) {
    auto line = unitFileTrimmed(commandLine);
    while (!line.empty() && std::string_view("-@:+!").find(line.front()) != std::string_view::npos) {
        line.remove_prefix(1);
    }
    std::vector<std::string> words;
    std::string word;
    // Set by a quote as well as by a character, so that a bare pair of quotes yields an empty word
    // instead of nothing.
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == 0 && unitFileIsBlank(c)) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            switch (next) {
            case 'n': word.push_back('\n'); break;
            case 't': word.push_back('\t'); break;
            case 's': word.push_back(' '); break;
            default: word.push_back(next); break;
            }
        } else if (c == '%' && i + 1 < line.size() && (line[i + 1] == 'h' || line[i + 1] == '%')) {
            if (line[++i] == 'h') {
                word.append(home);
            } else {
                word.push_back('%');
            }
        } else {
            word.push_back(c);
        }
    }
    if (quote != 0) return std::nullopt;
    if (inWord) words.push_back(std::move(word));
    if (words.empty()) return std::nullopt;
    return words;
}

} // namespace corvane
