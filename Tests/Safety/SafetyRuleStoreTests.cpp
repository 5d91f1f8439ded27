/*
 * Checks when a signed rule file on disk is put in force and when the store falls back to its
 * built-in set. Tests build canonical JSON text by hand or sign a payload in process, place the
 * envelope in a temporary folder, and then judge what load returns, mostly by its version. Saving
 * is tested through the files it leaves behind, because saveSigned does not verify a signature and
 * load makes that decision. Tests near an expiry boundary pass a fixed moment to load, so the
 * calendar does not affect them.
 */
#include "CorvaneCore/Safety/SafetyRuleStore.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "CorvaneCore/Foundation/Base64.hpp"

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "Support/OpenSslSigner.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::OpenSslSigner;
using testing::ScopedEnvironment;
using testing::TempDir;

// Coincides with the expiry used in the table of broken files: 2027-01-01T00:00:00Z tests
// equality, and 2026-12-31T23:59:59Z tests one second too late.
const Date kStoreNow = dateFromUnixSeconds(1'798'761'600); // 2027-01-01T00:00:00Z

// The canonical text of a small signed rule set, written out by hand (note "\/"), so the signature
// made by the openssl tool covers bytes our encoder must reproduce exactly.
std::string canonicalRules(const std::string& expiresAt, const std::string& priority = "120") {
    std::string text = "{";
    // Keys are in sorted order, so expiresAt has to come before issuedAt. An empty argument leaves
    // the member out instead of writing an empty value.
    if (!expiresAt.empty()) text += R"("expiresAt":")" + expiresAt + R"(",)";
    // The priority is spliced in without quotes, so the argument must be the text of a JSON
    // number.
    text += R"("issuedAt":"2026-06-01T00:00:00Z","rules":[{"behavior":"moveToTrash","blocksSystemCriticalPath":false,)"
            R"("classification":"safeDefault","description":"Browser caches","id":"signed-browser-cache",)"
            R"("match":"pathPrefix","priority":)" +
            priority + R"(,"reason":"Browsers rebuild them.","value":"~\/Library\/Caches\/Browser"}],)"
                       R"("version":"signed-rules-2"})";
    return text;
}

class SafetyRuleStoreTest : public testing::PublisherKeyTest {
protected:
    // A key that fails to parse comes back empty, which gives the same store as withKey = false.
    std::optional<P256PublicKey> trustedKey() const { return P256PublicKey::fromBase64(signer_.publicKeyBase64()); }

    // Every call builds another store over the same path, so a load after a rewrite goes through
    // an object that has not seen the earlier content.
    SafetyRuleStore store(bool withKey = true) const {
        return SafetyRuleStore{folder_ / "support" / "safety-rules.signed.json",
                               withKey ? trustedKey() : std::nullopt};
    }

    Json signedFile(const std::string& canonical) const { return publisher().signedEnvelope(canonical); }

    void writeFile(const std::string& text) const { folder_.write("support/safety-rules.signed.json", text); }

    TempDir folder_;
    // A reference, so the signer that publisher() returns has to outlive the fixture.
    const OpenSslSigner& signer_ = publisher();
};

// Compares the whole payload, which is stricter than comparing the version: a set with the right
// version but an altered rule does not pass.
bool isBuiltIn(const SafetyRulePayload& payload) { return payload == SafetyRulePayload::defaultLocalRules(); }

TEST_F(SafetyRuleStoreTest, ExternallySignedRulesAreUsedWithTheTrustedKey) {
    // Indenting by four spaces makes the bytes on disk differ from the signed bytes. The signature
    // can match only if the store rebuilds the canonical text from the parsed payload.
    writeFile(signedFile(canonicalRules("")).dump(4));
    const auto loaded = store().load();
    EXPECT_EQ(loaded.version, "signed-rules-2");
    ASSERT_EQ(loaded.rules.size(), 1u);
    EXPECT_EQ(loaded.rules[0].value, "~/Library/Caches/Browser");
    EXPECT_FALSE(loaded.expiresAt.has_value());

    // Without a trusted key the same file is ignored.
    const auto withoutKey = store(false).load();
    EXPECT_TRUE(isBuiltIn(withoutKey));
    EXPECT_EQ(withoutKey.version, "local-safety-rules-1");
    EXPECT_EQ(withoutKey.rules.size(), 7u);
}

TEST_F(SafetyRuleStoreTest, EveryBrokenFileFallsBackToTheBuiltInSet) {
    const std::string valid = canonicalRules("2027-01-01T00:00:00Z");
    struct Case {
        const char* name;
        std::function<std::string()> file;
        bool usesSignedSet;
    };
    const Case cases[] = {
        {"expiry equal to now is still valid", [&] { return signedFile(valid).dump(2); }, true},
        {"compact layout, unknown members", [&] {
             // Unknown members are dropped when the payload is decoded, so they do not reach the
             // re-encoded text and the signature still matches.
             Json file = signedFile(valid);
             file["payload"]["publisherNote"] = "not covered";
             file["payload"]["rules"][0]["extra"] = true;
             file["comment"] = "outside the payload";
             return file.dump();
         }, true},
        {"expired one second ago", [&] { return signedFile(canonicalRules("2026-12-31T23:59:59Z")).dump(2); }, false},
        {"one payload character changed", [&] {
             // The signature covers priority 120, while the file now says 121.
             Json file = signedFile(valid);
             file["payload"]["rules"][0]["priority"] = 121;
             return file.dump(2);
         }, false},
        {"signed bytes differ from the payload", [&] {
             // The reverse of the case above: the signature was made over priority 121 and the
             // payload says 120.
             Json file = signedFile(canonicalRules("2027-01-01T00:00:00Z", "121"));
             file["payload"] = Json::parse(valid);
             return file.dump(2);
         }, false},
        {"line break in the Base64", [&] {
             // The break falls after 30 characters. A decoder that skipped whitespace would
             // recover the same signature and accept the file, so this pins strict Base64.
             Json file = signedFile(valid);
             std::string s = file["signatureBase64"];
             file["signatureBase64"] = s.substr(0, 30) + "\n" + s.substr(30);
             return file.dump(2);
         }, false},
        {"fractional-second date", [&] {
             Json file = signedFile(valid);
             // Names the same instant as the signed date. A lenient date parser would re-encode it
             // to the signed text and verification would pass, so the date form itself must cause
             // the refusal.
             file["payload"]["issuedAt"] = "2026-06-01T00:00:00.000Z";
             return file.dump(2);
         }, false},
        {"payload without rules", [&] {
             Json file = signedFile(valid);
             file["payload"].erase("rules");
             return file.dump(2);
         }, false},
        {"unknown match value", [&] {
             Json file = signedFile(valid);
             file["payload"]["rules"][0]["match"] = "glob";
             return file.dump(2);
         }, false},
        {"empty file", [] { return std::string(); }, false},
        {"not JSON", [] { return std::string("safety rules"); }, false},
    };
    for (const auto& c : cases) {
        writeFile(c.file());
        const auto loaded = store().load(kStoreNow);
        // A bad file shows up as a different version, not as an exception: load must return a
        // usable set for each row.
        EXPECT_EQ(loaded.version, c.usesSignedSet ? "signed-rules-2" : "local-safety-rules-1") << c.name;
    }
    std::filesystem::remove(folder_ / "support" / "safety-rules.signed.json");
    EXPECT_TRUE(isBuiltIn(store().load(kStoreNow))) << "missing file";
}

TEST_F(SafetyRuleStoreTest, FileSizeCapIsEightMebibytes) {
    const std::string body = signedFile(canonicalRules("")).dump(2);
    // 8 x 1,048,576 bytes. The cap is inclusive: a file of this size loads, and one byte more does
    // not.
    const std::size_t cap = 8'388'608;
    ASSERT_LT(body.size(), cap);
    // JSON permits trailing spaces, so the padding changes the size without touching the content
    // or the signature.
    writeFile(body + std::string(cap - body.size(), ' '));
    EXPECT_EQ(store().load(kStoreNow).version, "signed-rules-2");
    writeFile(body + std::string(cap - body.size() + 1, ' '));
    EXPECT_TRUE(isBuiltIn(store().load(kStoreNow)));
}

TEST_F(SafetyRuleStoreTest, SaveWritesWhatItIsGivenAndLoadDecides) {
    // The same key pair as the openssl signer, loaded in process, so bundles signed here verify
    // against the key that store() trusts.
    const auto publisher = P256PrivateKey::fromPEM(signer_.privateKeyPEM());
    ASSERT_TRUE(publisher.has_value());
    auto payload = SafetyRulePayload::defaultLocalRules();
    // Sets the payload apart from the built-in set; otherwise a fallback would look like a
    // successful load.
    payload.version = "saved-3";
    const auto bundle = SignedSafetyRuleBundle::sign(payload, *publisher);

    const auto target = store();
    target.saveSigned(bundle); // the "support" folder does not exist yet
    EXPECT_EQ(target.load(kStoreNow), payload);
    const auto text = OpenSslSigner::readFile(target.url);
    EXPECT_NE(text.find("\n  \"payload\": {"), std::string::npos) << "pretty-printed with sorted keys";

    // Dropping one of the seven rules after signing leaves the old signature on new content.
    // Saving still succeeds, and the next load refuses the file.
    auto tampered = bundle;
    tampered.payload.rules.pop_back();
    EXPECT_NO_THROW(target.saveSigned(tampered));
    EXPECT_TRUE(isBuiltIn(target.load(kStoreNow)));
}

TEST_F(SafetyRuleStoreTest, SaveKeepsAnUnreadableFileAsideInsteadOfDestroyingIt) {
    writeFile("{ half a document");
    // The freshly generated key is not the trusted one, which does not matter here because saving
    // does not verify.
    const auto bundle = SignedSafetyRuleBundle::sign(SafetyRulePayload::defaultLocalRules(), P256PrivateKey::generate());
    store().saveSigned(bundle);
    int asideCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "support")) {
        const auto name = entry.path().filename().string();
        // Matches by prefix because the rest of the name is chosen when the file is moved aside.
        if (name.starts_with("safety-rules.signed.json.unreadable-")) {
            ++asideCount;
            EXPECT_EQ(OpenSslSigner::readFile(entry.path()), "{ half a document");
        }
    }
    EXPECT_EQ(asideCount, 1);
}

