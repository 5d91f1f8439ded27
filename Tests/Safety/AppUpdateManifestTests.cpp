/*
 * Checks the path of an app update from signed manifest to package on disk. release() gives a
 * valid payload that the tests alter; the payload is turned into canonical JSON bytes, signed, and
 * judged by AppUpdateManifestValidator against a public key, an endpoint policy, the current
 * version and the allowed channel. The validator stops at the first failing check, and its message
 * tells which one that was. Version order, the package's SHA-256 digest and the JSON forms of
 * payload and decision are tested on their own.
 */
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Safety/AppUpdateManifest.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Safety/LocalizedStandardCompare.hpp"
#include "Support/OpenSslSigner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::OpenSslSigner;
using testing::TempDir;

// The parse result is dereferenced unchecked, so the text must be a valid address; the callers
// pass literals.
WebAddress manifestAddress(const char* text) { return *WebAddress::parse(text); }

// The valid payload the tests start from. Only the version follows the argument; the addresses
// keep 1.10 in their paths. Changing a field here also means changing the canonical text in the
// first test.
AppUpdateManifestPayload release(std::string version = "1.10") {
    AppUpdateManifestPayload payload;
    payload.version = std::move(version);
    payload.build = "4210";
    payload.channel = AppUpdateChannel::stable;
    payload.packageURL = manifestAddress("https://updates.corvane.app/Corvane-1.10.dmg");
    payload.packageSHA256 = std::string(64, 'a');
    payload.releaseNotesURL = manifestAddress("https://updates.corvane.app/notes/1.10");
    payload.minimumSupportedOS = "12.0";
    payload.issuedAt = dateFromUnixSeconds(1'780'272'000); // 2026-06-01T00:00:00Z
    return payload;
}

// In order: the allowed hosts, whether local files are allowed, and the size ceiling.
const RemoteUpdateEndpointPolicy kPolicy{{"updates.corvane.app"}, false, 1'073'741'824};

TEST(AppUpdateManifest, CanonicalBytesAndAnExternallySignedManifest) {
    // The signature covers exactly these bytes: keys in alphabetical order, no spaces, "/" written
    // as "\/" and the date in UTC to the second. A change in any of these would make existing
    // signatures fail, which is why the text is spelled out and not computed.
    const std::string canonical =
        R"({"build":"4210","channel":"stable","issuedAt":"2026-06-01T00:00:00Z","minimumSupportedOS":"12.0",)"
        R"("packageSHA256":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",)"
        R"("packageURL":"https:\/\/updates.corvane.app\/Corvane-1.10.dmg",)"
        R"("releaseNotesURL":"https:\/\/updates.corvane.app\/notes\/1.10","version":"1.10"})";
    ASSERT_EQ(SignedAppUpdateManifest::canonicalPayloadData(release()), canonical);

    TempDir folder;
    OpenSslSigner signer(folder.path());
    // The key and signature come from OpenSSL, so this does not merely show that the project's own
    // signing and checking agree with each other.
    const AppUpdateManifestValidator validator{*P256PublicKey::fromBase64(signer.publicKeyBase64()), kPolicy};
    // Transported in another layout: pretty-printed, "/" unescaped.
    const auto manifest = Json::parse(Json{{"algorithm", "P256.Signing.ECDSA.SHA256"},
                                           {"payload", Json::parse(canonical)},
                                           {"signatureBase64", signer.signBase64(canonical)}}
                                          .dump(2))
                              .get<SignedAppUpdateManifest>();
    // The manifest arrived with other spacing and escaping, so acceptance shows that the validator
    // rebuilds the canonical bytes from the parsed fields and does not check the text as received.
    const auto decision = validator.validate(manifest, "1.9", AppUpdateChannel::stable);
    EXPECT_TRUE(decision.accepted);
    EXPECT_EQ(decision.message, "App update manifest accepted.");
    EXPECT_EQ(decision.payload, release());
}

// One row of the validation table. The message identifies the outcome, so there is no separate
// field for acceptance.
struct ValidationCase {
    const char* name;
    // A function of the key, not a finished manifest, because the table is built before the key is
    // generated.
    std::function<SignedAppUpdateManifest(const P256PrivateKey&)> manifest;
    std::string currentVersion;
    AppUpdateChannel allowedChannel;
    RemoteUpdateEndpointPolicy policy;
    const char* message;
};

TEST(AppUpdateManifestValidator, RefusesWithTheFirstFailingCheck) {
    const char* accepted = "App update manifest accepted.";
    const char* invalid = "App update manifest signature is invalid.";
    const char* channel = "App update channel is not allowed.";
    const char* notNewer = "App update is not newer than the current version.";
    const char* package = "App update package URL is not allowed.";
    const char* notes = "App update release notes URL is not allowed.";

    // Alters the payload before signing, so the signature fits and the manifest reaches the checks
    // after it. The inner lambda holds a copy of the change because it is called long after this
    // one has returned.
    const auto signedWith = [](std::function<void(AppUpdateManifestPayload&)> change) {
        return [change](const P256PrivateKey& key) {
            auto payload = release();
            change(payload);
            return SignedAppUpdateManifest::sign(payload, key);
        };
    };
    // Alters the manifest after signing a valid payload, so that the signature no longer fits a
    // changed payload field.
    const auto changedAfterSigning = [](std::function<void(SignedAppUpdateManifest&)> change) {
        return [change](const P256PrivateKey& key) {
            auto manifest = SignedAppUpdateManifest::sign(release(), key);
            change(manifest);
            return manifest;
        };
    };
    const auto unchanged = signedWith([](auto&) {});
    // One less than 500 x 1,048,576 = 524,288,000. The package address itself is fine in the row
    // that uses this policy, so the refusal comes from the ceiling alone.
    const RemoteUpdateEndpointPolicy smallCeiling{{"updates.corvane.app"}, false, 524'287'999};
    const RemoteUpdateEndpointPolicy withFiles{{"updates.corvane.app"}, true, 1'073'741'824};
    using enum AppUpdateChannel;

    // The rows follow the order of the checks: signature, channel, version, package address,
    // release notes address. A payload set to beta after signing breaks two rules and must report
    // the signature, not the channel. For versions, 1.10 is newer than 1.9 since 10 is above 9,
    // while 2.0b and 2.0B count as equal and so as not newer. Missing release notes are accepted,
    // but an address that is present has to pass the policy.
    const ValidationCase cases[] = {
        {"accepted", unchanged, "1.9", stable, kPolicy, accepted},
        {"algorithm alone changed", changedAfterSigning([](auto& m) { m.algorithm = "none"; }), "1.9", stable, kPolicy,
         accepted},
        {"build changed after signing", changedAfterSigning([](auto& m) { m.payload.build = "4211"; }), "1.9", stable,
         kPolicy, invalid},
        {"minimum OS changed after signing", changedAfterSigning([](auto& m) { m.payload.minimumSupportedOS = "13"; }),
         "1.9", stable, kPolicy, invalid},
        {"release notes dropped after signing", changedAfterSigning([](auto& m) { m.payload.releaseNotesURL.reset(); }),
         "1.9", stable, kPolicy, invalid},
        {"package digest changed after signing",
         changedAfterSigning([](auto& m) { m.payload.packageSHA256[0] = 'b'; }), "1.9", stable, kPolicy, invalid},
        {"signature checked before the channel",
         changedAfterSigning([](auto& m) { m.payload.channel = AppUpdateChannel::beta; }), "1.9", stable, kPolicy,
         invalid},
        {"signature not Base64", changedAfterSigning([](auto& m) { m.signatureBase64 += "\n"; }), "1.9", stable, kPolicy,
         invalid},
        {"beta manifest on the stable channel", signedWith([](auto& p) { p.channel = AppUpdateChannel::beta; }), "1.0",
         stable, kPolicy, channel},
        {"beta manifest on the beta channel", signedWith([](auto& p) { p.channel = AppUpdateChannel::beta; }), "1.0",
         beta, kPolicy, accepted},
        {"equal version", unchanged, "1.10", stable, kPolicy, notNewer},
        {"older version", unchanged, "1.11", stable, kPolicy, notNewer},
        {"version differing only in case", signedWith([](auto& p) { p.version = "2.0b"; }), "2.0B", stable, kPolicy,
         notNewer},
        {"digits compare numerically", signedWith([](auto& p) { p.version = "10.0"; }), "9.9.9", stable, kPolicy,
         accepted},
        {"plain HTTP package",
         signedWith([](auto& p) { p.packageURL = manifestAddress("http://updates.corvane.app/Corvane.dmg"); }), "1.9", stable,
         kPolicy, package},
        {"package on another host",
         signedWith([](auto& p) { p.packageURL = manifestAddress("https://mirror.example/Corvane.dmg"); }), "1.9", stable,
         kPolicy, package},
        {"package as a local file", signedWith([](auto& p) { p.packageURL = manifestAddress("file:///tmp/Corvane.dmg"); }),
         "1.9", stable, kPolicy, package},
        {"ceiling below the package limit", unchanged, "1.9", stable, smallCeiling, package},
        {"plain HTTP release notes",
         signedWith([](auto& p) { p.releaseNotesURL = manifestAddress("http://updates.corvane.app/notes"); }), "1.9", stable,
         kPolicy, notes},
        {"release notes as a local file where files are allowed",
         signedWith([](auto& p) { p.releaseNotesURL = manifestAddress("file:///tmp/notes.html"); }), "1.9", stable, withFiles,
         accepted},
        {"no release notes", signedWith([](auto& p) { p.releaseNotesURL.reset(); }), "1.9", stable, kPolicy, accepted},
    };
    // One fresh key pair serves the whole table, so no private key is stored with the tests.
    const auto key = P256PrivateKey::generate();
    for (const auto& c : cases) {
        const AppUpdateManifestValidator validator{key.publicKey(), c.policy};
        const auto manifest = c.manifest(key);
        const auto decision = validator.validate(manifest, c.currentVersion, c.allowedChannel);
        EXPECT_EQ(decision.message, c.message) << c.name;
        EXPECT_EQ(decision.accepted, std::string(c.message) == accepted) << c.name;
        // A refused manifest must not hand out its payload, so a caller that reads the payload has
        // an accepted one.
        EXPECT_EQ(decision.payload.has_value(), decision.accepted) << c.name;
        if (decision.accepted) {
            EXPECT_EQ(*decision.payload, manifest.payload) << c.name;
        }
    }

    // Another key's signature, and a payload that cannot be encoded, are the same refusal.
    const AppUpdateManifestValidator other{P256PrivateKey::generate().publicKey(), kPolicy};
    // The manifest is valid in itself but was signed by the first key, so the validator built on a
    // second key must refuse it.
    EXPECT_EQ(other.validate(unchanged(key), "1.9", stable).message, invalid);
    auto unencodable = unchanged(key);
    // The byte 0xff cannot occur in UTF-8, so the canonical JSON cannot be written. The validator
    // must answer with a refusal and not let an exception out.
    unencodable.payload.build = "\xff";
    const AppUpdateManifestValidator own{key.publicKey(), kPolicy};
    EXPECT_EQ(own.validate(unencodable, "1.9", stable).message, invalid);
}

// The validator's idea of a newer version rests on this kind of ordering, so the table fixes it
// separately: runs of digits compare as numbers, letters compare without case, and a longer
// version follows its own prefix, as 1.2.3 does 1.2.
TEST(LocalizedStandardCompare, OrdersVersionsLikeAFileBrowser) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"1.10", "1.9", 1}, {"1.9", "1.10", -1}, {"2.0", "2.0", 0},  {"2.0b", "2.0B", 0},
        {"10", "9", 1},     {"1.2.3", "1.2", 1}, {"1.0a", "1.0b", -1},
    };
    for (const auto& c : cases) {
        const int result = localizedStandardCompare(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since only its sign matters: 5 gives 1 - 0 = 1 and -3
        // gives 0 - 1 = -1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(AppUpdateManifestValidator, VerifiesThePackageDigestOnDisk) {
    TempDir folder;
    std::string large;
    // 3 x 1,048,576 + 17 = 3,145,745 bytes, so reading in blocks of a power of two ends with a
    // partial block. The i / 7 term keeps the pattern from repeating every 256 bytes; at i = 300
    // the byte is (9300 + 42) & 0xFF = 126.
    for (std::size_t i = 0; i < 3 * 1'048'576 + 17; ++i) large.push_back(static_cast<char>((i * 31 + i / 7) & 0xFF));
    const auto bigPackage = folder.write("Corvane-big.dmg", large);
    const auto emptyPackage = folder.write("empty.dmg", "");
    const auto smallPackage = folder.write("small.zip", "package bytes");
    // Computed in one go from memory, to be compared with the digest verifyPackage takes from the
    // file.
    const std::string bigDigest = lowercaseHex(sha256Digest(large));
    const std::string smallDigest = lowercaseHex(sha256Digest("package bytes"));
    // The SHA-256 digest of no bytes, written out so that the empty case does not rely on the
    // project's own hash function.
    const std::string emptyDigest = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    const std::string upper = asciiUppercased(smallDigest);

    struct Case {
        const char* name;
        std::filesystem::path file;
        std::string expected;
        bool matches;
    };
    // Case in the expected digest does not matter, but a trailing space or 63 digits instead of 64
    // does. The folder row expects the empty digest on purpose: a folder read as an empty file
    // would match it. A missing file gives false, not an exception.
    const Case cases[] = {
        {"several chunks, same as one-shot", bigPackage, bigDigest, true},
        {"empty file", emptyPackage, emptyDigest, true},
        {"upper-case expected digest", smallPackage, upper, true},
        {"other file's digest", smallPackage, bigDigest, false},
        {"expected with a space", smallPackage, smallDigest + " ", false},
        {"expected too short", smallPackage, smallDigest.substr(0, 63), false},
        {"missing file", folder / "missing.dmg", smallDigest, false},
        {"a folder", folder.path(), emptyDigest, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppUpdateManifestValidator::verifyPackage(c.file, c.expected), c.matches) << c.name;
    }
}

TEST(AppUpdateManifest, JsonOfPayloadAndDecision) {
    auto payload = release();
    payload.releaseNotesURL.reset();
    const Json json = payload;
    // An absent address leaves its key out; it is not written as null.
    EXPECT_FALSE(json.contains("releaseNotesURL"));
    // Here "/" is compared as a plain character, since escaping belongs to the canonical text and
    // not to the JSON value.
    EXPECT_EQ(json["packageURL"], "https://updates.corvane.app/Corvane-1.10.dmg");
    EXPECT_EQ(json.get<AppUpdateManifestPayload>(), payload);

    // The required keys; releaseNotesURL is left out because a payload may lack it. Each round
    // erases one key from a fresh copy, so the exception can only come from that key.
    for (const char* key : {"version", "build", "channel", "packageURL", "packageSHA256", "minimumSupportedOS",
                            "issuedAt"}) {
        Json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<AppUpdateManifestPayload>(), CorvaneError) << key;
    }
    Json badChannel = json;
    // Channel names are matched with case, so "Stable" is an error and does not fall back to a
    // default channel.
    badChannel["channel"] = "Stable";
    EXPECT_THROW(badChannel.get<AppUpdateManifestPayload>(), CorvaneError);

    // The decision has to survive the round trip in both forms, with the payload key present only
    // when there is a payload.
    const AppUpdateManifestDecision refused{false, "App update channel is not allowed.", std::nullopt};
    EXPECT_FALSE(Json(refused).contains("payload"));
    EXPECT_EQ(Json(refused).get<AppUpdateManifestDecision>(), refused);
    const AppUpdateManifestDecision accepted{true, "App update manifest accepted.", release()};
    EXPECT_EQ(Json(accepted).get<AppUpdateManifestDecision>(), accepted);
}

} // namespace
} // namespace corvane
