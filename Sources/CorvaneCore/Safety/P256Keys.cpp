/*
 * Wraps OpenSSL 3, reached through cryptoApi(), into P-256 key import, signing and verifying, with
 * SHA-256 and hexadecimal helpers beside them. Public keys read from Base64, from PEM or out of a
 * private key all end in fromRawRepresentation, which checks the point against the curve. Input
 * that does not fit gives an empty optional or false, while failures in hashing, key generation,
 * publicKey() and signDigest() throw CorvaneError. Callers hash first, since signing and verifying
 * both take the finished digest.
 */
#include "CorvaneCore/Safety/P256Keys.hpp"

#include <openssl/core_names.h>
#include <openssl/param_build.h>

#include <array>
#include <cstring>

#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/CryptoLibrary.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

namespace {

constexpr char kCurveName[] = "prime256v1";
// A P-256 coordinate is a 256-bit number, hence 32 bytes. The raw key is 2 * 32 = 64 bytes and the
// uncompressed point 1 + 64 = 65.
constexpr std::size_t kCoordinateBytes = 32;
constexpr std::size_t kDigestBytes = 32;

struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { cryptoApi().EVP_PKEY_CTX_free(context); }
};
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree>;

// Takes ownership of key, which is freed when the last shared_ptr copy goes. Null is accepted: the
// PEM readers adopt whatever the parser returned and let isP256 refuse it, and EVP_PKEY_free
// ignores null when the deleter runs.
std::shared_ptr<EVP_PKEY> adopt(EVP_PKEY* key) {
    return std::shared_ptr<EVP_PKEY>(key, cryptoApi().EVP_PKEY_free);
}

// The key type is tested before the curve, because a PEM block may just as well hold an RSA key,
// which has no group name to compare. A null key is simply not P-256.
bool isP256(EVP_PKEY* key) {
    if (key == nullptr || cryptoApi().EVP_PKEY_get_base_id(key) != EVP_PKEY_EC) return false;
    char group[64] = {};
    std::size_t length = 0;
    if (cryptoApi().EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) != 1) {
        return false;
    }
    return std::strcmp(group, kCurveName) == 0;
}

// The key's public point in uncompressed form (0x04 || X || Y).
std::string uncompressedPoint(EVP_PKEY* key) {
    // Sized for exactly 65 bytes. A compressed encoding (33 bytes, starting with 0x02 or 0x03)
    // fails the length test, and the empty string returned then is what callers check for.
    std::array<unsigned char, 1 + 2 * kCoordinateBytes> point{};
    std::size_t length = 0;
    if (cryptoApi().EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point.data(), point.size(),
                                        &length) != 1 ||
        length != point.size() || point[0] != 0x04) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(point.data()), point.size());
}

struct BioFree {
    void operator()(BIO* bio) const { cryptoApi().BIO_free(bio); }
};

// BIO_new_mem_buf reads the text in place without copying it, so the text must outlive the BIO.
// Both fromPEM methods meet this by dropping the BIO before they return.
std::unique_ptr<BIO, BioFree> memoryBio(std::string_view text) {
    return std::unique_ptr<BIO, BioFree>(cryptoApi().BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

} // namespace

std::string sha256Digest(std::string_view bytes) {
    std::array<unsigned char, kDigestBytes> digest{};
    unsigned int length = 0;
    if (cryptoApi().EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, cryptoApi().EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        throw CorvaneError("The SHA-256 digest could not be computed.");
    }
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

std::string lowercaseHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would be negative and give a negative index.
        // As unsigned, 0xA7 splits into 10 and 7 and comes out as "a7".
        const auto byte = static_cast<unsigned char>(c);
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
    return out;
}

std::optional<P256PublicKey> P256PublicKey::fromRawRepresentation(std::string_view raw) {
    if (raw.size() != 2 * kCoordinateBytes) return std::nullopt;
    std::string point;
    point.reserve(1 + raw.size());
    // OpenSSL expects the encoded point, so the prefix that the raw form leaves out is put back,
    // making 64 bytes into 65.
    point.push_back('\x04');
    point.append(raw);

    // These entries hold pointers to kCurveName and point, not copies, so both must stay alive and
    // unmoved until EVP_PKEY_fromdata has run. The length 0 makes OpenSSL measure the curve name
    // itself, and the end entry terminates the array.
    OSSL_PARAM params[] = {
        cryptoApi().OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>(kCurveName), 0),
        cryptoApi().OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()),
        cryptoApi().OSSL_PARAM_construct_end(),
    };
    PkeyContext context(cryptoApi().EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    if (!context || cryptoApi().EVP_PKEY_fromdata_init(context.get()) != 1) return std::nullopt;
    EVP_PKEY* made = nullptr;
    if (cryptoApi().EVP_PKEY_fromdata(context.get(), &made, EVP_PKEY_PUBLIC_KEY, params) != 1 || made == nullptr) {
        return std::nullopt;
    }
    // Owned before the curve check, so that a refused key is freed on the early return.
    auto key = adopt(made);
    // Importing does not by itself prove the point lies on the curve.
    PkeyContext check(cryptoApi().EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!check || cryptoApi().EVP_PKEY_public_check(check.get()) != 1) return std::nullopt;
    return P256PublicKey(std::move(key));
}

