#include "CorvaneCore/Safety/SignedContent.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "Support/OpenSslSigner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::OpenSslSigner;
using testing::TempDir;

// A minimal payload of each shape: with an expiry date and without one.
struct NoticePayload {
    std::string text;
    std::optional<Date> expiresAt;
    bool operator==(const NoticePayload&) const = default;
};
void to_json(Json& json, const NoticePayload& payload) {
    json = Json::object();
    json["text"] = payload.text;
    if (payload.expiresAt) json["expiresAt"] = dateJson(*payload.expiresAt);
}
void from_json(const Json& json, NoticePayload& payload) {
    payload.text = requireMember<std::string>(json, "text");
    payload.expiresAt = optionalDate(json, "expiresAt");
}

struct ReleasePayload {
    std::string version;
    bool operator==(const ReleasePayload&) const = default;
};
void to_json(Json& json, const ReleasePayload& payload) { json = Json{{"version", payload.version}}; }

static_assert(ExpiringPayload<NoticePayload>);
static_assert(!ExpiringPayload<ReleasePayload>);

const Date kSigningNow = dateFromUnixSeconds(1'800'000'000);

TEST(P256Keys, RawFormRoundTripsAndRefusesPointsOffTheCurve) {
    const auto key = P256PrivateKey::generate().publicKey();
    const auto raw = key.rawRepresentation();
    ASSERT_EQ(raw.size(), 64u);
    const auto again = P256PublicKey::fromRawRepresentation(raw);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, key);

    EXPECT_FALSE(P256PublicKey::fromRawRepresentation(raw.substr(1)).has_value());
    EXPECT_FALSE(P256PublicKey::fromRawRepresentation(std::string(64, '\0')).has_value());
    std::string offCurve = raw;
    offCurve[63] = static_cast<char>(offCurve[63] ^ 0x01);
    EXPECT_FALSE(P256PublicKey::fromRawRepresentation(offCurve).has_value());
}

TEST(P256Keys, ConfigurationTextIsTrimmedThenStrictBase64) {
    const auto key = P256PrivateKey::generate().publicKey();
    const auto text = encodeBase64(key.rawRepresentation());
    EXPECT_EQ(P256PublicKey::fromBase64(text), key);
    EXPECT_EQ(P256PublicKey::fromBase64("  \n" + text + "\r\n "), key);

    const std::string broken = text.substr(0, 40) + "\n" + text.substr(40);
    EXPECT_FALSE(P256PublicKey::fromBase64(broken).has_value());
    EXPECT_FALSE(P256PublicKey::fromBase64("").has_value());
    // The uncompressed point with its 0x04 prefix is 65 bytes, not the raw form.
    EXPECT_FALSE(P256PublicKey::fromBase64(encodeBase64("\x04" + key.rawRepresentation())).has_value());
}

TEST(P256Keys, ReadsTheOpenSslToolsKeys) {
    TempDir folder;
    OpenSslSigner signer(folder.path());
    const auto fromPem = P256PublicKey::fromPEM(signer.publicKeyPEM());
    ASSERT_TRUE(fromPem.has_value());
    EXPECT_EQ(fromPem, P256PublicKey::fromBase64(signer.publicKeyBase64()));
    const auto privateKey = P256PrivateKey::fromPEM(signer.privateKeyPEM());
    ASSERT_TRUE(privateKey.has_value());
    EXPECT_EQ(privateKey->publicKey(), *fromPem);
    EXPECT_FALSE(P256PublicKey::fromPEM("not a key").has_value());
}

TEST(SignedEnvelope, SignedByUsVerifiesWithTheMatchingKeyOnly) {
    const auto key = P256PrivateKey::generate();
    const auto bundle = SignedEnvelope<NoticePayload>::sign({"hello", std::nullopt}, key);
    EXPECT_EQ(bundle.algorithm, "P256.Signing.ECDSA.SHA256");
    EXPECT_EQ(bundle.signatureBase64.find('\n'), std::string::npos);
    EXPECT_TRUE(bundle.verify(key.publicKey(), kSigningNow));
    EXPECT_FALSE(bundle.verify(P256PrivateKey::generate().publicKey(), kSigningNow));
}

