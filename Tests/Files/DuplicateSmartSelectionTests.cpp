/*
 * Checks how one copy in a group of identical files is chosen to be kept and what happens to the
 * others. Files are described in memory, and the selector scores each copy by location, creation
 * date, name, protection rules and cloud state. The best copy becomes the keeper, other copies are
 * marked for removal, and copies that are protected or in an unknown cloud state go to review.
 * Being in the Trash outweighs the score, and equal scores are settled by date and then by path.
 * The reason texts are compared word for word.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneCore/Files/DuplicateSmartSelection.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane {
namespace {

const std::filesystem::path kSelectionHome = "/home/ann";

// Day 1 is 1 January 2024 at midnight UTC. In that leap year 31 + 29 + 31 + 30 = 121 days come
// before 1 May, so day(122) is 2024-05-01.
Date day(int dayOfYear2024) { return dateFromUnixSeconds(1'704'067'200LL + 86'400LL * (dayOfYear2024 - 1)); }

// Sizes are the same for all copies and only the creation date can be set, so a difference in
// score comes from the path, the name, the date or the context. Paths starting with "~/" are
// placed under the made-up home.
FileMetadata copyAt(const std::string& path, std::optional<Date> created = std::nullopt) {
    FileMetadata file;
    file.url = path.rfind("~/", 0) == 0 ? kSelectionHome / path.substr(2) : std::filesystem::path(path);
    file.allocatedSize = 4096;
    file.logicalSize = 1000;
    file.contentCreationDate = created;
    return file;
}

DuplicateSelectionContext contextWith(std::set<std::string> rules = {}, std::vector<CloudRoot> roots = {}) {
    DuplicateSelectionContext context;
    context.homeDirectory = kSelectionHome;
    context.protectedPathPrefixes = std::move(rules);
    context.cloudRoots = std::move(roots);
    return context;
}

DuplicateSmartSelectionGroup selectFrom(std::vector<FileMetadata> files, const DuplicateSelectionContext& context,
                                        const CloudItemStatusReading& reader = LinuxCloudItemStatusReader::shared()) {
    // The group is simply declared identical: the hash is 64 letters, the length of a SHA-256
    // digest in hex, and is not computed from any content.
    return DuplicateSmartSelector(reader).select(DuplicateGroup{std::string(64, 'a'), std::move(files)}, context);
}

// The result refers into the group passed in, so that group must outlive it; keep it in a variable
// and do not pass a temporary. If a location is listed twice, the first decision is returned.
const DuplicateSelectionDecision& decisionFor(const DuplicateSmartSelectionGroup& group, const std::string& path) {
    const auto url = path.rfind("~/", 0) == 0 ? kSelectionHome / path.substr(2) : std::filesystem::path(path);
    for (const auto& decision : group.decisions) {
        if (decision.file.url == url) return decision;
    }
    throw std::runtime_error("no decision for " + path);
}

TEST(DuplicateSmartSelection, SingleFileIsKeptWithItsOwnReason) {
    auto group = selectFrom({copyAt("~/Documents/a.pdf", day(122))}, contextWith());
    ASSERT_EQ(group.decisions.size(), 1u);
    EXPECT_EQ(group.duplicateHash, std::string(64, 'a'));
    EXPECT_EQ(group.decisions[0].role, DuplicateSelectionRole::keep);
    EXPECT_EQ(group.decisions[0].reason, "it is in a user workspace, created 2024-05-01T00:00:00Z");
    EXPECT_TRUE(group.selectedForRemoval().empty());
    EXPECT_TRUE(group.reviewRequired().empty());
    EXPECT_TRUE(selectFrom({}, contextWith()).decisions.empty());
}

TEST(DuplicateSmartSelection, WorkspaceCopyBeatsDownloadsCopy) {
    auto group = selectFrom({copyAt("~/Downloads/a.pdf"), copyAt("~/Documents/a.pdf")}, contextWith());
    ASSERT_EQ(group.decisions.size(), 2u);
    const auto& keep = group.decisions[0];
    const auto& remove = group.decisions[1];
    EXPECT_EQ(keep.file.url, kSelectionHome / "Documents/a.pdf");
    EXPECT_EQ(keep.role, DuplicateSelectionRole::keep);
    EXPECT_EQ(keep.score, 80);
    EXPECT_EQ(keep.reason, "it is in a user workspace");
    EXPECT_EQ(remove.role, DuplicateSelectionRole::remove);
    EXPECT_EQ(remove.score, 25);
    EXPECT_EQ(remove.pathPriority, DuplicatePathPriority::downloads);
    EXPECT_EQ(remove.pathPriorityScore, 25);
    EXPECT_EQ(remove.cloudState, CloudFileState::localOnly);
    EXPECT_EQ(remove.reason, "Lower-priority duplicate copy; recommended keeper is a.pdf because it is in a user workspace.");
    EXPECT_EQ(group.selectedForRemoval().size(), 1u);
}

TEST(DuplicateSmartSelection, ScoresDatesAndCopyNames) {
    // Same date: both earliest (+20); the " copy" name costs 15.
    auto copies = selectFrom({copyAt("~/Desktop/report copy.pdf", day(10)), copyAt("~/Desktop/report.pdf", day(10))},
                             contextWith());
    // Desktop is worth 80, so the plain name gets 80 + 20 = 100 and the copy 80 + 20 - 15 = 85.
    // With a single shared date neither file is charged for being the latest.
    EXPECT_EQ(decisionFor(copies, "~/Desktop/report.pdf").score, 100);
    EXPECT_EQ(decisionFor(copies, "~/Desktop/report copy.pdf").score, 85);
    EXPECT_EQ(decisionFor(copies, "~/Desktop/report copy.pdf").role, DuplicateSelectionRole::remove);

    // Three distinct dates: +20 earliest, -5 latest, +5 between.
    auto dated = selectFrom({copyAt("~/Documents/b.txt", day(20)), copyAt("~/Documents/c.txt", day(30)),
                             copyAt("~/Documents/a.txt", day(10))},
                            contextWith());
    // Documents gives 80 to each, so the sums are 80 + 20, 80 + 5 and 80 - 5.
    EXPECT_EQ(decisionFor(dated, "~/Documents/a.txt").score, 100);
    EXPECT_EQ(decisionFor(dated, "~/Documents/b.txt").score, 85);
    EXPECT_EQ(decisionFor(dated, "~/Documents/c.txt").score, 75);

    // Every marker is caught in the name without its extension.
    for (const char* name : {"x-copy", "x_copy", "x duplicate", "x (1)", "x (2)", "X (3)", "X COPY"}) {
        auto group = selectFrom({copyAt(std::string("~/Documents/") + name + ".txt")}, contextWith());
        EXPECT_EQ(group.decisions[0].score, 65) << name;
    }
    EXPECT_EQ(selectFrom({copyAt("~/Documents/copyright.txt")}, contextWith()).decisions[0].score, 80);
}

TEST(DuplicateSmartSelection, TiesBreakByDateThenPathIgnoringCase) {
    // B and C both sit between the extreme dates (+5): the earlier one wins.
    auto between = selectFrom({copyAt("~/Downloads/a", day(1)), copyAt("~/Documents/c", day(60)),
                               copyAt("~/Documents/b", day(30)), copyAt("~/Downloads/d", day(90))},
                              contextWith());
    // Both score 80 + 5 = 85, and day 30 comes before day 60. The two Downloads files are there to
    // take the earliest and latest dates.
    EXPECT_EQ(decisionFor(between, "~/Documents/b").role, DuplicateSelectionRole::keep);

    // 90 + 5 - 15 for the dated picture equals 80 for the undated document: dated wins.
    auto datedWins = selectFrom({copyAt("~/Downloads/x.jpg", day(1)), copyAt("~/Documents/x.jpg"),
                                 copyAt("~/Pictures/x copy.jpg", day(30)), copyAt("~/Downloads/y.jpg", day(90))},
                                contextWith());
    EXPECT_EQ(decisionFor(datedWins, "~/Documents/x.jpg").score, 80);
    EXPECT_EQ(decisionFor(datedWins, "~/Pictures/x copy.jpg").score, 80);
    EXPECT_EQ(decisionFor(datedWins, "~/Pictures/x copy.jpg").role, DuplicateSelectionRole::keep);

    // Undated at equal score: path order without regard to case (a byte order would pick Work/B).
    auto byPath = selectFrom({copyAt("~/Work/B/x"), copyAt("~/work/a/x")}, contextWith());
    // Compared without case, "work/a" comes before "work/b". The next pair swaps the case, so a
    // rule that merely favoured lower-case folders would pass here and fail there.
    EXPECT_EQ(byPath.decisions[0].file.url, kSelectionHome / "work/a/x");
    auto documented = selectFrom({copyAt("~/work/C/x"), copyAt("~/Work/b/x")}, contextWith());
    EXPECT_EQ(documented.decisions[0].file.url, kSelectionHome / "Work/b/x");
}

TEST(DuplicateSmartSelection, ProtectedCopiesGoToReview) {
    auto group = selectFrom({copyAt("~/Downloads/a.pdf"), copyAt("~/Documents/a.pdf"), copyAt("~/Desktop/a.pdf")},
                            contextWith({"~"}));
    int keeps = 0;
    for (const auto& decision : group.decisions) {
        EXPECT_EQ(decision.pathPriority, DuplicatePathPriority::protectedByUserRule);
        EXPECT_EQ(decision.userRule, "protectedPath");
        // Protection replaces the location's own value: Downloads, Documents and Desktop all score
        // 220 here, though unprotected they differ. The group still gets exactly one keeper, and
        // the others go to review.
        EXPECT_EQ(decision.score, 220);
        EXPECT_NE(decision.role, DuplicateSelectionRole::remove);
        keeps += decision.isRecommendedKeep();
    }
    EXPECT_EQ(keeps, 1);
    EXPECT_EQ(group.reviewRequired().size(), 2u);
    EXPECT_EQ(group.reviewRequired()[0].reason,
              "Duplicate copy requires manual review because it is protected by cloud state or user rules; recommended "
              "keeper is a.pdf.");
    EXPECT_EQ(group.recommendedKeep()->reason, "it matches a user-protected path rule");
}

struct RuleCase {
    std::string rule;
    std::string file;
    bool matches;
};

TEST(DuplicateSmartSelection, ProtectedPathRuleForms) {
    // Rules are matched after trimming spaces and line breaks, resolving ".." and dropping a
    // closing slash. A rule without a leading slash is read from the root, so "home/ann/Documents"
    // matches but "Documents" does not mean the folder in the home. Matching goes by whole folder
    // names: "/data" covers /data/x and not /database/x. A blank rule matches nothing, where a
    // plain prefix test would match every path.
    const RuleCase cases[] = {
        {"~", "~/a.txt", true},
        {"~/Documents/Work", "/home/ann/Documents/Work/x", true},
        {"/home/ann/Documents/Work/", "~/Documents/Work/sub/x", true},
        {"/home/ann/Documents/../Documents/Work", "~/Documents/Work/x", true},
        {"home/ann/Documents", "~/Documents/x", true},
        {"Documents", "~/Documents/x", false},
        {"  ~/Projects/ \n", "~/Projects/app/x", true},
        {"  ~/Projects/ ", "~/ProjectsOld/x", false},
        {"/data", "/database/x", false},
        {"/data", "/data/x", true},
        {"", "~/x", false},
    };
    for (const auto& c : cases) {
        const auto url = c.file.rfind("~/", 0) == 0 ? kSelectionHome / c.file.substr(2) : std::filesystem::path(c.file);
        EXPECT_EQ(duplicateProtectedPathRule(url, kSelectionHome, {c.rule}).has_value(), c.matches) << c.rule << " / " << c.file;
    }
    EXPECT_FALSE(duplicateProtectedPathRule(kSelectionHome / "x", kSelectionHome, {}).has_value());
}

TEST(DuplicateSmartSelection, LocationPriorities) {
    // Only some folders of ~/Library count as cache, so Application Support stays an ordinary
    // location. A .photoslibrary folder is recognised outside Pictures and in any letter case,
    // while a folder called Photos on another disk gets no special rank. Trash folders are
    // recognised on other volumes as well, including names that carry a user number such as
    // .Trash-1000.
    const std::pair<std::string, DuplicatePathPriority> cases[] = {
        {"~/Library/Caches/x", DuplicatePathPriority::cacheOrTemporary},
        {"~/Library/Logs/app/x", DuplicatePathPriority::cacheOrTemporary},
        {"~/Library/Application Support/x", DuplicatePathPriority::generalUserFile},
        {"~/Pictures/Photos Library.photoslibrary/x", DuplicatePathPriority::mediaLibrary},
        {"~/Stuff/Old.PhotosLibrary/x", DuplicatePathPriority::mediaLibrary},
        {"~/Music/x", DuplicatePathPriority::mediaLibrary},
        {"~/Downloads/x", DuplicatePathPriority::downloads},
        {"~/Desktop/x", DuplicatePathPriority::userWorkspace},
        {"~/developer/x", DuplicatePathPriority::userWorkspace},
        {"~/tmp/x", DuplicatePathPriority::cacheOrTemporary},
        {"~/x", DuplicatePathPriority::generalUserFile},
        {"~/.Trash/x", DuplicatePathPriority::trash},
        {"~/.local/share/Trash/files/x", DuplicatePathPriority::trash},
        {"/media/usb/.Trash-1000/files/x", DuplicatePathPriority::trash},
        {"/Volumes/Disk/.Trashes/501/x", DuplicatePathPriority::trash},
        {"/tmp/x", DuplicatePathPriority::cacheOrTemporary},
        {"/Volumes/Disk/Photos/x.jpg", DuplicatePathPriority::generalUserFile},
    };
    for (const auto& [path, expected] : cases) {
        const auto url = path.rfind("~/", 0) == 0 ? kSelectionHome / path.substr(2) : std::filesystem::path(path);
        EXPECT_EQ(duplicateLocationPriority(url, kSelectionHome), expected) << path;
    }
}

TEST(DuplicateSmartSelection, CloudStateDecidesReview) {
    const std::vector<CloudRoot> roots{{CloudProvider::dropbox, kSelectionHome / "Dropbox", std::nullopt}};
    InMemoryCloudItemStatusReader reader;
    reader.statuses[kSelectionHome / "Dropbox/synced/a.mov"] = {true, CloudDownloadingStatus::current};
    reader.statuses[kSelectionHome / "Dropbox/online/a.mov"] = {true, CloudDownloadingStatus::notDownloaded};

    auto group = selectFrom({copyAt("~/Dropbox/synced/a.mov"), copyAt("~/Dropbox/online/a.mov"),
                             copyAt("~/Movies/a.mov")},
                            contextWith({}, roots), reader);
    const auto& online = decisionFor(group, "~/Dropbox/online/a.mov");
    EXPECT_EQ(online.pathPriority, DuplicatePathPriority::cloudStorage);
    EXPECT_EQ(online.cloudProvider, CloudProvider::dropbox);
    EXPECT_EQ(online.cloudState, CloudFileState::cloudOnly);
    // An online-only copy scores 120, above the synced one at 100, so the keeper here is a file
    // whose content is not on this machine. Being in sync gives no ground for review, and the
    // synced copy can be marked for removal.
    EXPECT_EQ(online.score, 120);
    EXPECT_EQ(online.role, DuplicateSelectionRole::keep);
    EXPECT_EQ(online.reason, "it is in Dropbox, cloud state is cloudOnly");
    const auto& synced = decisionFor(group, "~/Dropbox/synced/a.mov");
    EXPECT_EQ(synced.score, 100);
    EXPECT_EQ(synced.role, DuplicateSelectionRole::remove);
    EXPECT_EQ(decisionFor(group, "~/Movies/a.mov").role, DuplicateSelectionRole::remove);

    // Without any sync evidence the state is unknown, so the copy needs a person's decision.
    auto unknown = selectFrom({copyAt("~/Documents/a.mov"), copyAt("~/Dropbox/a.mov")}, contextWith({}, roots));
    const auto& inDropbox = decisionFor(unknown, "~/Dropbox/a.mov");
    EXPECT_EQ(inDropbox.cloudState, CloudFileState::unknown);
    EXPECT_EQ(inDropbox.score, 110);
    // Review applies to copies that lose. This one has an unknown state but wins with 110 against
    // 80, so it is kept.
    EXPECT_EQ(inDropbox.role, DuplicateSelectionRole::keep);
    EXPECT_EQ(decisionFor(unknown, "~/Documents/a.mov").role, DuplicateSelectionRole::remove);
    auto unknownLoses = selectFrom({copyAt("~/Documents/a.mov", day(1)), copyAt("~/Documents/b.mov", day(1)),
                                    copyAt("~/Dropbox/a copy.mov", day(9))},
                                   contextWith({}, roots));
    // The Dropbox copy gets 110 - 5 - 15 = 90 and loses to the Documents files at 80 + 20 = 100.
    // Its state is unknown, so it goes to review and is not marked for removal.
    EXPECT_EQ(decisionFor(unknownLoses, "~/Dropbox/a copy.mov").role, DuplicateSelectionRole::review);
}

// Under the freedesktop layout a reason names the keeper by its place (copies often share their
// name), its date in the user's locale and a cloud state in words; the macOS layout keeps the
// sentences above.
TEST(DuplicateSmartSelection, FreedesktopReasonsNameTheKeepersPlaceAndALocaleDate) {
    auto context = contextWith({}, {{CloudProvider::dropbox, kSelectionHome / "Dropbox", std::nullopt}});
    context.layout = HomeLayoutKind::freedesktop;
    context.localeIdentifier = "fr_FR";
    context.timeZoneIdentifier = "UTC";
    InMemoryCloudItemStatusReader reader;
    reader.statuses[kSelectionHome / "Dropbox/a.pdf"] = {true, CloudDownloadingStatus::current};
    const auto group = selectFrom({copyAt("~/Downloads/a.pdf", day(130)), copyAt("~/Documents/a.pdf", day(122)),
                                   copyAt("~/Dropbox/a.pdf", day(140))},
                                  context, reader);
    // The expected text comes from the same formatter, so the test does not depend on how French
    // dates are spelled. The check after it makes sure this differs from the ISO form; otherwise
    // the reasons could not show which style was used.
    const std::string created = LocaleFormatters("fr_FR", {"", "UTC"}).date(day(122));
    ASSERT_EQ(created.find("2024-05-01"), std::string::npos) << created;
    EXPECT_EQ(decisionFor(group, "~/Documents/a.pdf").reason, "it is in a user workspace, created " + created);
    EXPECT_EQ(decisionFor(group, "~/Downloads/a.pdf").reason,
              "Lower-priority duplicate copy; recommended keeper is ~/Documents/a.pdf because it is in a user "
              "workspace, created " + created + ".");
    EXPECT_EQ(decisionFor(group, "~/Dropbox/a.pdf").reason,
              "Lower-priority duplicate copy; recommended keeper is ~/Documents/a.pdf because it is in a user "
              "workspace, created " + created + ".");

    const auto alone = selectFrom({copyAt("~/Dropbox/a.pdf")}, context, reader);
    EXPECT_EQ(alone.decisions.at(0).reason, "it is in Dropbox, and it is kept online and in sync here");
}

TEST(DuplicateSmartSelection, TrashCopyIsNeverKeptWhileAnotherCopyExists) {
    // By score alone the Trash copy would win: 0 + 20 against 10 - 5 - 15.
    auto group = selectFrom({copyAt("~/.Trash/x.bin", day(1)), copyAt("~/Library/Caches/x copy.bin", day(9))},
                            contextWith());
    EXPECT_EQ(decisionFor(group, "~/.Trash/x.bin").score, 20);
    EXPECT_EQ(decisionFor(group, "~/Library/Caches/x copy.bin").score, -10);
    // The keeper has the lower score here, so code that reads the decisions must go by role and
    // not pick the highest score.
    EXPECT_EQ(decisionFor(group, "~/Library/Caches/x copy.bin").role, DuplicateSelectionRole::keep);
    EXPECT_EQ(decisionFor(group, "~/.Trash/x.bin").role, DuplicateSelectionRole::remove);

    // A protected copy in a Trash folder is still in the Trash.
    auto protectedTrash = selectFrom({copyAt("~/.local/share/Trash/files/x.bin"), copyAt("~/Downloads/x.bin")},
                                     contextWith({"~/.local"}));
    EXPECT_EQ(decisionFor(protectedTrash, "~/Downloads/x.bin").role, DuplicateSelectionRole::keep);
    // Protection cannot make the Trash copy the keeper, but it still prevents a remove role, so
    // the copy ends in review.
    EXPECT_EQ(decisionFor(protectedTrash, "~/.local/share/Trash/files/x.bin").role, DuplicateSelectionRole::review);

    // When every copy is in a Trash folder, the usual order picks one.
    auto allTrash = selectFrom({copyAt("/Volumes/D/.Trashes/501/x.bin", day(9)), copyAt("~/.Trash/x.bin", day(1))},
                               contextWith());
    // Trash is worth 0, so the dates decide: 0 + 20 for day 1 against 0 - 5 for day 9.
    EXPECT_EQ(allTrash.recommendedKeep()->file.url, kSelectionHome / ".Trash/x.bin");
}

TEST(DuplicateSmartSelection, DecisionOrderAndRepeatedLocations) {
    auto group = selectFrom({copyAt("~/Downloads/b.pdf"), copyAt("~/Documents/a.pdf"), copyAt("~/Downloads/A.pdf"),
                             copyAt("~/Work/c.pdf")},
                            contextWith({"~/Work"}));
    std::vector<std::string> order;
    for (const auto& decision : group.decisions) {
        order.push_back(std::string(toString(decision.role)) + " " + decision.file.url.filename().string());
    }
    // The keeper comes first because ~/Work is protected. The rest follow by score, with a.pdf in
    // Documents at 80 ahead of the two Downloads files at 25, and those two are ordered by path.
    EXPECT_EQ(order, (std::vector<std::string>{"keep c.pdf", "remove a.pdf", "remove A.pdf", "remove b.pdf"}));

    auto repeated = selectFrom({copyAt("~/Documents/a.pdf"), copyAt("~/Documents/a.pdf")}, contextWith());
    EXPECT_EQ(repeated.decisions[0].role, DuplicateSelectionRole::keep);
    // Both entries name the same file, so both must say keep. Marking the second for removal would
    // delete the very copy that was to stay.
    EXPECT_EQ(repeated.decisions[1].role, DuplicateSelectionRole::keep);
}

} // namespace
} // namespace corvane
