/*
 * Checks how running processes are tied to cache folders, first by name and then by the files they
 * hold. Process rows are reduced to program names, which the classifier compares with a folder's
 * name to find an owner that should be closed first. The second route gathers open and mapped file
 * paths per process and answers, for a folder, which process has something below it. Most cases
 * run on in-memory listings or a fixture /proc tree; one starts a real process to exercise the
 * default listing.
 */
#include "CorvaneCore/Cleanup/CacheSafety.hpp"

#include <filesystem>
#include <memory>
#include <optional>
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
    // Rows are trimmed and cut after the last slash only, so "Google Chrome" keeps its space.
    // Blank rows yield no name instead of an empty one.
    auto names = ActiveProcessDetector::runningProcessNames(
        {"  /usr/sbin/cfprefsd  ", "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome", "launchd", "   ", ""});
    EXPECT_EQ(names, (std::set<std::string>{"cfprefsd", "Google Chrome", "launchd"}));
}

// The name asked for is trimmed before comparing, but a part of a name or another case does not
// match, and a blank name matches nothing.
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
    // Repeats the table through a listing, so the static function and the instance method must
    // agree.
    ActiveProcessDetector live(listingOf({{10, "/Applications/Safari.app/Contents/MacOS/Safari", "Safari", {}, 1}}));
    for (const auto& c : cases) EXPECT_EQ(live.isRunning(c.name), c.running) << '"' << c.name << '"';
}

TEST(ActiveProcessDetector, UsesFullExecutableNamesNotTheCutKernelName) {
    // Linux cuts the kernel's process name to 15 characters, as in "Microsoft Outlo". The
    // executable path is therefore preferred, then the first argument, and the kernel name is the
    // last resort. That last one is kept whole: "kworker/0:1" is not cut at its slash.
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
    // Built without a listing, the detector looks at the machine's real processes. It is asked
    // before and after the stop, so it must not keep an earlier answer.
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
        // Left as {} in the table, this means that no running owner was found or that the kind is
        // not classified.
        CacheSafetyClassification expected;
    };
    const auto closed = SafetyClassification::safeWithAppClosed;
    // A folder matches when a piece of its name occurs inside a running name, whatever the case:
    // "mail" is found in "XMailServer" but not in "Thunderbird". Prefixes are removed first, so
    // "com.apple." must not match a process called "apple". What remains of a bare prefix is empty
    // and has to be rejected, since an empty text occurs in every name.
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

TEST(ProcMaps, KeepsTheFilePathsOfMappings) {
    const std::string maps =
        "55d0c000-55d0d000 r--p 00000000 08:01 1234   /usr/lib/firefox-esr/firefox-esr\n"
        "7f00-7f01 rw-s 00000000 08:01 99 /home/ann/.cache/mozilla/firefox/a b/cache2/index (deleted)\n"
        "7ffd-7ffe rw-p 00000000 00:00 0                          [stack]\n"
        "7ffe-7fff rw-p 00000000 00:00 0\n"
        "garbage without a path";
    // The path is everything after the fifth column, so the space in "a b" survives, while the "
    // (deleted)" mark is removed. Bracketed regions, anonymous mappings and malformed lines give
    // nothing.
    EXPECT_EQ(parseProcMapsPaths(maps), (std::vector<std::string>{"/usr/lib/firefox-esr/firefox-esr",
                                                                  "/home/ann/.cache/mozilla/firefox/a b/cache2/index"}));
    EXPECT_TRUE(parseProcMapsPaths("").empty());
}