std::optional<P256PublicKey> P256PublicKey::fromBase64(std::string_view text) {
    const auto raw = decodeBase64(trimmedWhitespaceAndNewlines(text));
    if (!raw) return std::nullopt;
    return fromRawRepresentation(*raw);
}

std::optional<P256PublicKey> P256PublicKey::fromPEM(std::string_view pem) {
    auto bio = memoryBio(pem);
    if (!bio) return std::nullopt;
    auto key = adopt(cryptoApi().PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!isP256(key.get())) return std::nullopt;
    const auto point = uncompressedPoint(key.get());
    if (point.empty()) return std::nullopt;
    // The parsed key is dropped and only its point is imported again, without the prefix byte. A
    // PEM key thus goes through the same curve check as a raw one.
    return fromRawRepresentation(std::string_view(point).substr(1));
}

std::string P256PublicKey::rawRepresentation() const {
    const auto point = uncompressedPoint(key_.get());
    return point.empty() ? std::string() : point.substr(1);
}

bool P256PublicKey::isValidSignature(std::string_view signatureDER, std::string_view digest) const {
    if (digest.size() != kDigestBytes || signatureDER.empty()) return false;
    PkeyContext context(cryptoApi().EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    // Naming SHA-256 here only tells OpenSSL which digest the input is; EVP_PKEY_verify does not
    // hash it again. signDigest() must name the same one.
    if (!context || cryptoApi().EVP_PKEY_verify_init(context.get()) != 1 ||
        cryptoApi().EVP_PKEY_CTX_set_signature_md(context.get(), cryptoApi().EVP_sha256()) != 1) {
        return false;
    }
    // 1 is a valid signature; 0 a wrong one; negative values are malformed input. All but 1 are no.
    return cryptoApi().EVP_PKEY_verify(context.get(), reinterpret_cast<const unsigned char*>(signatureDER.data()),
                           signatureDER.size(), reinterpret_cast<const unsigned char*>(digest.data()),
                           digest.size()) == 1;
}

P256PrivateKey P256PrivateKey::generate() {
    // For the "EC" type, EVP_PKEY_Q_keygen takes the curve name as its one extra argument.
    EVP_PKEY* made = cryptoApi().EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kCurveName);
    if (made == nullptr) throw CorvaneError("A P-256 signing key could not be generated.");
    return P256PrivateKey(adopt(made));
}

std::optional<P256PrivateKey> P256PrivateKey::fromPEM(std::string_view pem) {
    auto bio = memoryBio(pem);
    if (!bio) return std::nullopt;
    auto key = adopt(cryptoApi().PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
    if (!isP256(key.get())) return std::nullopt;
    return P256PrivateKey(std::move(key));
}

P256PublicKey P256PrivateKey::publicKey() const {
    const auto point = uncompressedPoint(key_.get());
    auto key = point.empty() ? std::nullopt : P256PublicKey::fromRawRepresentation(std::string_view(point).substr(1));
    if (!key) throw CorvaneError("The public half of a P-256 signing key could not be read.");
    return *key;
}

std::string P256PrivateKey::signDigest(std::string_view digest) const {
    if (digest.size() != kDigestBytes) throw CorvaneError("Only a SHA-256 digest can be signed.");
    PkeyContext context(cryptoApi().EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
    std::size_t length = 0;
    const auto* input = reinterpret_cast<const unsigned char*>(digest.data());
    // With a null output buffer, EVP_PKEY_sign signs nothing and only stores the largest possible
    // signature size in length.
    if (!context || cryptoApi().EVP_PKEY_sign_init(context.get()) != 1 ||
        cryptoApi().EVP_PKEY_CTX_set_signature_md(context.get(), cryptoApi().EVP_sha256()) != 1 ||
        cryptoApi().EVP_PKEY_sign(context.get(), nullptr, &length, input, digest.size()) != 1) {
        throw CorvaneError("The digest could not be signed.");
    }
    std::string signature(length, '\0');
    if (cryptoApi().EVP_PKEY_sign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, input,
                      digest.size()) != 1) {
        throw CorvaneError("The digest could not be signed.");
    }
    // The second call sets length to the bytes really written. DER integers vary in size, so a
    // P-256 signature has at most 2 + 2 * (2 + 33) = 72 bytes and is often shorter; without the
    // cut, zero bytes would trail it.
    signature.resize(length);
    return signature;
}

} // namespace corvane
