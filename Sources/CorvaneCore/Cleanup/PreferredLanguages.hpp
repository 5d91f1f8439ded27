#pragma once

// The languages the user reads, and which application language folders ("<language>.lproj")
// they keep.
//
// Preferred languages come from the environment, most preferred first, without repeats: each
// entry of LANGUAGE (a ":"-separated list), then the messages locale (LC_ALL, else LC_MESSAGES,
// else LANG). Encoding and modifier are dropped and "_" becomes "-" ("pt_BR.UTF-8" gives
// "pt-BR"); "C" and "POSIX" name no language.
//
// A language folder is kept when its name is "Base" or "en", or the first part of a preferred
// language ("pt" for "pt-BR"), or a preferred language itself or a shorter form of it, written
// with "-" or "_" ("pt-BR" and "pt_BR" for "pt-BR"; "zh-Hans" for "zh-Hans-CN"), or an old
// English name of a kept language ("English" for "en", "French" for "fr", ...). Comparisons are
// exact and case-sensitive. Every other folder is a language the user does not use.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

namespace PreferredLanguages {

// Looks up one environment variable; absent when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The preferred languages the lookup describes.
std::vector<std::string> fromEnvironment(const EnvironmentLookup& lookup);
// The preferred languages of this process's environment.
std::vector<std::string> current();

} // namespace PreferredLanguages

class KeptLanguageFolders {
public:
    explicit KeptLanguageFolders(const std::vector<std::string>& preferredLanguages);

    // Whether a folder of this language (its name without ".lproj") is kept.
    bool keeps(std::string_view folderLanguage) const;

private:
    std::set<std::string, std::less<>> languages_;  // first parts, "Base" and "en"
    std::set<std::string, std::less<>> tags_;       // preferred tags and their shorter forms, with "-"
};

} // namespace corvane
