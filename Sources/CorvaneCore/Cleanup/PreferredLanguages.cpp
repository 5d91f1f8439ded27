#include "CorvaneCore/Cleanup/PreferredLanguages.hpp"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace corvane {

namespace {

// "pt_BR.UTF-8@euro" -> "pt-BR"; nothing for C, POSIX and empty text.
std::optional<std::string> languageTag(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    std::string tag(locale);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

std::vector<std::string> pieces(std::string_view text, char separator) {
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(separator, start), text.size());
        if (end > start) found.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return found;
}

// The English names older applications give their language folders.
const std::map<std::string, std::string, std::less<>>& legacyLanguageNames() {
    static const std::map<std::string, std::string, std::less<>> names = {
        {"Dutch", "nl"},   {"English", "en"}, {"French", "fr"},   {"German", "de"},
        {"Italian", "it"}, {"Japanese", "ja"}, {"Spanish", "es"},
    };
    return names;
}

} // namespace

namespace PreferredLanguages {

std::vector<std::string> fromEnvironment(const EnvironmentLookup& lookup) {
    std::vector<std::string> languages;
    const auto add = [&languages](std::string_view locale) {
        auto tag = languageTag(locale);
        if (tag && std::find(languages.begin(), languages.end(), *tag) == languages.end()) {
            languages.push_back(std::move(*tag));
        }
    };
    if (auto list = lookup("LANGUAGE")) {
        for (const auto& entry : pieces(*list, ':')) add(entry);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = lookup(name);
        if (value && !value->empty()) {
            add(*value);
            break;
        }
    }
    return languages;
}

std::vector<std::string> current() {
    return fromEnvironment([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
}

} // namespace PreferredLanguages

KeptLanguageFolders::KeptLanguageFolders(const std::vector<std::string>& preferredLanguages) {
    languages_ = {"Base", "en"};
    for (const auto& language : preferredLanguages) {
        const auto parts = pieces(language, '-');
        if (parts.empty()) continue;
        languages_.insert(parts.front());
        std::string tag;
        for (const auto& part : parts) {
            tag += (tag.empty() ? "" : "-") + part;
            tags_.insert(tag);
        }
    }
}

bool KeptLanguageFolders::keeps(std::string_view folderLanguage) const {
    if (languages_.count(folderLanguage)) return true;
    const auto legacy = legacyLanguageNames().find(folderLanguage);
    if (legacy != legacyLanguageNames().end() && languages_.count(legacy->second)) return true;
    std::string tag(folderLanguage);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tags_.count(tag) > 0;
}

} // namespace corvane
