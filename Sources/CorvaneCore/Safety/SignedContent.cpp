#include "CorvaneCore/Safety/SignedContent.hpp"

#include <cstdlib>

#include "CorvaneCore/Foundation/Base64.hpp"

namespace corvane::SignedContent {

std::optional<P256PublicKey> trustedPublicKeyFromEnvironment() {
    const char* text = std::getenv(trustedPublicKeyVariable);
    if (text == nullptr || *text == '\0') return std::nullopt;
    return P256PublicKey::fromBase64(text);
}

bool isExpired(const std::optional<Date>& expiresAt, Date now) {
    return expiresAt.has_value() && *expiresAt < now;
}

std::string signatureBase64(std::string_view canonicalBytes, const P256PrivateKey& privateKey) {
    return encodeBase64(privateKey.signDigest(sha256Digest(canonicalBytes)));
}

bool isValidSignature(std::string_view canonicalBytes, std::string_view signatureBase64,
                      const P256PublicKey& publicKey) {
    const auto der = decodeBase64(signatureBase64);
    if (!der) return false;
    return publicKey.isValidSignature(*der, sha256Digest(canonicalBytes));
}

} // namespace corvane::SignedContent
