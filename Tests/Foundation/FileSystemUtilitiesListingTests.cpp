// The listing forms of the folder walker: one level, the visiting walk, the coordinator's stop
// flag and the bounded-parallel forms of the file-listing and measuring walks.

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;
using Kind = fsu::EntryKind;

// Turns a kind into text so that failed comparisons print readable words. The switch has no
// default, which lets the compiler warn when a kind is added; the final return covers a value
// outside the enumeration.
const char* kindName(Kind kind) {
    switch (kind) {
    case Kind::folder: return "folder";
    case Kind::symbolicLink: return "link";
    case Kind::other: return "other";
    case Kind::unknown: return "unknown";
    }
    return "?";
}

// name -> kind, for order-free comparisons.
std::map<std::string, std::string> kindsByName(const std::vector<fsu::FolderEntry>& entries) {
    std::map<std::string, std::string> kinds;
    for (const auto& entry : entries) kinds[entry.name] = kindName(entry.kind);
    return kinds;
}

// Each test gets a new fixture and so its own temporary folder; makeTree() is called by the tests
// that want the standard tree.
class ListingTest : public ::testing::Test {
protected:
    // a/x, a/b/y, a/b/c/z, d/w, top, .hidden/h, link -> a, file-link -> top, dangling, pipe
    void makeTree() {
        temp.write("a/x", "x");
        temp.write("a/b/y", "y");
        temp.write("a/b/c/z", "z");
        temp.write("d/w", "w");
        temp.write("top", "t");
        temp.write(".hidden/h", "h");
        fs::create_directory_symlink(temp / "a", temp / "link");
        fs::create_symlink(temp / "top", temp / "file-link");
        fs::create_symlink(temp / "missing", temp / "dangling");
        // ASSERT_EQ returns only from this helper, so a failed mkfifo is recorded but the calling
        // test goes on.
        ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);
    }

    testing::TempDir temp;
};

TEST_F(ListingTest, FolderEntriesTypeEveryEntryInTheFileSystemsOrder) {
    makeTree();
    const auto entries = fsu::folderEntries(temp.path());
    ASSERT_TRUE(entries.has_value());
    // Links are typed as links whatever they point to, even when the target is missing; a regular
    // file and a pipe both count as other.
    const std::map<std::string, std::string> expected = {
        {"a", "folder"},     {"d", "folder"}, {"top", "other"},   {"link", "link"},
        {"file-link", "link"}, {"dangling", "link"}, {"pipe", "other"},
    };
    EXPECT_EQ(kindsByName(*entries), expected);

    // The order is the one the file system lists in, hidden names left out.
    std::vector<std::string> systemOrder;
    // directory_iterator leaves out the dot and dot-dot entries itself, so only hidden names are
    // filtered here. The comparison works because nothing changes the folder between the two
    // listings.
    for (const auto& item : fs::directory_iterator(temp.path())) {
        const auto name = item.path().filename().string();
        if (name.front() != '.') systemOrder.push_back(name);
    }
    std::vector<std::string> names;
    for (const auto& entry : *entries) names.push_back(entry.name);
    EXPECT_EQ(names, systemOrder);

    auto withHidden = kindsByName(*fsu::folderEntries(temp.path(), {.includeHidden = true}));
    EXPECT_EQ(withHidden.size(), expected.size() + 1);
    EXPECT_EQ(withHidden[".hidden"], "folder");
    EXPECT_EQ(withHidden.count("."), 0u);
    EXPECT_EQ(withHidden.count(".."), 0u);
}

