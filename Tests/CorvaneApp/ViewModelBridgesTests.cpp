#include <gtest/gtest.h>

#include "CorvaneApp/Model/AppUpdateInstallBridge.hpp"
#include "CorvaneApp/Model/SimilarImageCompareBridge.hpp"
#include "CorvaneCore/Backend/BackendBuiltInAddresses.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app {
namespace {

// The Base64 of a fresh P-256 key's raw X || Y form, with `prefix` bytes put in front.
std::string bridgesRawKeyBase64(const std::string& prefix = {}, std::size_t keep = 64) {
    const std::string raw = P256PrivateKey::generate().publicKey().rawRepresentation();
    return encodeBase64(prefix + raw.substr(0, keep));
}

TEST(AppUpdateInstallBridgeTest, TheTrustedKeyMustBeExactlyTheRawPointInStrictBase64) {
    const std::string key = bridgesRawKeyBase64();
    const struct {
        const char* label;
        std::optional<std::string> value;
        bool builds;
    } cases[] = {
        {"key", key, true},
        {"key with a newline and blanks around it", "  " + key + "\n", true},
        {"line break inside", key.substr(0, 20) + "\n" + key.substr(20), false},
        {"65 bytes with the format byte", bridgesRawKeyBase64(std::string(1, '\x04')), false},
        {"32 bytes", bridgesRawKeyBase64({}, 32), false},
        {"blank", "  \n", false},
        {"absent", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::map<std::string, std::string> environment{{"CORVANE_UPDATE_ALLOWED_HOSTS", "updates.example.com"}};
        if (c.value) environment["CORVANE_UPDATE_TRUSTED_PUBLIC_KEY"] = *c.value;
        const auto validator = AppUpdateInstallBridge::validator(environment);
        EXPECT_EQ(validator.has_value(), c.builds);
        if (validator) {
            EXPECT_EQ(validator->endpointPolicy.allowedHosts, std::set<std::string>{"updates.example.com"});
            EXPECT_FALSE(validator->endpointPolicy.allowLocalFileURLs);
            EXPECT_EQ(validator->endpointPolicy.maximumAllowedBytes, 1'073'741'824);
        }
    }
}

TEST(AppUpdateInstallBridgeTest, UpdateHostsAreTrimmedLowerCasedAndDistinctAndBlankMeansNone) {
    const struct {
        std::optional<std::string> value;
        std::set<std::string> hosts;
    } cases[] = {
        {" A.com, ,a.com", {"a.com"}},
        {"Updates.Example.COM ,mirror.example.com,,", {"updates.example.com", "mirror.example.com"}},
        {"", {}},
        {" , ", {}},
        {std::nullopt, {kBuiltInUpdateHost}},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> environment;
        if (c.value) environment["CORVANE_UPDATE_ALLOWED_HOSTS"] = *c.value;
        EXPECT_EQ(AppUpdateInstallBridge::allowedUpdateHosts(environment), c.hosts) << c.value.value_or("(absent)");
    }
    EXPECT_TRUE(std::string(kBuiltInUpdateHost).ends_with(".invalid"));
}

TEST(SimilarImageCompareBridgeTest, PerceptualHashesReadAsUnsignedSixtyFourBitHexadecimal) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> value;
    } cases[] = {
        {"00ff", 255},         {"FF", 255},           {"+ff", 255},
        {"zz", std::nullopt},  {"0x10", std::nullopt}, {"", std::nullopt},
        {"+", std::nullopt},   {"ffffffffffffffff", 0xffffffffffffffffULL},
        {"00000000000000000001", 1}, {"10000000000000000", std::nullopt}, {"-1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(SimilarImageCompareBridge::parsePerceptualHash(c.text), c.value) << c.text;
}

ScanCandidate bridgesImage(const std::string& path, std::optional<std::string> hash = std::nullopt,
                           CandidateKind kind = CandidateKind::similarImage) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::files;
    candidate.kind = kind;
    candidate.displayName = std::filesystem::path(path).filename().string();
    candidate.path = path;
    if (hash) candidate.metadata["perceptualHash"] = *hash;
    return candidate;
}

TEST(SimilarImageCompareBridgeTest, GroupsTheReadableImagesInPathOrderWithTheFirstHashThatReads) {
    corvane::testing::TempDir home;
    home.write("Pictures/b.jpg", "b");
    home.write("Pictures/a.jpg", "a");
    std::filesystem::create_symlink(home / "Pictures/a.jpg", home / "Pictures/link.jpg");

    const auto group = SimilarImageCompareBridge::group(
        {bridgesImage("~/Pictures/b.jpg", "zz"), bridgesImage("~/Pictures/gone.jpg", "00ff"),
         bridgesImage((home / "Pictures/a.jpg").string(), "0abc"), bridgesImage("~/Pictures/link.jpg")},
        home.path());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->perceptualHash, 255u);
    ASSERT_EQ(group->files.size(), 2u);
    EXPECT_EQ(group->files[0].url, home / "Pictures/a.jpg");
    EXPECT_EQ(group->files[1].url, home / "Pictures/b.jpg");

    const auto noHash = SimilarImageCompareBridge::group(
        {bridgesImage("~/Pictures/a.jpg", "0x10"), bridgesImage("~/Pictures/b.jpg")}, home.path());
    ASSERT_TRUE(noHash);
    EXPECT_EQ(noHash->perceptualHash, 0u);

    // One readable file, or one similar image among duplicates, is no group.
    EXPECT_FALSE(SimilarImageCompareBridge::group({bridgesImage("~/Pictures/a.jpg"), bridgesImage("~/Pictures/gone.jpg")},
                                                  home.path()));
    EXPECT_FALSE(SimilarImageCompareBridge::group(
        {bridgesImage("~/Pictures/a.jpg"), bridgesImage("~/Pictures/b.jpg", std::nullopt, CandidateKind::duplicateFile)},
        home.path()));
}

} // namespace
} // namespace corvane::app