TEST(SignedEnvelope, SignatureMadeByTheOpenSslToolVerifies) {
    TempDir folder;
    OpenSslSigner signer(folder.path());
    const auto key = P256PublicKey::fromBase64(signer.publicKeyBase64());
    ASSERT_TRUE(key.has_value());
    const ReleasePayload payload{"2.0/beta"};
    ASSERT_EQ(SignedEnvelope<ReleasePayload>::canonicalPayloadData(payload), R"({"version":"2.0\/beta"})");
    const SignedEnvelope<ReleasePayload> manifest{"anything", payload,
                                                  signer.signBase64(R"({"version":"2.0\/beta"})")};
    EXPECT_TRUE(manifest.verify(*key));
}

TEST(SignedEnvelope, SignatureMadeByUsVerifiesWithTheOpenSslTool) {
    TempDir folder;
    OpenSslSigner signer(folder.path());
    const auto key = P256PrivateKey::fromPEM(signer.privateKeyPEM());
    ASSERT_TRUE(key.has_value());
    const auto bundle = SignedEnvelope<ReleasePayload>::sign({"3.1"}, *key);
    const auto der = decodeBase64(bundle.signatureBase64);
    ASSERT_TRUE(der.has_value());
    EXPECT_TRUE(signer.verifies(R"({"version":"3.1"})", *der));
    EXPECT_FALSE(signer.verifies(R"({"version":"3.2"})", *der));
}

TEST(SignedEnvelope, AnyChangeToThePayloadOrSignatureTextFails) {
    const auto key = P256PrivateKey::generate();
    const auto good = SignedEnvelope<NoticePayload>::sign({"keep", std::nullopt}, key);
    const auto& s = good.signatureBase64;
    const auto der = *decodeBase64(s);

    struct Variant {
        const char* name;
        SignedEnvelope<NoticePayload> bundle;
        bool verifies;
    };
    auto with = [&](auto change) {
        auto copy = good;
        change(copy);
        return copy;
    };
    // The raw r || s form: both DER integers, each left-padded to 32 bytes.
    auto rawForm = [&] {
        std::string out;
        std::size_t at = 2; // SEQUENCE tag and length (short form for P-256)
        for (int i = 0; i < 2; ++i) {
            const std::size_t length = static_cast<unsigned char>(der[at + 1]);
            std::string integer = der.substr(at + 2, length);
            while (integer.size() > 32 && integer.front() == '\0') integer.erase(0, 1);
            out += std::string(32 - integer.size(), '\0') + integer;
            at += 2 + length;
        }
        return encodeBase64(out);
    }();
    std::string urlSafe = s;
    for (auto& c : urlSafe) c = c == '+' ? '-' : (c == '/' ? '_' : c);
    const bool hasUrlSafeDifference = urlSafe != s;

    const Variant variants[] = {
        {"unchanged", good, true},
        {"algorithm renamed", with([](auto& b) { b.algorithm = "something else"; }), true},
        {"algorithm empty", with([](auto& b) { b.algorithm.clear(); }), true},
        {"one payload character", with([](auto& b) { b.payload.text = "kept"; }), false},
        {"line break in the Base64", with([&](auto& b) { b.signatureBase64 = s.substr(0, 20) + "\n" + s.substr(20); }),
         false},
        {"trailing line break", with([&](auto& b) { b.signatureBase64 = s + "\n"; }), false},
        {"raw r||s instead of DER", with([&](auto& b) { b.signatureBase64 = rawForm; }), false},
        {"not Base64 at all", with([](auto& b) { b.signatureBase64 = "%%%%"; }), false},
        {"empty signature", with([](auto& b) { b.signatureBase64.clear(); }), false},
        {"valid Base64 that is not DER", with([](auto& b) { b.signatureBase64 = encodeBase64("not a signature"); }),
         false},
    };
    for (const auto& v : variants) {
        EXPECT_EQ(v.bundle.verify(key.publicKey(), kSigningNow), v.verifies) << v.name;
    }
    if (hasUrlSafeDifference) {
        EXPECT_FALSE(with([&](auto& b) { b.signatureBase64 = urlSafe; }).verify(key.publicKey(), kSigningNow));
    }
}