TEST_F(SafetyRuleStoreTest, SaveIntoAnImpossibleFolderThrowsAndWritesNothing) {
    // A regular file cannot hold "sub", so creating the parent folders of the target has to fail.
    folder_.write("blocker", "a file where a folder should be");
    const SafetyRuleStore blocked{folder_ / "blocker" / "sub" / "safety-rules.signed.json", trustedKey()};
    const auto bundle = SignedSafetyRuleBundle::sign(SafetyRulePayload::defaultLocalRules(), P256PrivateKey::generate());
    EXPECT_THROW(blocked.saveSigned(bundle), CorvaneError);
    EXPECT_EQ(OpenSslSigner::readFile(folder_ / "blocker"), "a file where a folder should be");
}

// The PEM block's body on one line: the standard Base64 of the DER SubjectPublicKeyInfo.
std::string derBase64(const std::string& pem) {
    std::string body;
    std::size_t start = 0;
    while (start < pem.size()) {
        std::size_t end = pem.find('\n', start);
        // Handles a last line without a newline: end becomes the size, start then becomes size +
        // 1, and the loop stops.
        if (end == std::string::npos) end = pem.size();
        const std::string line = pem.substr(start, end - start);
        // Skips the BEGIN and END lines, so a body split into "AB" and "CD" becomes "ABCD".
        if (!line.starts_with("-----")) body += line;
        start = end + 1;
    }
    return body;
}

