#include "CorvaneCore/Protection/MarkerMatcher.hpp"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <string>
#include <vector>

namespace corvane {
namespace {

using Indices = std::vector<std::size_t>;

// Every case runs on both matchers: Hyperscan's (where built) and the engine's own automaton.
class MarkerMatcherTest : public ::testing::TestWithParam<MarkerMatchEngine> {
protected:
    MarkerMatcher make(const std::vector<std::string>& markers) const { return MarkerMatcher(markers, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Engines, MarkerMatcherTest,
                         ::testing::Values(MarkerMatchEngine::fastest, MarkerMatchEngine::automaton),
                         [](const auto& info) { return info.param == MarkerMatchEngine::fastest ? "Fastest" : "Automaton"; });

TEST(MarkerMatcher, TheFastestEngineIsHyperscanWhereThisBuildAndProcessorHaveIt) {
    EXPECT_EQ(MarkerMatcher({"x"}).usesLiteralLibrary(), MarkerMatcher::literalLibraryAvailable());
    EXPECT_FALSE(MarkerMatcher({"x"}, MarkerMatchEngine::automaton).usesLiteralLibrary());
    EXPECT_FALSE(MarkerMatcher({""}).usesLiteralLibrary()); // nothing to compile
}

TEST_P(MarkerMatcherTest, FindsEveryContainedMarkerOnceInMarkerOrder) {
    const MarkerMatcher matcher = make({"she", "he", "hers", "", "his", "he"});
    struct Row {
        const char* text;
        Indices expected;
    };
    const Row rows[] = {
        {"ushers", {0, 1, 2, 5}},   // overlapping markers, one a suffix of another, a repeated marker
        {"hishe", {0, 1, 4, 5}},
        {"hehehe", {1, 5}},         // many occurrences still give one match each
        {"HE SHE", {}},             // case-sensitive
        {"", {}},
        {"h", {}},                  // a marker cut at the end of the text
    };
    for (const auto& row : rows) EXPECT_EQ(matcher.matchContent(row.text), row.expected) << row.text;
}

TEST_P(MarkerMatcherTest, ComparesComposedAndDecomposedTextAsEqual) {
    const std::string composed = "caf\xC3\xA9-marker";     // U+00E9
    const std::string decomposed = "cafe\xCC\x81-marker";  // e + U+0301
    const MarkerMatcher composedMarker = make({composed});
    const MarkerMatcher decomposedMarker = make({decomposed});
    EXPECT_EQ(composedMarker.matchContent("x " + decomposed + " y"), Indices{0});
    EXPECT_EQ(decomposedMarker.matchContent("x " + composed + " y"), Indices{0});
    EXPECT_EQ(composedMarker.matchContent("cafe-marker"), Indices{});
}

// A program with a marker appended, or a script with one Latin-1 byte, is matched on its bytes.
TEST_P(MarkerMatcherTest, BytesMatchWhateverTheirEncoding) {
    const MarkerMatcher matcher = make({"MARKER"});
    EXPECT_EQ(matcher.matchContent("MARKER \xC3"), Indices{0});                          // a character cut at the end
    EXPECT_EQ(matcher.matchContent(std::string("\x7f" "ELF\x02\x01\x00\xFF\xFE MARKER", 16)), Indices{0}); // binary
    EXPECT_EQ(matcher.matchContent("echo caf\xE9; MARKER"), Indices{0});                  // Latin-1
    EXPECT_EQ(matcher.matchContent(std::string("MARKER\0x", 8)), Indices{0});
    EXPECT_EQ(matcher.matchContent("\xFF\xFE MARK\xFF" "ER"), Indices{});
    EXPECT_EQ(make({""}).matchContent("anything"), Indices{});
    EXPECT_EQ(MarkerMatcher().matchContent("anything"), Indices{});
    // A marker outside ASCII is found in its own bytes in text that is not UTF-8, and in its
    // composed form only in text that is.
    const MarkerMatcher accented = make({"caf\xC3\xA9-marker"});
    EXPECT_EQ(accented.matchContent("\xFF caf\xC3\xA9-marker"), Indices{0});
    EXPECT_EQ(accented.matchContent("\xFF cafe\xCC\x81-marker"), Indices{});
    EXPECT_EQ(accented.matchContent("ok cafe\xCC\x81-marker"), Indices{0});
    // Wherever the first byte outside ASCII falls (inside or across the 64- and eight-byte steps
    // of the ASCII test), the marker is found.
    for (std::size_t offset = 0; offset < 140; ++offset) {
        const std::string prefix(offset, 'a');
        EXPECT_EQ(matcher.matchContent(prefix + "\xFF MARKER"), Indices{0}) << offset;
        EXPECT_EQ(matcher.matchContent(prefix + "\xC3\xA9 MARKER"), Indices{0}) << offset;
        EXPECT_EQ(matcher.matchContent(prefix + "MARKER \xE2\x82"), Indices{0}) << offset;
    }
}

// Both matchers agree with a plain substring search on many markers that share prefixes and
// suffixes (a small alphabet makes overlaps and failure chains common).
TEST_P(MarkerMatcherTest, AgreesWithPlainSearchOnRandomMarkersAndTexts) {
    std::mt19937 random(20261217);
    const auto randomText = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + random() % 3));
        return text;
    };
    std::vector<std::string> markers;
    for (int i = 0; i < 200; ++i) markers.push_back(randomText(1 + random() % 7));
    markers.push_back(std::string("a\0b", 3)); // NUL inside a marker is a byte like any other
    const MarkerMatcher matcher = make(markers);
    for (int round = 0; round < 200; ++round) {
        std::string text = randomText(random() % 40);
        if (round % 10 == 0) text += std::string("a\0b", 3);
        Indices expected;
        for (std::size_t index = 0; index < markers.size(); ++index) {
            if (text.find(markers[index]) != std::string::npos) expected.push_back(index);
        }
        ASSERT_EQ(matcher.matchContent(text), expected) << text;
    }
}

// Matchers are shared by the scan's threads: each thread scans with two databases of different
// sizes in turn, so a thread's scratch space must be fitted to each before use.
TEST_P(MarkerMatcherTest, ThreadsTakingTurnsWithTwoDatabasesAgree) {
    std::vector<std::string> many;
    for (int i = 0; i < 300; ++i) many.push_back("marker-" + std::to_string(i * 7919) + "-end");
    const MarkerMatcher small = make({"needle"});
    const MarkerMatcher large = make(many);
    const std::string text = "..needle.." + many[17] + ".." + many[299];
    std::vector<int> failures(4, 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                if (small.matchContent(text) != Indices{0}) ++failures[t];
                if (large.matchContent(text) != (Indices{17, 299})) ++failures[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
} // namespace corvane