// A /proc tree with one process that holds a file open below a cache and maps another.
TEST(FoldersInUse, ReadsOpenAndMappedFilesFromProc) {
    TempDir proc;
    proc.write("4242/stat", "4242 (firefox-esr) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 777 0 0");
    std::filesystem::create_symlink("/usr/lib/firefox-esr/firefox-esr", proc / "4242/exe");
    proc.mkdir("4242/fd");
    // The link targets need not exist, because the link text alone names the open file.
    std::filesystem::create_symlink("/home/ann/.cache/mozilla/firefox/p/cache2/entries/ABC", proc / "4242/fd/31");
    // Descriptors can also point to sockets, whose link text is not a file path and must be
    // ignored.
    std::filesystem::create_symlink("socket:[1234]", proc / "4242/fd/5");
    // No descriptor points into fontconfig, so the answer for that folder can come from the
    // mappings alone.
    proc.write("4242/maps", "7f00-7f01 r--s 00000000 08:01 9 /home/ann/.cache/fontconfig/abc-le64.cache-7\n");
    const ProcRunningProcesses listing(proc.path());
    // Taken from the listing instead of being fixed, because the fixture tree belongs to whichever
    // user runs the tests.
    const auto ownerUid = listing.process(4242)->ownerUid.value();

    const auto folders = FoldersInUse::read(listing, ownerUid, 1);
    struct Case {
        const char* folder;
        std::optional<std::string> owner;
    };
    const Case cases[] = {
        {"/home/ann/.cache/mozilla", "firefox-esr"},
        {"/home/ann/.cache/mozilla/firefox/p/cache2/entries", "firefox-esr"},
        {"/home/ann/.cache/fontconfig", "firefox-esr"},
        {"/home/ann/.cache/thumbnails", std::nullopt},
        {"/home/ann/.cache/mozilla/firefox/p/cache2/entries/ABC", std::nullopt}, // the file itself is no folder
    };
    // Any folder above a held file counts, at whatever depth, but the held path itself does not.
    for (const auto& c : cases) EXPECT_EQ(folders.owner(c.folder), c.owner) << c.folder;

    // The same process seen as another user's, or as this very process, holds nothing.
    EXPECT_FALSE(FoldersInUse::read(listing, ownerUid + 1, 1).owner("/home/ann/.cache/mozilla"));
    EXPECT_FALSE(FoldersInUse::read(listing, ownerUid, 4242).owner("/home/ann/.cache/mozilla"));
}

TEST(FoldersInUse, OurOwnProgramsAndOtherUsersDontCount) {
    InMemoryRunningProcesses listing({
        {10, "/opt/Corvane/CorvaneMenu", "CorvaneMenu", {}, 1, std::nullopt, 1000u},
        {11, "/usr/bin/rsync", "rsync", {}, 1, std::nullopt, 1001u},
        {12, "/usr/bin/code", "code", {}, 1, std::nullopt, 1000u},
        {13, "/usr/bin/vlc", "vlc", {}, 1, std::nullopt, 1000u},
    });
    // Paths are keyed by process id and must be set before the read below, which gathers them into
    // the result.
    listing.openFiles = {
        {10, {"/home/ann/.cache/menu/state"}},
        {11, {"/home/ann/.cache/rsync/x"}},
        {12, {"/home/ann/.config/Code/Cache/data"}},
        {13, {"/home/ann/.cache/vlc/art/a.jpg", "/home/ann/.config/Code/Cache/data"}},
    };
    const auto folders = FoldersInUse::read(listing, 1000u, 99);
    // This process has the right user and is not the excluded id 99, so it can be left out only
    // because it is one of our own programs.
    EXPECT_FALSE(folders.owner("/home/ann/.cache/menu"));
    EXPECT_FALSE(folders.owner("/home/ann/.cache/rsync"));
    EXPECT_EQ(folders.owner("/home/ann/.config/Code"), "code"); // the first process in pid order
    EXPECT_EQ(folders.owner("/home/ann/.cache/vlc"), "vlc");
    // Processes 10 and 11 also hold files below this folder but don't count, and 12 holds none
    // there, which leaves 13.
    EXPECT_EQ(folders.owner("/home/ann/.cache"), "vlc");
}

TEST(Lowercased, FoldsLettersBeyondAscii) {
    EXPECT_EQ(lowercased("Google CHROME"), "google chrome");
    // Each of these letters takes two bytes in UTF-8, so lowering byte by byte in the ASCII range
    // would leave them unchanged.
    EXPECT_EQ(lowercased("ÄRGER Ωmega"), "ärger ωmega");
}

} // namespace
} // namespace corvane
