#pragma once

// P-256 ECDSA keys and SHA-256 over OpenSSL 3: the primitives of signed content.
//
// A public key travels as its raw form: 64 bytes, the X coordinate then the Y coordinate, each
// 32 bytes big-endian (the uncompressed point without its 0x04 prefix). A point that is not on
// the curve is refused when the key is made, so a key object always holds a usable key.
// Signatures are DER (an ASN.1 SEQUENCE of the integers r and s) over a SHA-256 digest; the
// digest itself is signed, it is not hashed again.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct evp_pkey_st EVP_PKEY;

namespace corvane {

// The 32-byte SHA-256 digest of bytes.
std::string sha256Digest(std::string_view bytes);
// Bytes as lower-case hexadecimal, two digits per byte in order.
std::string lowercaseHex(std::string_view bytes);

class P256PublicKey {
public:
    // From the 64-byte raw form; nothing when the length is wrong or the point is not on the curve.
    static std::optional<P256PublicKey> fromRawRepresentation(std::string_view raw);
    // From the standard Base64 of the raw form, as configuration carries it: blanks and line
    // breaks around the text are trimmed, the rest must be strict Base64.
    static std::optional<P256PublicKey> fromBase64(std::string_view text);
    // From a PEM "PUBLIC KEY" block (SubjectPublicKeyInfo); nothing unless it holds a P-256 key.
    static std::optional<P256PublicKey> fromPEM(std::string_view pem);

    // The 64-byte X || Y form.
    std::string rawRepresentation() const;

    // True when `signatureDER` is a well-formed DER ECDSA signature of `digest` by this key.
    // Malformed DER (a raw r||s form included) is a plain false.
    bool isValidSignature(std::string_view signatureDER, std::string_view digest) const;

    bool operator==(const P256PublicKey& other) const { return rawRepresentation() == other.rawRepresentation(); }

private:
    explicit P256PublicKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

class P256PrivateKey {
public:
    // A fresh random key. Throws CorvaneError when the system cannot provide one.
    static P256PrivateKey generate();
    // From a PEM private key ("PRIVATE KEY" or "EC PRIVATE KEY"); nothing unless it is P-256.
    static std::optional<P256PrivateKey> fromPEM(std::string_view pem);

    P256PublicKey publicKey() const;

    // The DER signature of a 32-byte digest. Throws CorvaneError when signing fails.
    std::string signDigest(std::string_view digest) const;

private:
    explicit P256PrivateKey(std::shared_ptr<EVP_PKEY> key) : key_(std::move(key)) {}
    std::shared_ptr<EVP_PKEY> key_;
};

} // namespace corvane
