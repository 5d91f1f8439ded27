#pragma once

// The one envelope of everything the publisher signs (safety rules, the malware signature
// database, the application update manifest): the payload, the name of the signature scheme,
// and an ECDSA P-256 signature over the SHA-256 digest of the payload's canonical JSON bytes.
//
// The signature covers the payload alone and is always checked against a fresh canonical
// encoding of the decoded payload, never against a file's own bytes. `algorithm` is written on
// signing and never examined on reading.
//
// A payload type plugs in with nlohmann to_json/from_json (to_json writing exactly the members the
// signature covers, dates already in whole-second ISO 8601 text) and is "expiring" when it has an
// `expiresAt` member of type std::optional<Date>: only then does verification take a `now`.

#include <concepts>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Safety/CanonicalJson.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"

namespace corvane {

namespace SignedContent {

// The scheme name that signing writes into `algorithm`.
inline constexpr std::string_view algorithmName = "P256.Signing.ECDSA.SHA256";

// The environment variable that carries the trusted publisher key. No key is built into the
// program.
inline constexpr const char* trustedPublicKeyVariable = "CORVANE_UPDATE_TRUSTED_PUBLIC_KEY";

// A P-256 public key as configuration carries it, blanks and line breaks around it trimmed: a PEM
// "PUBLIC KEY" block, the standard Base64 of the 64-byte X || Y form, or the standard Base64 of
// the DER SubjectPublicKeyInfo (the PEM block's body on one line). Nothing for anything else.
std::optional<P256PublicKey> parseTrustedPublicKey(std::string_view text);

// What the environment says about the trusted key: the key, or nothing with no problem when the
// variable is unset or empty, or nothing with `problem` (one sentence naming the variable) when
// it holds something that is not a P-256 public key. An unusable key is reported, never trusted.
struct TrustedPublicKeySetting {
    std::optional<P256PublicKey> key;
    std::optional<std::string> problem;
};
TrustedPublicKeySetting trustedPublicKeySetting();

// The trusted key from the environment; nothing when the variable is unset, empty or does not
// hold a valid P-256 key. Without it, every signed-content loader answers with its built-in set.
std::optional<P256PublicKey> trustedPublicKeyFromEnvironment();

// Strictly past its expiry: an expiry equal to `now` still passes; no expiry never expires.
bool isExpired(const std::optional<Date>& expiresAt, Date now);

// Standard Base64 (padded, one line) of the DER signature of SHA-256(canonicalBytes).
// Throws CorvaneError when signing fails.
std::string signatureBase64(std::string_view canonicalBytes, const P256PrivateKey& privateKey);

// Strict Base64, then DER, then the signature check over SHA-256(canonicalBytes). Any failure
// along the way is a plain false.
bool isValidSignature(std::string_view canonicalBytes, std::string_view signatureBase64,
                      const P256PublicKey& publicKey);

} // namespace SignedContent

template <typename Payload>
concept ExpiringPayload = requires(const Payload& payload) {
    { payload.expiresAt } -> std::convertible_to<std::optional<Date>>;
};

template <typename Payload>
struct SignedEnvelope {
    std::string algorithm;
    Payload payload;
    std::string signatureBase64;

    bool operator==(const SignedEnvelope&) const = default;

    // The bytes the signature covers. Throws CorvaneError when the payload cannot be encoded.
    static std::string canonicalPayloadData(const Payload& payload) {
        DependentJson<Payload> json = payload;
        return encodeCanonicalJson(json);
    }

    // The publishing counterpart of verify. Throws CorvaneError on an unencodable payload or a
    // signing failure.
    static SignedEnvelope sign(const Payload& payload, const P256PrivateKey& privateKey) {
        const auto bytes = canonicalPayloadData(payload);
        return SignedEnvelope{std::string(SignedContent::algorithmName), payload,
                              SignedContent::signatureBase64(bytes, privateKey)};
    }

    // Expiry first (strictly before `now` fails), then the signature. Throws CorvaneError only
    // when the canonical bytes cannot be produced; callers treat that like false.
    bool verify(const P256PublicKey& publicKey, Date now) const
        requires ExpiringPayload<Payload>
    {
        if (SignedContent::isExpired(payload.expiresAt, now)) return false;
        return SignedContent::isValidSignature(canonicalPayloadData(payload), signatureBase64, publicKey);
    }

    // Content without an expiry date is never refused for age.
    bool verify(const P256PublicKey& publicKey) const
        requires(!ExpiringPayload<Payload>)
    {
        return SignedContent::isValidSignature(canonicalPayloadData(payload), signatureBase64, publicKey);
    }
};

// {"algorithm", "payload", "signatureBase64"}, all three required when reading.
template <typename Payload>
void to_json(DependentJson<Payload>& json, const SignedEnvelope<Payload>& envelope) {
    json = DependentJson<Payload>::object();
    json["algorithm"] = envelope.algorithm;
    json["payload"] = envelope.payload;
    json["signatureBase64"] = envelope.signatureBase64;
}

template <typename Payload>
void from_json(const DependentJson<Payload>& json, SignedEnvelope<Payload>& envelope) {
    envelope.algorithm = requireMember<std::string>(json, "algorithm");
    envelope.payload = requireMember<Payload>(json, "payload");
    envelope.signatureBase64 = requireMember<std::string>(json, "signatureBase64");
}

} // namespace corvane
