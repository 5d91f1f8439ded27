#include "CorvaneCore/Platform/CodeSignatureChecking.hpp"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(CodeSignatureChecking, RawValuesRoundTripAndUnknownTextIsRefused) {
    for (const auto status : {CodeSignatureStatus::valid, CodeSignatureStatus::invalid, CodeSignatureStatus::unknown}) {
        EXPECT_EQ(parseCodeSignatureStatus(toString(status)), status);
    }
    EXPECT_EQ(toString(CodeSignatureStatus::unknown), "unknown");
    EXPECT_FALSE(parseCodeSignatureStatus("Valid"));
    EXPECT_FALSE(parseCodeSignatureStatus(""));
}

TEST(CodeSignatureChecking, PlatformNeverClaimsASignatureItDidNotCheck) {
    const PlatformCodeSignatureChecker platform;
    EXPECT_EQ(platform.status("/usr/bin/env"), CodeSignatureStatus::unknown);
    EXPECT_EQ(platform.status("/no/such/App.app"), CodeSignatureStatus::unknown);
}

TEST(CodeSignatureChecking, FixedAnswersMatchExactPathsOnly) {
    const FixedCodeSignatureChecker fixed({{"/Applications/A.app", CodeSignatureStatus::valid},
                                           {"/Applications/B.app", CodeSignatureStatus::invalid}});
    EXPECT_EQ(fixed.status("/Applications/A.app"), CodeSignatureStatus::valid);
    EXPECT_EQ(fixed.status("/Applications/B.app"), CodeSignatureStatus::invalid);
    EXPECT_EQ(fixed.status("/Applications/A.app/Contents"), CodeSignatureStatus::unknown);
    EXPECT_EQ(fixed.status("/Applications/C.app"), CodeSignatureStatus::unknown);
}

} // namespace
} // namespace corvane
