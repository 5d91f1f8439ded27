/*
 * Refuses text holding a character or percent escape that a URL may not contain, then cuts the
 * scheme and host out by position. WebAddress::parse runs the helpers in that order, so the
 * cutting code sees only non-empty, checked text. JSON reading goes through the same parse, while
 * writing hands back the stored text.
 */
#include "CorvaneCore/Safety/WebAddress.hpp"

#include <cctype>
#include <cstring>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

namespace {

bool isAllowedCharacter(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    // strchr also finds the terminating null of its list, so without the first test a null byte
    // would pass.
    return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

bool isWellFormed(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it
            // before text[i + 2] is read.
            if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
                return false;
            }
            i += 2;
        } else if (!isAllowedCharacter(c)) {
            return false;
        }
    }
    return true;
}

// "scheme:" at the start: a letter, then letters, digits, "+", "-" or ".".
std::optional<std::size_t> schemeLength(std::string_view text) {
    if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        // The colon's index is the scheme's length: 5 for "https:".
        if (c == ':') return i;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::string> hostOfAuthority(std::string_view authority) {
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    // Brackets are handled first because an IPv6 literal holds colons itself: "[::1]:443" gives
    // "::1", where a cut at the first colon would give "[".
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) return std::nullopt;
    return std::string(host);
}

} // namespace

std::optional<WebAddress> WebAddress::parse(std::string_view text) {
    if (!isWellFormed(text)) return std::nullopt;
    WebAddress address;
    address.text_ = std::string(text);
    std::string_view rest = text;
    if (const auto length = schemeLength(text)) {
        address.scheme_ = std::string(text.substr(0, *length));
        rest.remove_prefix(*length + 1);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        address.host_ = hostOfAuthority(rest.substr(0, rest.find_first_of("/?#")));
    }
    return address;
}

bool WebAddress::isFileURL() const {
    return scheme_ && asciiEqualsIgnoringCase(*scheme_, "file");
}

void to_json(Json& json, const WebAddress& address) { json = address.text(); }

void from_json(const Json& json, WebAddress& address) {
    if (!json.is_string()) throw CorvaneError("Expected text for a web address.");
    auto parsed = WebAddress::parse(json.get<std::string>());
    if (!parsed) throw CorvaneError("\"" + json.get<std::string>() + "\" is not a valid web address.");
    address = std::move(*parsed);
}

} // namespace corvane
