/*
 * Splits URLs into parts and converts text to and from percent-encoding. Splitting leaves the
 * parts as written; decoding happens in cloudQueryItems, after the separators have been found.
 * There are two encoders with different rules: the query one keeps only unreserved ASCII, while
 * the form one decodes UTF-8 and also keeps letters, marks and numbers beyond ASCII. The functions
 * share no state and can be called in any order.
 */
#include "CorvaneCore/Cloud/CloudURL.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace corvane {

namespace {

constexpr char kCloudURLHex[] = "0123456789ABCDEF";

bool cloudURLIsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// The high half of the byte comes first: 0x2F gives digits 2 and 15, so "%2F".
void cloudURLAppendEscaped(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(kCloudURLHex[byte >> 4]);
    out.push_back(kCloudURLHex[byte & 0x0F]);
}

// Returns -1 for a character that is no hexadecimal digit, which callers test before using the
// value.
int cloudURLHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Asked only about characters beyond ASCII. ICU classes "-", "." and "_" as punctuation and "~" as
// a symbol, so this test would reject them.
bool cloudURLKeptInForm(UChar32 codePoint) {
    switch (u_charType(codePoint)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
    case U_ENCLOSING_MARK:
    case U_COMBINING_SPACING_MARK:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER: return true;
    default: return false;
    }
}

// Walks the text by code point, not by byte, since the choice to keep or escape depends on the
// whole character. "é" is a letter and its two bytes are copied; "€" is a currency symbol and
// becomes "%E2%82%AC". Offsets are 32-bit, as the ICU macro expects, so the text must be shorter
// than 2 GiB.
std::string cloudFormComponentEncoded(std::string_view text) {
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t index = 0;
    while (index < length) {
        const int32_t start = index;
        UChar32 codePoint = 0;
        // Moves index past the bytes it read and sets a negative code point for invalid UTF-8,
        // which then fails both tests below and is escaped.
        U8_NEXT(bytes, index, length, codePoint);
        const bool ascii = index - start == 1 && codePoint >= 0 && codePoint < 0x80;
        const bool kept = ascii ? cloudURLIsUnreserved(static_cast<unsigned char>(codePoint))
                                : (codePoint >= 0 && cloudURLKeptInForm(codePoint));
        if (kept) {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(index - start)));
        } else {
            for (int32_t i = start; i < index; ++i) cloudURLAppendEscaped(out, bytes[i]);
        }
    }
    return out;
}

} // namespace

// Cuts pieces off in a fixed order: fragment, query, scheme, authority, and what is left is the
// path. The fragment goes first because a "?" after "#" belongs to it, and the query goes before
// the scheme so that a ":" inside a query value is not taken for the end of a scheme.
CloudURLParts splitCloudURL(std::string_view url) {
    CloudURLParts parts;
    const auto hash = url.find('#');
    if (hash != std::string_view::npos) {
        parts.fragment = std::string(url.substr(hash + 1));
        url = url.substr(0, hash);
    }
    const auto question = url.find('?');
    if (question != std::string_view::npos) {
        parts.query = std::string(url.substr(question + 1));
        url = url.substr(0, question);
    }
    // A scheme is letters, digits, "+", "-", "." before the first ":", starting with a letter.
    const auto colon = url.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        bool isScheme = ((url[0] >= 'A' && url[0] <= 'Z') || (url[0] >= 'a' && url[0] <= 'z'));
        for (std::size_t i = 1; i < colon && isScheme; ++i) {
            const char c = url[i];
            isScheme = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                       c == '-' || c == '.';
        }
        if (isScheme) {
            parts.scheme = std::string(url.substr(0, colon));
            url = url.substr(colon + 1);
        }
    }
    // Without "//" there is no authority: the host stays empty and the rest is the path.
    if (url.starts_with("//")) {
        url = url.substr(2);
        const auto slash = url.find('/');
        std::string_view authority = url.substr(0, slash);
        url = slash == std::string_view::npos ? std::string_view{} : url.substr(slash);
        // The last "@" ends the user info, so "a@b@host" gives "host".
        const auto at = authority.rfind('@');
        if (at != std::string_view::npos) authority = authority.substr(at + 1);
        // An IPv6 address contains colons itself, so it ends at the bracket: "[::1]:80" gives
        // "[::1]", where cutting at the first ":" would leave "[".
        if (authority.starts_with("[")) {
            const auto close = authority.find(']');
            parts.host = std::string(authority.substr(0, close == std::string_view::npos ? authority.size() : close + 1));
        } else {
            parts.host = std::string(authority.substr(0, authority.find(':')));
        }
    }
    parts.path = std::string(url);
    return parts;
}

// Splits before decoding, so an encoded "%26" or "%3D" stays inside its name or value.
// "a=1&&b&c=x=y" gives a with "1", b without a value and c with "x=y"; the empty item is skipped.
std::vector<std::pair<std::string, std::optional<std::string>>> cloudQueryItems(std::string_view query) {
    std::vector<std::pair<std::string, std::optional<std::string>>> items;
    while (!query.empty()) {
        const auto ampersand = query.find('&');
        const auto item = query.substr(0, ampersand);
        query = ampersand == std::string_view::npos ? std::string_view{} : query.substr(ampersand + 1);
        if (item.empty()) continue;
        const auto equals = item.find('=');
        if (equals == std::string_view::npos) {
            items.emplace_back(cloudPercentDecoded(item), std::nullopt);
        } else {
            items.emplace_back(cloudPercentDecoded(item.substr(0, equals)), cloudPercentDecoded(item.substr(equals + 1)));
        }
    }
    return items;
}

std::string cloudPercentDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && cloudURLHexValue(text[i + 1]) >= 0 &&
            cloudURLHexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(cloudURLHexValue(text[i + 1]) * 16 + cloudURLHexValue(text[i + 2])));
            // Skips both digits, so decoded output is not decoded again: "%2541" gives "%41".
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string cloudQueryComponentEncoded(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (cloudURLIsUnreserved(byte)) {
            out.push_back(c);
        } else {
            cloudURLAppendEscaped(out, byte);
        }
    }
    return out;
}

std::string cloudFormURLEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // After the first field the text holds at least "=", so the separator is right even when a
        // name is empty.
        if (!out.empty()) out.push_back('&');
        out += cloudFormComponentEncoded(name);
        out.push_back('=');
        out += cloudFormComponentEncoded(value);
    }
    return out;
}

} // namespace corvane