TEST_F(ListingTest, FolderEntriesOfWhatIsNotAListableFolder) {
    makeTree();
    struct Case {
        const char* start;
        bool listable;
    };
    // canListFolder must agree with folderEntries in each case. Opening a pipe for reading can
    // wait for a writer, so the pipe case also shows that neither call hangs.
    const Case cases[] = {
        {"a", true},     {"link", true}, // a link given as the folder is followed, like any path
        {"top", false},  {"file-link", false}, {"dangling", false}, {"missing", false}, {"pipe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        EXPECT_EQ(fsu::folderEntries(temp / c.start).has_value(), c.listable);
        EXPECT_EQ(fsu::canListFolder(temp / c.start), c.listable);
    }
    EXPECT_EQ(kindsByName(*fsu::folderEntries(temp / "link")), kindsByName(*fsu::folderEntries(temp / "a")));
}

struct Visit {
    std::string path; // relative to the fixture
    int depth;
    std::string kind;
};

TEST_F(ListingTest, WalkEntriesEntersOnlyWhatTheVisitorAsksForWithinTheDepth) {
    makeTree();
    struct Case {
        int depth;
        std::vector<std::string> visited; // sorted
    };
    // Every folder but "d" is asked for; links are asked for too and never entered.
    const std::vector<std::string> top = {"a", "d", "dangling", "file-link", "link", "pipe", "top"};
    // Adds the top-level names, present from depth 0 on, to the deeper ones and sorts, because the
    // order among siblings belongs to the file system.
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.end(), top.begin(), top.end());
        std::sort(more.begin(), more.end());
        return more;
    };
    // Depth counts levels below the start's own entries: 0 visits only those, 2 reaches a/b/c but
    // not a/b/c/z, and -1 visits nothing yet still counts as complete.
    const Case cases[] = {
        {-1, {}},
        {0, with({})},
        {1, with({"a/b", "a/x"})},
        {2, with({"a/b", "a/x", "a/b/c", "a/b/y"})},
        {50, with({"a/b", "a/x", "a/b/c", "a/b/y", "a/b/c/z"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depth);
        std::vector<Visit> visits;
        const bool complete = fsu::walkEntries(temp.path(), c.depth, nullptr, [&](const fsu::WalkEntry& entry) {
            const auto relative = fs::path(entry.path).lexically_relative(temp.path()).string();
            visits.push_back({relative, entry.depth, kindName(entry.kind)});
            // The descriptor is the listed folder: the name resolves to the same item as the path.
            struct stat byName {}, byPath {};
            // Both calls look at the link itself, not its target; otherwise the dangling link
            // would fail here.
            EXPECT_EQ(::fstatat(entry.folderDescriptor, std::string(entry.name).c_str(), &byName, AT_SYMLINK_NOFOLLOW), 0);
            EXPECT_EQ(::lstat(std::string(entry.path).c_str(), &byPath), 0);
            EXPECT_EQ(byName.st_ino, byPath.st_ino) << relative;
            // Folder d is visited but not entered, which is why d/w is absent from each expected
            // list. Links get the same descend answer and still yield no children.
            return entry.name == "d" ? fsu::WalkStep::next : fsu::WalkStep::descend;
        });
        EXPECT_TRUE(complete);
        std::vector<std::string> visited;
        for (const auto& visit : visits) {
            visited.push_back(visit.path);
            EXPECT_EQ(visit.depth, static_cast<int>(std::count(visit.path.begin(), visit.path.end(), '/'))) << visit.path;
        }
        // Depth first: what lies below a folder comes right after it, in one run.
        for (std::size_t i = 0; i < visits.size(); ++i) {
            if (visits[i].kind != "folder") continue;
            // The slash keeps siblings apart: without it d would also match dangling.
            const std::string prefix = visits[i].path + "/";
            // After the loop j is the first visit past this folder's run; a later path with the
            // same prefix would mean that the walk left the folder and came back.
            std::size_t j = i + 1;
            while (j < visits.size() && visits[j].path.starts_with(prefix)) ++j;
            for (std::size_t k = j; k < visits.size(); ++k) EXPECT_FALSE(visits[k].path.starts_with(prefix)) << visits[k].path;
        }
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(visited, c.visited);
    }
}

TEST_F(ListingTest, WalkEntriesStopsOnRequestOrCancellationAndFollowsOnlyTheStart) {
    makeTree();
    int visits = 0;
    // The return value tells whether the walk ran to its end: a stop from the visitor or a
    // cancelled token gives false, while a start that does not exist gives true without calling
    // the visitor.
    EXPECT_FALSE(fsu::walkEntries(temp.path(), 10, nullptr, [&](const fsu::WalkEntry&) {
        return ++visits == 2 ? fsu::WalkStep::stop : fsu::WalkStep::descend;
    }));
    EXPECT_EQ(visits, 2);

    ScanCancellationToken cancelled;
    cancelled.cancel();
    visits = 0;
    EXPECT_FALSE(fsu::walkEntries(temp.path(), 10, &cancelled, [&](const fsu::WalkEntry&) {
        ++visits;
        return fsu::WalkStep::descend;
    }));
    EXPECT_EQ(visits, 0);

    ScanCancellationToken token;
    visits = 0;
    EXPECT_FALSE(fsu::walkEntries(temp.path(), 10, &token, [&](const fsu::WalkEntry&) {
        // The token is cancelled inside the third visit, which still asks to descend; cancellation
        // wins, so no fourth visit follows.
        if (++visits == 3) token.cancel();
        return fsu::WalkStep::descend;
    }));
    EXPECT_EQ(visits, 3);

    std::vector<std::string> throughLink;
    // A link given as the start is followed, and the reported paths keep the link's name instead
    // of the path of its target.
    EXPECT_TRUE(fsu::walkEntries(temp / "link", 10, nullptr, [&](const fsu::WalkEntry& entry) {
        throughLink.emplace_back(entry.path);
        return fsu::WalkStep::descend;
    }));
    std::sort(throughLink.begin(), throughLink.end());
    const auto link = (temp / "link").string();
    EXPECT_EQ(throughLink, (std::vector<std::string>{link + "/b", link + "/b/c", link + "/b/c/z", link + "/b/y", link + "/x"}));
    EXPECT_TRUE(fsu::walkEntries(temp / "missing", 10, nullptr, [](const fsu::WalkEntry&) {
        ADD_FAILURE();
        return fsu::WalkStep::next;
    }));
}

TEST_F(ListingTest, AStopRequestEndsOneWalkWithWhatItGathered) {
    // Spreads twelve files over s0, s1 and s2, four in each; f7, for example, lands in s1.
    for (int i = 0; i < 12; ++i) temp.write("s" + std::to_string(i % 3) + "/f" + std::to_string(i), std::string(5000, 'f'));
    std::atomic<bool> stop{false};
    fsu::WalkOptions options;
    options.maximumDepth = 5;
    options.stopRequested = &stop;
    // The callback sets the flag at the fifth file, so the walk must notice it before taking a
    // sixth. Files gathered up to then are returned; the size walk below starts with the flag
    // already set and gives 0.
    const auto files = fsu::recursivelyEnumerateFiles(temp.path(), options, [&](const FileEnumerationProgress& p) {
        if (p.filesSeen == 5) stop.store(true);
    });
    EXPECT_EQ(files.size(), 5u);
    EXPECT_EQ(fsu::directorySize(temp.path(), options), 0);

    stop.store(false);
    options.maximumDepth = 1;
    EXPECT_EQ(fsu::recursivelyEnumerateFiles(temp.path(), options), fsu::recursivelyEnumerateFiles(temp.path(), 1));
    options.maximumDepth = 2;
    EXPECT_EQ(fsu::directorySize(temp.path(), options), fsu::directorySize(temp.path(), 2));
}

// Each start in the parallel forms gives exactly what the serial walk of that start gives, in
// the order of the starts, whatever the number of threads.
TEST_F(ListingTest, ParallelFormsEqualTheSerialWalkOfEachStartInOrder) {
    // Folder number n holds 7 + n files, split between s0 and s1 and growing by 1,000 bytes each,
    // so totals differ between the six folders and a result placed at the wrong one shows up.
    for (int folder = 0; folder < 6; ++folder) {
        for (int file = 0; file < 7 + folder; ++file) {
            temp.write("f" + std::to_string(folder) + "/s" + std::to_string(file % 2) + "/n" + std::to_string(file),
                       std::string(static_cast<std::size_t>(1000 * (file + 1)), 'x'));
        }
    }
    temp.write("f2/node_modules/skip.js", std::string(9000, 'n'));
    temp.write("loose.bin", std::string(7000, 'l'));
    fs::create_directory_symlink(temp / "f1", temp / "link");
    // Starts are out of name order and include a plain file, a missing path and a link to a folder
    // that is also a start, so each result has to keep the place of its start.
    const std::vector<fs::path> starts = {temp / "f3", temp / "loose.bin", temp / "missing", temp / "f0",
                                          temp / "link", temp / "f2",        temp / "f5",      temp / "f1"};
    struct Case {
        int depth;
        std::optional<std::int64_t> budget;
        bool highVolume;
    };
    // The budget limits each start on its own, as the expected lists come from separate serial
    // walks with the same options.
    const Case cases[] = {{0, std::nullopt, false}, {1, std::nullopt, false}, {5, std::nullopt, false},
                          {5, 4, false},            {5, 0, true},             {5, std::nullopt, true}};
    for (const auto& c : cases) {
        fsu::WalkOptions options;
        options.maximumDepth = c.depth;
        options.maximumFileCount = c.budget;
        if (c.highVolume) options.additionalSkippedDirectoryNames = fsu::highVolumeSkippedDirectoryNames();
        std::vector<std::vector<FileMetadata>> serialFiles;
        std::vector<std::int64_t> serialSizes;
        for (const auto& start : starts) {
            serialFiles.push_back(fsu::recursivelyEnumerateFiles(start, options));
            serialSizes.push_back(fsu::directorySize(start, options));
        }
        for (unsigned threads : {1u, 3u, 0u}) {
            SCOPED_TRACE(std::to_string(c.depth) + " " + (c.budget ? std::to_string(*c.budget) : "-") + " " +
                         std::to_string(threads));
            EXPECT_EQ(fsu::recursivelyEnumerateFilesInParallel(starts, options, threads), serialFiles);
            EXPECT_EQ(fsu::directorySizesInParallel(starts, options, threads), serialSizes);
        }
    }
    EXPECT_TRUE(fsu::recursivelyEnumerateFilesInParallel({}, {}).empty());

    ScanCancellationToken cancelled;
    cancelled.cancel();
    fsu::WalkOptions options;
    options.maximumDepth = 5;
    options.cancellationToken = &cancelled;
    // Cancelled before it begins, the parallel form still returns one size for each start: eight
    // starts, eight zeros.
    EXPECT_EQ(fsu::directorySizesInParallel(starts, options), std::vector<std::int64_t>(starts.size(), 0));
    for (const auto& files : fsu::recursivelyEnumerateFilesInParallel(starts, options)) EXPECT_TRUE(files.empty());
}

} // namespace
} // namespace corvane
