/*
 * Reads the trusted key from configuration text and makes and checks signatures over canonical
 * bytes. The environment is read anew on each call, and both signing and checking hash the bytes
 * themselves, so callers pass the bytes and not a digest.
 */
#include "CorvaneCore/Safety/SignedContent.hpp"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane::SignedContent {

std::optional<P256PublicKey> parseTrustedPublicKey(std::string_view text) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(text);
    // Tested before decoding, because the dashes and spaces of a PEM header are not Base64.
    if (trimmed.starts_with("-----BEGIN")) return P256PublicKey::fromPEM(trimmed);
    const auto bytes = decodeBase64(trimmed);
    if (!bytes) return std::nullopt;
    // Length tells the forms apart: X and Y take 32 bytes each, while DER with an uncompressed
    // point takes 91.
    if (bytes->size() == 64) return P256PublicKey::fromRawRepresentation(*bytes);
    // DER: the PEM reader takes it once it is wrapped as a PEM block of 64-character lines.
    std::string pem = "-----BEGIN PUBLIC KEY-----\n";
    // Those 91 bytes are 124 Base64 characters, giving lines of 64 and 60.
    for (std::size_t offset = 0; offset < trimmed.size(); offset += 64) {
        pem.append(trimmed.substr(offset, 64)).push_back('\n');
    }
    pem += "-----END PUBLIC KEY-----\n";
    return P256PublicKey::fromPEM(pem);
}

TrustedPublicKeySetting trustedPublicKeySetting() {
    const char* text = std::getenv(trustedPublicKeyVariable);
    // Null must be ruled out first, since a string_view cannot be built from it; blank text counts
    // as unset, not as a problem.
    if (text == nullptr || trimmedWhitespaceAndNewlines(text).empty()) return {};
    auto key = parseTrustedPublicKey(text);
    if (!key) {
        return {std::nullopt, std::string(trustedPublicKeyVariable) +
                                  " does not hold a P-256 public key (PEM, or Base64 of the raw or DER form), so "
                                  "signed rule and malware-database updates are not used."};
    }
    return {std::move(key), std::nullopt};
}

std::optional<P256PublicKey> trustedPublicKeyFromEnvironment() { return trustedPublicKeySetting().key; }

bool isExpired(const std::optional<Date>& expiresAt, Date now) {
    return expiresAt.has_value() && *expiresAt < now;
}

std::string signatureBase64(std::string_view canonicalBytes, const P256PrivateKey& privateKey) {
    // Must use the same digest as isValidSignature, or no signature made here would verify.
    return encodeBase64(privateKey.signDigest(sha256Digest(canonicalBytes)));
}

bool isValidSignature(std::string_view canonicalBytes, std::string_view signatureBase64,
                      const P256PublicKey& publicKey) {
    const auto der = decodeBase64(signatureBase64);
    if (!der) return false;
    return publicKey.isValidSignature(*der, sha256Digest(canonicalBytes));
}

} // namespace corvane::SignedContent