TEST_F(SafetyRuleStoreTest, ARuleSetThatExpiresAtTheEndOfYear9999IsInForce) {
    // Past the 64-bit nanosecond clock's end (2262), which once read this expiry as 1816.
    writeFile(signedFile(canonicalRules("9999-12-31T23:59:59Z")).dump(2));
    const auto loaded = store().load(kStoreNow);
    EXPECT_EQ(loaded.version, "signed-rules-2");
    EXPECT_EQ(loaded.expiresAt, parseISO8601("9999-12-31T23:59:59Z"));
    EXPECT_EQ(store().load().version, "signed-rules-2") << "with the real clock";
    // One second past the latest storable date is later than the expiry, so even this set can run
    // out.
    EXPECT_TRUE(isBuiltIn(store().load(latestStoredDate() + std::chrono::seconds(1))));

    // Written back by the store and read again, the date and the signature survive.
    const auto bundle = Json::parse(signedFile(canonicalRules("9999-12-31T23:59:59Z")).dump()).get<SignedSafetyRuleBundle>();
    // Replaces the file with the store's own encoding of the parsed bundle, so the equality below
    // also covers the date's way through the encoder.
    store().saveSigned(bundle);
    EXPECT_EQ(store().load(kStoreNow), loaded);
}

TEST_F(SafetyRuleStoreTest, TheDefaultStoreTrustsTheKeyConfiguredInTheEnvironment) {
    TempDir home;
    const CorvanePaths paths(home.path());
    // The path is made relative to the temporary home before it is handed to the folder's write
    // helper.
    home.write(std::filesystem::relative(paths.defaultSafetyRulesURL(), home.path()).string(),
               signedFile(canonicalRules("")).dump(2));
    const std::string pem = signer_.publicKeyPEM();
    const std::string otherKey = encodeBase64(P256PrivateKey::generate().publicKey().rawRepresentation());
    // The two flags are independent: a well-formed key of another publisher loads the built-in set
    // without reporting a problem, while text that is no key does both.
    struct Case {
        const char* name;
        const char* value;  // null: unset
        bool usesSignedSet;
        bool reportsProblem;
    };
    // These strings must stay alive for the whole loop, because the table stores bare pointers
    // into them.
    const std::string rawBase64 = signer_.publicKeyBase64();
    const std::string padded = "  " + rawBase64 + "\n";
    const std::string der = derBase64(pem);
    const Case cases[] = {
        {"unset", nullptr, false, false},
        {"empty", "", false, false},
        {"blanks only", " \n", false, false},
        {"Base64 of the raw key", rawBase64.c_str(), true, false},
        {"raw key with blanks around it", padded.c_str(), true, false},
        {"PEM block", pem.c_str(), true, false},
        {"Base64 of the DER form", der.c_str(), true, false},
        {"another publisher's key", otherKey.c_str(), false, false},
        {"not a key", "let-me-in", false, true},
        {"Base64 that is no key", "AAAA", false, true},
        {"PEM with a broken body", "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment environment;
        // Has to be set before the store is built, since the key and the problem report are
        // members of the finished store.
        environment.set(SignedContent::trustedPublicKeyVariable, c.value);
        const auto store = SafetyRuleStore::atDefaultLocation(paths);
        EXPECT_EQ(store.url, paths.defaultSafetyRulesURL());
        const auto loaded = store.load(kStoreNow);
        EXPECT_EQ(loaded.version, c.usesSignedSet ? "signed-rules-2" : "local-safety-rules-1");
        EXPECT_EQ(store.trustedKeyProblem.has_value(), c.reportsProblem);
        if (c.reportsProblem) {
            EXPECT_FALSE(store.trustedPublicKey.has_value());
            EXPECT_NE(store.trustedKeyProblem->find("CORVANE_UPDATE_TRUSTED_PUBLIC_KEY"), std::string::npos);
        }
    }
}

} // namespace
} // namespace corvane
