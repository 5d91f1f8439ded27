#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <unordered_set>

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

// The rule as written, one finding against every other: what FindingNesting must give for any
// part of a list, in any order.
std::vector<bool> countedByDefinition(const std::vector<ScanCandidate>& list, const std::vector<std::size_t>& part) {
    std::vector<bool> counted(part.size(), true);
    for (std::size_t k = 0; k < part.size(); ++k) {
        const auto& path = list[part[k]].path;
        if (!path) continue;
        for (std::size_t j = 0; j < part.size() && counted[k]; ++j) {
            const auto& other = list[part[j]].path;
            if (!other) continue;
            if ((j < k && *other == *path) || findingPathContains(*other, *path)) counted[k] = false;
        }
    }
    return counted;
}

std::int64_t bytesByDefinition(const std::vector<ScanCandidate>& list, const std::vector<std::size_t>& part,
                               const std::vector<bool>& counted, bool reclaimable) {
    std::int64_t total = 0;
    std::unordered_set<std::string> countedParts;
    for (std::size_t k = 0; k < part.size(); ++k) {
        if (!counted[k]) continue;
        const auto& finding = list[part[k]];
        const std::int64_t bytes = reclaimable ? reclaimableBytes(finding) : finding.sizeBytes;
        const auto parts = contentParts(finding.metadata);
        if (parts.empty()) {
            total += bytes;
            continue;
        }
        std::int64_t added = 0;
        for (const auto& piece : parts) {
            if (countedParts.insert(piece.id).second) added += piece.bytes;
        }
        total += std::min(added, bytes);
    }
    return total;
}

// Lists where folders, their children, repeated paths, a root, trailing slashes, names that only
// begin like a folder, findings without a path and shared content parts all meet.
TEST(FindingNesting, EveryPartOfAListCountsAsTheRuleSays) {
    const std::vector<std::string> paths = {"~",        "~/a",   "~/a/",    "~/a/b", "~/a/b/c", "~/ab", "~/a b",
                                            "~/ab/c",   "/",     "/var",    "/var/log", "/var/log/x", "~/b",
                                            "~/b/a/c", "~/a//b", "/var/lo", "~/a/bc"};
    std::mt19937 random(20261227);
    for (int round = 0; round < 300; ++round) {
        std::vector<ScanCandidate> list;
        const int size = 1 + static_cast<int>(random() % 14);
        for (int i = 0; i < size; ++i) {
            const auto pick = random() % (paths.size() + 2);
            auto finding = figureFinding(pick < paths.size() ? std::optional<std::string>(paths[pick]) : std::nullopt,
                                         1 + static_cast<std::int64_t>(random() % 1000));
            if (random() % 5 == 0) finding.metadata[std::string(reclaimableBytesMetadataKey)] = std::to_string(random() % 500);
            if (random() % 6 == 0) {
                finding.metadata[std::string(contentPartsMetadataKey)] =
                    "blob" + std::to_string(random() % 3) + "=" + std::to_string(random() % 400) + ";blob" +
                    std::to_string(random() % 3) + "=" + std::to_string(random() % 400);
            }
            list.push_back(std::move(finding));
        }
        const FindingNesting nesting(list);
        std::vector<std::size_t> everything(list.size());
        for (std::size_t i = 0; i < list.size(); ++i) everything[i] = i;
        const auto whole = countedByDefinition(list, everything);
        ASSERT_EQ(nesting.outermost(), whole) << "round " << round;
        ASSERT_EQ(nesting.itemBytes(), bytesByDefinition(list, everything, whole, false)) << "round " << round;
        ASSERT_EQ(nesting.reclaimableBytes(), bytesByDefinition(list, everything, whole, true)) << "round " << round;

        // A part in any order, met position by position.
        std::vector<std::size_t> part;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (random() % 3 != 0) part.push_back(i);
        }
        std::shuffle(part.begin(), part.end(), random);
        const auto counted = countedByDefinition(list, part);
        ASSERT_EQ(nesting.outermost(part), counted) << "round " << round;
        ASSERT_EQ(nesting.itemBytes(part), bytesByDefinition(list, part, counted, false)) << "round " << round;
        FindingNesting::Total sizes(nesting), freed(nesting, true);
        for (const auto position : part) {
            sizes.add(position);
            freed.add(position);
        }
        ASSERT_EQ(sizes.bytes(), bytesByDefinition(list, part, counted, false)) << "round " << round;
        ASSERT_EQ(freed.bytes(), bytesByDefinition(list, part, counted, true)) << "round " << round;

        // Groups of a wider total (cards under one header): each holds what the header counts of it.
        std::vector<FindingNesting::Total> groups(3, FindingNesting::Total(nesting));
        std::vector<std::vector<std::size_t>> members(3);
        for (std::size_t i = 0; i < list.size(); ++i) {
            groups[i % 3].add(i);
            members[i % 3].push_back(i);
        }
        std::vector<std::size_t> kept;
        for (const auto& group : groups) kept.insert(kept.end(), group.kept().begin(), group.kept().end());
        std::sort(kept.begin(), kept.end());
        const auto leftOut = nesting.leftOut(kept);
        for (std::size_t g = 0; g < 3; ++g) {
            std::vector<bool> countedInWhole;
            for (const auto position : members[g]) countedInWhole.push_back(whole[position]);
            ASSERT_EQ(groups[g].bytes(leftOut), bytesByDefinition(list, members[g], countedInWhole, false))
                << "round " << round << ", group " << g;
        }
    }
}

} // namespace
} // namespace corvane
