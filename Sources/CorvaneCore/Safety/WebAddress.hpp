#pragma once

// A web address (URL) kept as the text it was given, with the few parts the update checks read:
// the scheme, the host and whether it names a local file. The text is written back unchanged,
// so signed content that carries an address signs exactly that text.
//
// Parsing accepts an RFC 3986 URI reference: at least one character, only the characters URLs may
// hold (letters, digits, "-._~:/?#[]@!$&'()*+,;=" and "%" followed by two hexadecimal digits).
// Spaces, control characters, non-ASCII text and stray "%" are refused. A reference without a
// scheme ("example.com/x") is still an address; it simply has no scheme.

#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

class WebAddress {
public:
    static std::optional<WebAddress> parse(std::string_view text);

    const std::string& text() const { return text_; }
    // The scheme exactly as written ("https", "HTTP"), or nothing.
    const std::optional<std::string>& scheme() const { return scheme_; }
    // The host name alone (no user, no port, IPv6 literals without brackets), as written;
    // nothing when the address has no authority or an empty host.
    const std::optional<std::string>& host() const { return host_; }
    // The scheme is "file" in any letter case.
    bool isFileURL() const;

    bool operator==(const WebAddress& other) const { return text_ == other.text_; }

private:
    std::string text_;
    std::optional<std::string> scheme_;
    std::optional<std::string> host_;
};

// Written as its text; reading refuses text that is not an address (CorvaneError).
void to_json(Json& json, const WebAddress& address);
void from_json(const Json& json, WebAddress& address);

} // namespace corvane
