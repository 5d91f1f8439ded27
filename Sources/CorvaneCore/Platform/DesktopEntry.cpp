#include "CorvaneCore/Platform/DesktopEntry.hpp"

#include <algorithm>
#include <unordered_set>

#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {

namespace {

bool desktopEntryIsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view desktopEntryTrimmed(std::string_view text) {
    while (!text.empty() && desktopEntryIsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (desktopEntryIsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool desktopEntryKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// "Name" or "Name[de_AT@euro]"; the locale part holds no brackets, blanks or "=".
bool desktopEntryValidKey(std::string_view key) {
    const auto open = key.find('[');
    const auto base = key.substr(0, open);
    if (base.empty() || !std::all_of(base.begin(), base.end(), desktopEntryKeyCharacter)) return false;
    if (open == std::string_view::npos) return true;
    const auto locale = key.substr(open + 1);
    if (locale.size() < 2 || locale.back() != ']') return false;
    const auto inner = locale.substr(0, locale.size() - 1);
    return std::none_of(inner.begin(), inner.end(), [](char c) {
        return c == '[' || c == ']' || c == '=' || desktopEntryIsBlank(c) || static_cast<unsigned char>(c) < 0x20;
    });
}

bool desktopEntryValidGroupName(std::string_view name) {
    return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return c == '[' || c == ']' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
}

} // namespace

DesktopEntry DesktopEntry::parse(std::string_view text) {
    DesktopEntry entry;
    Group* current = nullptr;
    bool skippingRepeatedGroup = false;
    // Names seen so far, so a file of many groups or keys reads in linear time; the views point
    // into `text`, which outlives the parse.
    std::unordered_set<std::string_view> groupsSeen;
    std::unordered_set<std::string_view> keysSeen;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const auto line = desktopEntryTrimmed(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#' || !isValidUtf8(line)) continue;
        if (line.front() == '[') {
            if (line.back() != ']') continue;
            const auto name = line.substr(1, line.size() - 2);
            if (!desktopEntryValidGroupName(name)) continue;
            skippingRepeatedGroup = !groupsSeen.insert(name).second;
            if (skippingRepeatedGroup) continue;
            keysSeen.clear();
            entry.groups_.push_back({std::string(name), {}});
            current = &entry.groups_.back();
            continue;
        }
        if (current == nullptr || skippingRepeatedGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const auto key = desktopEntryTrimmed(line.substr(0, equals));
        if (!desktopEntryValidKey(key)) continue;
        const auto value = desktopEntryTrimmed(line.substr(equals + 1));
        if (keysSeen.insert(key).second) current->entries.emplace_back(std::string(key), std::string(value));
    }
    return entry;
}

bool DesktopEntry::hasGroup(std::string_view group) const {
    return std::any_of(groups_.begin(), groups_.end(), [&](const Group& g) { return g.name == group; });
}

const std::string* DesktopEntry::rawValue(std::string_view group, std::string_view key) const {
    for (const auto& g : groups_) {
        if (g.name != group) continue;
        for (const auto& [name, value] : g.entries) {
            if (name == key) return &value;
        }
        return nullptr;
    }
    return nullptr;
}

std::optional<std::string> DesktopEntry::string(std::string_view group, std::string_view key) const {
    const auto* value = rawValue(group, key);
    if (value == nullptr) return std::nullopt;
    return unescaped(*value);
}

std::optional<std::string> DesktopEntry::localeString(std::string_view group, std::string_view key,
                                                      std::string_view locale) const {
    for (const auto& variant : localeVariants(locale)) {
        std::string localized(key);
        localized += '[';
        localized += variant;
        localized += ']';
        if (auto value = string(group, localized)) return value;
    }
    return string(group, key);
}

std::optional<bool> DesktopEntry::boolean(std::string_view group, std::string_view key) const {
    const auto* value = rawValue(group, key);
    if (value == nullptr) return std::nullopt;
    if (*value == "true") return true;
    if (*value == "false") return false;
    return std::nullopt;
}

std::vector<std::string> DesktopEntry::strings(std::string_view group, std::string_view key) const {
    std::vector<std::string> items;
    const auto* value = rawValue(group, key);
    if (value == nullptr) return items;
    // Split at separators not escaped, then unescape each item ("\;" becomes ";").
    std::string item;
    for (std::size_t index = 0; index < value->size(); ++index) {
        const char c = (*value)[index];
        if (c == '\\' && index + 1 < value->size()) {
            item += c;
            item += (*value)[++index];
            continue;
        }
        if (c == ';') {
            if (!item.empty()) items.push_back(unescaped(item));
            item.clear();
            continue;
        }
        item += c;
    }
    if (!item.empty()) items.push_back(unescaped(item));
    return items;
}

std::vector<std::string> DesktopEntry::localeVariants(std::string_view locale) {
    // lang_COUNTRY.ENCODING@MODIFIER: the encoding never takes part in matching.
    std::string_view modifier;
    if (const auto at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
        locale = locale.substr(0, at);
    }
    if (const auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
    std::string_view country;
    std::string_view language = locale;
    if (const auto underscore = locale.find('_'); underscore != std::string_view::npos) {
        language = locale.substr(0, underscore);
        country = locale.substr(underscore + 1);
    }
    std::vector<std::string> variants;
    if (language.empty() || language == "C" || language == "POSIX") return variants;
    const std::string lang(language);
    if (!country.empty() && !modifier.empty()) variants.push_back(lang + "_" + std::string(country) + "@" + std::string(modifier));
    if (!country.empty()) variants.push_back(lang + "_" + std::string(country));
    if (!modifier.empty()) variants.push_back(lang + "@" + std::string(modifier));
    variants.push_back(lang);
    return variants;
}

std::string DesktopEntry::unescaped(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index) {
        const char c = value[index];
        if (c != '\\' || index + 1 == value.size()) {
            text += c;
            continue;
        }
        switch (const char next = value[++index]) {
        case 's': text += ' '; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        case 'r': text += '\r'; break;
        case '\\': text += '\\'; break;
        case ';': text += ';'; break;
        default:
            text += '\\';
            text += next;
        }
    }
    return text;
}

std::optional<std::vector<std::string>> DesktopEntry::execArguments(std::string_view exec) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    // A field code stands alone as an argument ("%U") or inside one ("--file=%f"): either way it
    // is dropped; an argument that was only a field code disappears.
    bool onlyFieldCodes = true;
    const auto finish = [&]() {
        if (inArgument && !(onlyFieldCodes && current.empty())) arguments.push_back(current);
        current.clear();
        inArgument = false;
        onlyFieldCodes = true;
    };
    for (std::size_t index = 0; index < exec.size(); ++index) {
        const char c = exec[index];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && index + 1 < exec.size() &&
                       (exec[index + 1] == '"' || exec[index + 1] == '`' || exec[index + 1] == '$' ||
                        exec[index + 1] == '\\')) {
                current += exec[++index];
            } else {
                current += c;
            }
            continue;
        }
        if (desktopEntryIsBlank(c)) {
            finish();
            continue;
        }
        inArgument = true;
        if (c == '"') {
            quoted = true;
            onlyFieldCodes = false;
            continue;
        }
        if (c == '%' && index + 1 < exec.size()) {
            const char code = exec[++index];
            if (code == '%') {
                current += '%';
                onlyFieldCodes = false;
            }
            continue;
        }
        current += c;
        onlyFieldCodes = false;
    }
    if (quoted) return std::nullopt;
    finish();
    return arguments;
}

std::optional<std::string> DesktopEntry::withValue(std::string_view text, std::string_view group, std::string_view key,
                                                   std::string_view value) {
    const std::string assignment = std::string(key) + "=" + std::string(value);
    std::string result;
    bool inGroup = false;
    bool found = false;
    bool written = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find('\n', start), text.size());
        const auto raw = text.substr(start, end - start);
        const bool hasNewline = end < text.size();
        start = end + 1;
        const auto line = desktopEntryTrimmed(raw);
        if (!line.empty() && line.front() == '[' && line.back() == ']') {
            inGroup = line.substr(1, line.size() - 2) == group && !found;
            found = found || inGroup;
            result.append(raw);
            if (hasNewline) result.push_back('\n');
            if (inGroup) {
                if (!hasNewline) result.push_back('\n');
                result.append(assignment).push_back('\n');
                written = true;
            }
            continue;
        }
        const auto equals = line.find('=');
        if (inGroup && equals != std::string_view::npos && desktopEntryTrimmed(line.substr(0, equals)) == key) {
            continue; // replaced by the line written under the header
        }
        result.append(raw);
        if (hasNewline) result.push_back('\n');
    }
    if (!written) return std::nullopt;
    return result;
}

} // namespace corvane
