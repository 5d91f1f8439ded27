#include "CorvaneCore/Cleanup/CacheSafety.hpp"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Support/FixtureProcess.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::FixtureProcess;
using corvane::testing::TempDir;

std::shared_ptr<const RunningProcessListing> listingOf(std::vector<RunningProcess> processes) {
    return std::make_shared<InMemoryRunningProcesses>(std::move(processes));
}

TEST(ActiveProcessDetector, DerivesNamesFromProcessRows) {
    auto names = ActiveProcessDetector::runningProcessNames(
        {"  /usr/sbin/cfprefsd  ", "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome", "launchd", "   ", ""});
    EXPECT_EQ(names, (std::set<std::string>{"cfprefsd", "Google Chrome", "launchd"}));
}

TEST(ActiveProcessDetector, MatchesNamesExactlyAndCaseSensitively) {
    const std::vector<std::string> rows = {"/Applications/Safari.app/Contents/MacOS/Safari"};
    struct Case {
        std::string name;
        bool running;
    };
    const Case cases[] = {
        {"Safari", true}, {"  Safari ", true}, {"Safari\n", true}, {"safari", false},
        {"Saf", false},   {"", false},         {"   ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActiveProcessDetector::isRunning(c.name, rows), c.running) << '"' << c.name << '"';
    }
    ActiveProcessDetector live(listingOf({{10, "/Applications/Safari.app/Contents/MacOS/Safari", "Safari", {}, 1}}));
    for (const auto& c : cases) EXPECT_EQ(live.isRunning(c.name), c.running) << '"' << c.name << '"';
}

TEST(ActiveProcessDetector, UsesFullExecutableNamesNotTheCutKernelName) {
    ActiveProcessDetector detector(listingOf({
        {1, "/opt/outlook/Microsoft Outlook", "Microsoft Outlo", {}, 1},
        {2, std::nullopt, "kworker/0:1", {}, 1},
        {3, std::nullopt, "Microsoft Teams", {"/opt/teams/Microsoft Teams Helper"}, 1},
    }));
    EXPECT_EQ(detector.runningProcessNames(),
              (std::set<std::string>{"Microsoft Outlook", "kworker/0:1", "Microsoft Teams Helper"}));
    EXPECT_TRUE(detector.isRunning("Microsoft Outlook"));
    EXPECT_FALSE(detector.isRunning("Microsoft Outlo"));
}

TEST(ActiveProcessDetector, SeesARealProcessStartedUnderAnApplicationName) {
    TempDir folder;
    FixtureProcess fixture(folder / "bin", "Corvane Fixture Mail Client");
    ActiveProcessDetector detector;
    EXPECT_TRUE(detector.isRunning("Corvane Fixture Mail Client"));
    fixture.stop();
    EXPECT_FALSE(detector.isRunning("Corvane Fixture Mail Client"));
}

TEST(CacheSafetyClassifier, NamesTheRunningOwnerOfACacheFolder) {
    struct Case {
        const char* label;
        std::string folder;
        CandidateKind kind;
        std::set<std::string> running;
        CacheSafetyClassification expected;
    };
    const auto closed = SafetyClassification::safeWithAppClosed;
    const Case cases[] = {
        {"reverse-DNS folder", "/h/Library/Caches/com.google.Chrome", CandidateKind::userCache, {"Google Chrome"},
         {closed, "Google Chrome"}},
        {"system cache kind", "/Library/Caches/com.google.Chrome", CandidateKind::systemCache, {"Google Chrome"},
         {closed, "Google Chrome"}},
        {"log kind is never classified", "/h/Library/Logs/com.google.Chrome", CandidateKind::userLog,
         {"Google Chrome"}, {}},
        {"developer kind is never classified", "/h/x/com.google.Chrome", CandidateKind::xcodeJunk, {"Google Chrome"}, {}},
        {"apple prefix removed", "/h/Library/Caches/com.apple.Safari", CandidateKind::userCache, {"Safari"},
         {closed, "Safari"}},
        {"only the prefix", "/h/Library/Caches/com.", CandidateKind::userCache, {"anything"}, {}},
        {"only the apple prefix", "/h/Library/Caches/com.apple.", CandidateKind::userCache, {"apple"}, {}},
        {"whole Caches folder matches names holding caches", "/h/Library/Caches", CandidateKind::userCache,
         {"CachesFixtureApp"}, {closed, "CachesFixtureApp"}},
        {"token inside a longer name, any case", "/h/Library/Caches/com.apple.mail", CandidateKind::userCache,
         {"Thunderbird", "XMailServer"}, {closed, "XMailServer"}},
        {"no running owner", "/h/Library/Caches/com.spotify.client", CandidateKind::userCache, {"Safari"}, {}},
        {"nothing runs", "/h/Library/Caches/com.apple.Safari", CandidateKind::userCache, {}, {}},
        {"trailing slash", "/h/Library/Caches/org.mozilla.firefox/", CandidateKind::userCache, {"firefox-bin"},
         {closed, "firefox-bin"}},
    };
    CacheSafetyClassifier classifier;
    for (const auto& c : cases) {
        EXPECT_EQ(classifier.classification(c.folder, c.kind, c.running), c.expected) << c.label;
    }
}

TEST(Lowercased, FoldsLettersBeyondAscii) {
    EXPECT_EQ(lowercased("Google CHROME"), "google chrome");
    EXPECT_EQ(lowercased("ÄRGER Ωmega"), "ärger ωmega");
}

} // namespace
} // namespace corvane