TEST(SignedEnvelope, ExpiryIsStrictlyBeforeNow) {
    const auto key = P256PrivateKey::generate();
    const auto bundle = [&](std::optional<Date> expiresAt) {
        return SignedEnvelope<NoticePayload>::sign({"dated", expiresAt}, key);
    };
    EXPECT_TRUE(bundle(kSigningNow).verify(key.publicKey(), kSigningNow));
    EXPECT_FALSE(bundle(kSigningNow - std::chrono::seconds(1)).verify(key.publicKey(), kSigningNow));
    EXPECT_TRUE(bundle(std::nullopt).verify(key.publicKey(), dateFromUnixSeconds(4'000'000'000)));
}

TEST(SignedEnvelope, FractionOfASecondIsCoveredInItsWholeSecondForm) {
    const auto key = P256PrivateKey::generate();
    const Date fractional = kSigningNow + std::chrono::milliseconds(750);
    const auto bundle = SignedEnvelope<NoticePayload>::sign({"dated", fractional}, key);
    const auto reread = Json::parse(Json(bundle).dump()).get<SignedEnvelope<NoticePayload>>();
    EXPECT_EQ(reread.payload.expiresAt, kSigningNow);
    EXPECT_TRUE(reread.verify(key.publicKey(), kSigningNow));
}

TEST(SignedEnvelope, AnExpiryInYear9999IsSignedAndVerifiedExactly) {
    // Past the 64-bit nanosecond clock's end (2262-04-11), where this date once wrapped to 1816.
    const auto key = P256PrivateKey::generate();
    const auto expiry = parseISO8601("9999-12-31T23:59:59Z");
    ASSERT_TRUE(expiry);
    const auto bundle = SignedEnvelope<NoticePayload>::sign({"long-lived", expiry}, key);
    EXPECT_EQ(SignedEnvelope<NoticePayload>::canonicalPayloadData(bundle.payload),
              R"({"expiresAt":"9999-12-31T23:59:59Z","text":"long-lived"})");
    const auto reread = Json::parse(Json(bundle).dump()).get<SignedEnvelope<NoticePayload>>();
    EXPECT_EQ(reread, bundle);
    EXPECT_TRUE(reread.verify(key.publicKey(), kSigningNow));
    EXPECT_TRUE(reread.verify(key.publicKey(), *expiry));
    EXPECT_FALSE(reread.verify(key.publicKey(), *expiry + std::chrono::seconds(1)));
}

TEST(SignedEnvelope, UnencodablePayloadThrowsFromVerifyAndSign) {
    const auto key = P256PrivateKey::generate();
    const SignedEnvelope<ReleasePayload> bundle{"x", {std::string("bad \xff")}, "AAAA"};
    EXPECT_THROW(bundle.verify(key.publicKey()), CorvaneError);
    EXPECT_THROW(SignedEnvelope<ReleasePayload>::sign(bundle.payload, key), CorvaneError);
}

TEST(SignedEnvelope, DecodingRequiresAllThreeMembersAndDropsUnknownOnes) {
    const auto key = P256PrivateKey::generate();
    const auto bundle = SignedEnvelope<NoticePayload>::sign({"a/b", std::nullopt}, key);
    Json json = bundle;
    json["payload"]["unknown"] = "ignored";
    json["extra"] = 1;
    const auto decoded = json.get<SignedEnvelope<NoticePayload>>();
    EXPECT_EQ(decoded, bundle);
    EXPECT_TRUE(decoded.verify(key.publicKey(), kSigningNow));

    for (const char* member : {"algorithm", "payload", "signatureBase64"}) {
        Json missing = bundle;
        missing.erase(member);
        EXPECT_THROW(missing.get<SignedEnvelope<NoticePayload>>(), CorvaneError) << member;
    }
}

TEST(SignedContent, TrustedKeyComesOnlyFromTheEnvironment) {
    const char* variable = SignedContent::trustedPublicKeyVariable;
    ASSERT_STREQ(variable, "CORVANE_UPDATE_TRUSTED_PUBLIC_KEY");
    const char* saved = std::getenv(variable);
    const std::string previous = saved ? saved : "";

    const auto key = P256PrivateKey::generate().publicKey();
    ::unsetenv(variable);
    EXPECT_FALSE(SignedContent::trustedPublicKeyFromEnvironment().has_value());
    ::setenv(variable, "", 1);
    EXPECT_FALSE(SignedContent::trustedPublicKeyFromEnvironment().has_value());
    ::setenv(variable, "not a key", 1);
    EXPECT_FALSE(SignedContent::trustedPublicKeyFromEnvironment().has_value());
    ::setenv(variable, (encodeBase64(key.rawRepresentation()) + "\n").c_str(), 1);
    EXPECT_EQ(SignedContent::trustedPublicKeyFromEnvironment(), key);

    if (saved) {
        ::setenv(variable, previous.c_str(), 1);
    } else {
        ::unsetenv(variable);
    }
}

} // namespace
} // namespace corvane
