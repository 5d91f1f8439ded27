#include <gtest/gtest.h>

#include <limits>

#include "CorvaneCore/Foundation/FindingFigures.hpp"

namespace corvane {
namespace {

ScanCandidate figureFinding(std::optional<std::string> path, std::int64_t size) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::storageMap;
    candidate.kind = CandidateKind::storageNode;
    candidate.path = std::move(path);
    candidate.sizeBytes = size;
    return candidate;
}

// A storage map lists the home folder and its largest descendants: adding them all up counted the
// same bytes several times over.
TEST(OutermostItemBytes, CountsNestedItemsOnceThroughTheirContainer) {
    struct Case {
        const char* label;
        std::vector<ScanCandidate> candidates;
        std::int64_t bytes;
    };
    const Case cases[] = {
        {"nothing", {}, 0},
        {"the home and what it holds",
         {figureFinding("~", 2'600'000), figureFinding("~/.cache", 2'590'000), figureFinding("~/.cache/fonts", 900'000),
          figureFinding("~/notes.txt", 4'000)},
         2'600'000},
        {"siblings add up, children of each do not",
         {figureFinding("~/.cache/fonts/a", 10), figureFinding("~/.cache", 500), figureFinding("~/Documents", 300),
          figureFinding("~/Documents/report.pdf", 200)},
         800},
        {"a name that merely begins like a folder is its own item",
         {figureFinding("/data/a", 100), figureFinding("/data/ab", 7), figureFinding("/data/a b", 5),
          figureFinding("/data/a/b", 60)},
         112},
        {"the root folder holds every absolute path", {figureFinding("/", 1000), figureFinding("/var/log", 40)}, 1000},
        {"one path listed twice counts once", {figureFinding("~/big.iso", 90), figureFinding("~/big.iso", 90)}, 90},
        {"findings without a path always count",
         {figureFinding(std::nullopt, 30), figureFinding(std::nullopt, 12), figureFinding("~/x", 8)},
         50},
    };
    for (const auto& c : cases) EXPECT_EQ(outermostItemBytes(c.candidates), c.bytes) << c.label;

    const auto huge = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(outermostItemBytes({figureFinding("~/a", huge), figureFinding("~/b", huge)}), huge);
}

TEST(SwapHealthSignal, OnlyTheSafeEmptySwapCardIsInformation) {
    ScanCandidate baseline;
    baseline.kind = CandidateKind::ssdSwapWriteRisk;
    baseline.safety = SafetyClassification::safeDefault;
    baseline.sizeBytes = 0;
    EXPECT_FALSE(reportsSwapHealthSignal(baseline));

    auto swapping = baseline;
    swapping.sizeBytes = 1;
    EXPECT_TRUE(reportsSwapHealthSignal(swapping));
    auto reviewed = baseline;
    reviewed.safety = SafetyClassification::reviewRecommended;
    EXPECT_TRUE(reportsSwapHealthSignal(reviewed));

    ScanCandidate pressure;
    pressure.kind = CandidateKind::memoryPressure;
    pressure.safety = SafetyClassification::safeDefault;
    EXPECT_TRUE(reportsSwapHealthSignal(pressure));
    ScanCandidate cache;
    cache.kind = CandidateKind::userCache;
    cache.sizeBytes = 10;
    EXPECT_FALSE(reportsSwapHealthSignal(cache));
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// A name of a file that keeps another name frees nothing; what a finding records is outside
// input and is held to 0 ... its size.
TEST(ReclaimableBytes, FollowTheFindingsRecordWithinItsSize) {
    struct Case {
        const char* label;
        std::optional<std::string> recorded;
        std::int64_t size;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"no record: the size", std::nullopt, 4096, 4096},
        {"another name keeps the file", "0", 4096, 0},
        {"above the size", "9999", 4096, 4096},
        {"negative", "-5", 4096, 0},
        {"not a number", "lots", 4096, 4096},
        {"trailing text", "12kB", 4096, 4096},
        {"a negative size", std::nullopt, -10, 0},
    };
    for (const auto& c : cases) {
        auto finding = figureFinding("~/a", c.size);
        if (c.recorded) finding.metadata[std::string(reclaimableBytesMetadataKey)] = *c.recorded;
        EXPECT_EQ(reclaimableBytes(finding), c.expected) << c.label;
    }
}

TEST(OutermostReclaimableBytes, CountNestedItemsOnceAndALinkedNameAsNothing) {
    auto linked = figureFinding("~/Archive/tax.pdf", 10'000);
    linked.metadata[std::string(reclaimableBytesMetadataKey)] = "0";
    const std::vector<ScanCandidate> findings{figureFinding("~/.cache", 500), figureFinding("~/.cache/x", 200), linked,
                                              figureFinding("~/Downloads/copy.pdf", 10'000)};
    EXPECT_EQ(outermostReclaimableBytes(findings, [](const ScanCandidate&) { return true; }), 10'500);
    EXPECT_EQ(outermostItemBytes(findings), 20'500) << "what the findings hold still counts the linked file";
}

} // namespace
} // namespace corvane
