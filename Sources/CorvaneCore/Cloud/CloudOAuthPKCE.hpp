#pragma once

// PKCE (RFC 7636, method S256) and the state value that bind a browser redirect to the sign-in
// that started it.

#include <string>
#include <string_view>

namespace corvane {

struct CloudOAuthPKCE {
    std::string codeVerifier;
    std::string codeChallenge; // always s256Challenge(codeVerifier)

    CloudOAuthPKCE() = default;
    // The pair for a verifier, its challenge derived.
    explicit CloudOAuthPKCE(std::string codeVerifier);

    bool operator==(const CloudOAuthPKCE&) const = default;

    // A verifier from 32 cryptographically random bytes (43 base64url characters). Throws
    // CorvaneError when the system has no random bytes to give.
    static CloudOAuthPKCE generate();
    // base64url(SHA-256(UTF-8 of the verifier)): 43 characters.
    static std::string s256Challenge(std::string_view codeVerifier);
    // RFC 4648 section 5 alphabet ("-" and "_"), without padding.
    static std::string base64URLEncode(std::string_view bytes);
    // A fresh state value: base64url of a random upper-case UUID's text, 48 characters.
    static std::string makeState();
};

} // namespace corvane
