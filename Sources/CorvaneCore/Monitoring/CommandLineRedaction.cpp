#include "CorvaneCore/Monitoring/CommandLineRedaction.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane {

namespace {

constexpr std::array<std::string_view, 8> kSecretNameParts = {"token", "key",    "secret", "pass",
                                                              "auth",  "cred",   "cookie", "session"};

bool redactionNamesSecret(std::string_view name) {
    const std::string lower = asciiLowercased(name);
    return std::any_of(kSecretNameParts.begin(), kSecretNameParts.end(),
                       [&](std::string_view part) { return lower.find(part) != std::string::npos; });
}

// "scheme://user:pass@host/..." → "scheme://<redacted>@host/..." for every URL in the word.
std::string redactionWithoutUserInfo(std::string word) {
    std::size_t searchFrom = 0;
    while (true) {
        const auto scheme = word.find("://", searchFrom);
        if (scheme == std::string::npos) return word;
        const std::size_t authority = scheme + 3;
        const std::size_t authorityEnd = std::min(word.find_first_of("/?#", authority), word.size());
        const auto at = word.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
        if (at != std::string::npos && at >= authority && at < authorityEnd) {
            word.replace(authority, at - authority, redactedCommandValue);
            searchFrom = authority + redactedCommandValue.size() + 1;
        } else {
            searchFrom = authority;
        }
    }
}

} // namespace

std::string redactedCommandLine(std::string_view command) {
    std::string result;
    result.reserve(command.size());
    bool redactNextValue = false;
    std::size_t index = 0;
    while (index < command.size()) {
        if (command[index] == ' ') {
            result += ' ';
            ++index;
            continue;
        }
        const std::size_t end = std::min(command.find(' ', index), command.size());
        std::string word(command.substr(index, end - index));
        index = end;

        const bool isOption = word.starts_with("-");
        if (redactNextValue && !isOption) {
            result += redactedCommandValue;
            redactNextValue = false;
            continue;
        }
        redactNextValue = false;

        const auto equals = word.find('=');
        if (equals != std::string::npos && equals > 0) {
            if (redactionNamesSecret(std::string_view(word).substr(0, equals))) {
                if (equals + 1 < word.size()) word.replace(equals + 1, std::string::npos, redactedCommandValue);
                result += word;
                continue;
            }
        } else if (isOption && redactionNamesSecret(word)) {
            redactNextValue = true;
        }
        result += redactionWithoutUserInfo(std::move(word));
    }
    return result;
}

} // namespace corvane
