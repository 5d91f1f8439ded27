/*
 * Makes the random verifier, the challenge hashed from it and the separate state value for a
 * sign-in, all written as base64url text by the same encoder.
 */
#include "CorvaneCore/Cloud/CloudOAuthPKCE.hpp"

#include <array>
#include <utility>


#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/CryptoLibrary.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// The challenge is hashed from the member, since the parameter is already moved from; codeVerifier
// must stay declared first.
CloudOAuthPKCE::CloudOAuthPKCE(std::string verifier)
    : codeVerifier(std::move(verifier)), codeChallenge(s256Challenge(codeVerifier)) {}

CloudOAuthPKCE CloudOAuthPKCE::generate() {
    std::array<unsigned char, 32> bytes{};
    // Anything but 1 means failure, and the array may then still hold its initial zeros.
    if (cryptoApi().RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw CorvaneError("The system could not provide random bytes for the sign-in.");
    }
    return CloudOAuthPKCE(base64URLEncode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

std::string CloudOAuthPKCE::s256Challenge(std::string_view codeVerifier) {
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    cryptoApi().SHA256(reinterpret_cast<const unsigned char*>(codeVerifier.data()), codeVerifier.size(), digest.data());
    return base64URLEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

std::string CloudOAuthPKCE::base64URLEncode(std::string_view bytes) {
    std::string text = encodeBase64(bytes);
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // 32 bytes encode to 44 characters ending in one "=", which leaves 43.
        if (c == '=') continue;
        out.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
    }
    return out;
}

std::string CloudOAuthPKCE::makeState() { return base64URLEncode(makeUUID()); }

} // namespace corvane
