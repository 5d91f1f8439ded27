/*
 * Checks how local mail leftovers turn into cleanup findings: attachment copies kept by mail
 * clients, and folders that hold deleted mail. The short tests pin single rules: the 24-hour
 * window for modified files, the test for a running client, the mailbox hint and the depth-limited
 * folder walk. The fixture tests build a home folder in a temporary directory, run a scanner over
 * it and compare paths, sizes, safety and metadata. File ages are set against the context's clock
 * and running clients come from a fixed set, so the machine that runs the tests does not decide
 * the outcome.
 */
#include "CorvaneCore/Cleanup/MailCleanup.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "Cleanup/CleanupFixtures.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using namespace corvane::testing;

// Relative to the home folder, so the same text serves to write files below home/ and, with "~/"
// in front, as the path a finding is expected to show.
const std::string kAppleMail = "Library/Containers/com.apple.mail/Data/Library/Mail Downloads";
const std::string kOutlook = "Library/Containers/com.microsoft.Outlook/Data/Library/Caches/Outlook";
const std::string kSpark = "Library/Containers/com.readdle.SparkDesktop/Data/Library/Caches";

// Sets both times to whole seconds. Call it after the content is written, because a write moves
// the modification time to the present.
void setTimes(const std::filesystem::path& path, Date accessed, Date modified) {
    // utimensat reads the access time from the first entry and the modification time from the
    // second; swapped, every age in these tests would be wrong.
    struct timespec times[2] = {{static_cast<time_t>(unixSeconds(accessed)), 0},
                                {static_cast<time_t>(unixSeconds(modified)), 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Pins both sides of the limit with a fixed clock: at an age of 86399 seconds a file still counts
// as modified by the user, at 86400 it no longer does. A date in the future gives a negative age
// and counts as recent, while a missing date does not count.
TEST(MailAttachmentClassifier, OnlyFilesModifiedWithinTheLast24HoursCountAsUserModified) {
    const auto now = dateFromUnixSeconds(1700000000);
    struct Case {
        const char* label;
        std::optional<Date> modified;
        bool userModified;
    };
    const Case cases[] = {
        {"an hour ago", now - std::chrono::hours(1), true},
        {"one second inside the window", now - std::chrono::seconds(86399), true},
        {"exactly 24 hours ago", now - std::chrono::seconds(86400), false},
        {"two days ago", now - std::chrono::hours(48), false},
        {"in the future", now + std::chrono::hours(1), true},
        {"no modification date", std::nullopt, false},
    };
    MailAttachmentClassifier classifier;
    for (const auto& c : cases) {
        FileMetadata file;
        file.contentModificationDate = c.modified;
        EXPECT_EQ(classifier.isLikelyUserModified(file, now), c.userModified) << c.label;
    }
}

// A given set replaces the process list completely, even when it is empty: with {} Outlook reads
// as closed although the list below contains it. The set may hold the process name or the client's
// display name, so "Mail" and "Apple Mail" both match. Case matters, so "mail" does not.
TEST(MailClientStateDetector, AnOverrideReplacesTheProcessCheck) {
    struct Case {
        std::optional<std::set<std::string>> running;
        std::string client;
        bool expected;
    };
    const Case cases[] = {
        {std::set<std::string>{"Mail"}, "Apple Mail", true},
        {std::set<std::string>{"Apple Mail"}, "Apple Mail", true},
        {std::set<std::string>{"mail"}, "Apple Mail", false},
        {std::set<std::string>{"Spark"}, "Spark", true},
        {std::set<std::string>{}, "Microsoft Outlook", false},
    };
    // A process list that would say everything runs: the override must win.
    auto everything = std::make_shared<InMemoryRunningProcesses>(std::vector<RunningProcess>{
        {1, "/x/Mail", "Mail", {}, 1}, {2, "/x/Spark", "Spark", {}, 1}, {3, "/x/Microsoft Outlook", "Microsoft Outlo", {}, 1}});
    for (const auto& c : cases) {
        MailClientStateDetector detector(c.running, ActiveProcessDetector(everything));
        EXPECT_EQ(detector.isRunning(c.client), c.expected) << c.client;
    }
    // nullopt, unlike an empty set, means that there is no override and the process list is asked.
    // Outlook is found although its short name is cut to the 15 characters Linux keeps, "Microsoft
    // Outlo"; the full name is still in the path.
    MailClientStateDetector live(std::nullopt, ActiveProcessDetector(everything));
    EXPECT_TRUE(live.isRunning("Microsoft Outlook"));
    EXPECT_TRUE(live.isRunning("Apple Mail"));
    EXPECT_EQ(MailClientStateDetector::processName("Apple Mail"), "Mail");
    EXPECT_EQ(MailClientStateDetector::processName("Spark"), "Spark");
}

// The hint is the first path component between the root and the file, so A/B/c.pdf gives A, and a
// slash at the end of the root changes nothing. A file directly in the root has no such component
// and gives nullopt, as does having no file at all.
TEST(MailboxHint, NamesTheFirstFolderBelowTheRoot) {
    EXPECT_EQ(CleanScanner::mailboxHint("/h/Mail Downloads", std::filesystem::path("/h/Mail Downloads/INBOX/a.pdf")),
              "INBOX");
    EXPECT_EQ(CleanScanner::mailboxHint("/h/Mail Downloads/", std::filesystem::path("/h/Mail Downloads/A/B/c.pdf")), "A");
    EXPECT_EQ(CleanScanner::mailboxHint("/h/Mail Downloads", std::filesystem::path("/h/Mail Downloads/a.pdf")),
              std::nullopt);
    EXPECT_EQ(CleanScanner::mailboxHint("/h/Mail Downloads", std::nullopt), std::nullopt);
}

// Gives each test a home folder of its own and a context whose clock is the reference for file
// ages.
class MailFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        home = temp.mkdir("home");
        context = makeContext(home, temp / "root", 12);
        // 72 hours is well past the 24-hour window, so files with this modification time are
        // removable. It is taken from the context's clock and therefore has to follow makeContext.
        old = context.now - std::chrono::hours(72);
    }

    // Writes the file first and sets its times second; the other way round, the write would undo
    // the modification time. The access time is old for each file, so an edited file differs from
    // a removable one only in when it was modified. Expected sizes are taken from allocated() and
    // not from the byte count given here.
    std::filesystem::path attachment(const std::string& relative, std::size_t bytes, Date modified) {
        auto path = temp.write("home/" + relative, std::string(bytes, 'a'));
        setTimes(path, old, modified);
        return path;
    }

    // Swaps in a detector with a fixed set, so that a mail client open on the test machine cannot
    // change the result. An empty set stands for no client running.
    CleanScanner scannerWithRunning(std::set<std::string> running) {
        auto scanner = scannerSeeing({});
        scanner.mailClientStateDetector = MailClientStateDetector(std::move(running));
        return scanner;
    }

    // Holds the home folder and the files of a test. It is a member because a local in SetUp would
    // be gone before the test body starts.
    TempDir temp;
    std::filesystem::path home;
    ScanContext context;
    Date old;
    CorvaneSettings settings;
};

// Two files share a mailbox, one 72 hours old and one modified 2 hours ago. Both belong to the
// same finding: the first makes up its size, the second appears only in the excluded count and
// bytes.
TEST_F(MailFinderTest, ReportsRemovableCopiesAndLeavesOutRecentlyModifiedOnes) {
    auto kept = attachment(kAppleMail + "/INBOX/report.pdf", 9000, old);
    auto edited = attachment(kAppleMail + "/INBOX/contract-edited.docx", 5000, context.now - std::chrono::hours(2));

    auto found = scannerWithRunning({}).scanMailAttachments(context, settings);
    ASSERT_EQ(found.size(), 1u);
    const auto& mail = found[0];
    EXPECT_EQ(mail.displayName, "Apple Mail attachment cache");
    EXPECT_EQ(mail.path, "~/" + kAppleMail);
    EXPECT_EQ(mail.kind, CandidateKind::mailAttachment);
    EXPECT_EQ(mail.sizeBytes, allocated(kept));
    EXPECT_EQ(mail.safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(mail.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(mail.reason,
              "Local email attachment copies can usually be re-downloaded from mail. User-modified files are excluded "
              "from the cleanup candidate.");
    // The whole map is compared, so an additional key fails the test just as a missing or changed
    // one does. Counts and booleans are stored as text. lastAccessed would read the same from
    // either file, since both were given the same access time.
    EXPECT_EQ(mail.metadata, (Metadata{
                                 {"mailClient", "Apple Mail"},
                                 {"accountOrMailbox", "INBOX"},
                                 {"lastAccessed", formatISO8601(old)},
                                 {"clientRunning", "false"},
                                 {"closurePromptRequired", "false"},
                                 {"promptAction", "none"},
                                 {"promptTitle", "No prompt required"},
                                 {"promptMessage", "Mail client is not running."},
                                 {"safeActionPrecondition", "review"},
                                 {"cleanupScope", "local-attachment-copies"},
                                 {"redownloadSource", "email"},
                                 {"redownloadable", "true"},
                                 {"removableAttachmentCount", "1"},
                                 {"excludedModifiedCount", "1"},
                                 {"excludedModifiedBytes", std::to_string(allocated(edited))},
                             }));
}

// A running client does not suppress the finding. It moves the safety from reviewRecommended to
// safeWithAppClosed and fills the prompt fields with the client's display name, although the
// detector was given the process name "Mail".
TEST_F(MailFinderTest, ARunningClientMustBeClosedFirst) {
    attachment(kAppleMail + "/invoice.pdf", 4000, old);
    auto found = scannerWithRunning({"Mail"}).scanMailAttachments(context, settings);
    ASSERT_EQ(found.size(), 1u);
    const auto& mail = found[0];
    EXPECT_EQ(mail.safety, SafetyClassification::safeWithAppClosed);
    EXPECT_EQ(mail.reason,
              "Close Apple Mail before cleaning attachment copies. User-modified files are excluded from the cleanup "
              "candidate.");
    EXPECT_EQ(mail.metadata.at("clientRunning"), "true");
    EXPECT_EQ(mail.metadata.at("closurePromptRequired"), "true");
    EXPECT_EQ(mail.metadata.at("promptAction"), "close-mail-client");
    EXPECT_EQ(mail.metadata.at("promptTitle"), "Close Apple Mail");
    EXPECT_EQ(mail.metadata.at("promptMessage"), "Close Apple Mail before removing local attachment copies.");
    EXPECT_EQ(mail.metadata.at("safeActionPrecondition"), "mail-client-closed");
    // A file directly in the attachment folder names no mailbox.
    EXPECT_EQ(mail.metadata.at("accountOrMailbox"), "unknown");
}

// Apple Mail has a file here, but a recent one. With no removable bytes left it gives no finding
// at all, not one of size zero.
TEST_F(MailFinderTest, ClientsFollowTheSettingsAndNeedRemovableBytes) {
    attachment(kAppleMail + "/a/recent.pdf", 4000, context.now - std::chrono::minutes(5));  // only recent files
    attachment(kOutlook + "/acct/old.pdf", 4000, old);
    attachment(kSpark + "/cache/blob", 4000, old);

    auto scanner = scannerWithRunning({});
    EXPECT_EQ(pathsOf(scanner.scanMailAttachments(context, settings)),
              (std::vector<std::string>{"~/" + kOutlook, "~/" + kSpark}));

    settings.enabledMailClients = {"spark", "Microsoft Outlook"};  // exact, case-sensitive names
    EXPECT_EQ(pathsOf(scanner.scanMailAttachments(context, settings)), (std::vector<std::string>{"~/" + kOutlook}));

    // An empty set switches the search off; it is not read as "no restriction".
    settings.enabledMailClients.clear();
    EXPECT_TRUE(scanner.scanMailAttachments(context, settings).empty());
}

// A Linux desktop's clients keep their copies per profile or account; each such folder is one
// finding named for its client, and a running client must be closed first.
TEST_F(MailFinderTest, FreedesktopLooksInThunderbirdEvolutionAndGearyFolders) {
    attachment(".thunderbird/abcd.default-release/Attachments/scan.pdf", 4000, old);
    attachment(".thunderbird/zz.work/Attachments/plan.odt", 4000, old);
    // This file and geary.db lie beside the attachment folders, not inside them, and must not lead
    // to a finding.
    attachment(".thunderbird/profiles.ini", 10, old);
    attachment(".cache/evolution/mail/1a2b/folders/INBOX/part.bin", 4000, old);
    attachment(".local/share/geary/ann@example.org/attachments/12/photo.jpg", 4000, old);
    attachment(".local/share/geary/ann@example.org/geary.db", 4000, old);

    // Changes a copy, because the last check needs the context with its first layout.
    auto desktop = context;
    desktop.homeLayout = HomeLayout::freedesktop(home, {});
    const auto found = scannerWithRunning({"geary"}).scanMailAttachments(desktop, settings);
    // The depth of a finding differs by client. Each Thunderbird profile has its own, Evolution's
    // mail cache is one finding with the folder 1a2b inside it, and Geary's stops at attachments
    // so that geary.db next to it is not part of what gets removed.
    EXPECT_EQ(pathsOf(found), (std::vector<std::string>{"~/.thunderbird/abcd.default-release/Attachments",
                                                         "~/.thunderbird/zz.work/Attachments", "~/.cache/evolution/mail",
                                                         "~/.local/share/geary/ann@example.org/attachments"}));
    std::vector<std::string> names;
    for (const auto& mail : found) names.push_back(mail.displayName);
    EXPECT_EQ(names, (std::vector<std::string>{"Thunderbird attachment cache", "Thunderbird attachment cache",
                                               "Evolution attachment cache", "Geary attachment cache"}));
    // By the order checked above, back() is Geary and front() is Thunderbird. One running client
    // therefore changes its own finding and leaves the others open to plain review.
    EXPECT_EQ(found.back().safety, SafetyClassification::safeWithAppClosed) << "geary runs";
    EXPECT_EQ(found.front().safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(MailClientStateDetector::processName("Thunderbird"), "thunderbird");

    // Every client switched off, or the layout as named: none of these folders is looked at.
    auto none = settings;
    none.enabledMailClients.clear();
    // The files on disk are the same for both checks; first only the settings differ from the scan
    // above, then the layout.
    EXPECT_TRUE(scannerWithRunning({}).scanMailAttachments(desktop, none).empty());
    EXPECT_TRUE(scannerWithRunning({}).scanMailAttachments(context, settings).empty());
}

// This desktop's default list names exactly the clients found here, and a list that names some of
// them looks at those alone; a list naming only the Mac clients (what every home once started
// with) still looks at all of this desktop's.
TEST_F(MailFinderTest, FreedesktopFollowsTheNamedClientsOfThisDesktop) {
    // One folder for each of the three clients, so the names found tell exactly which clients were
    // looked for.
    attachment(".thunderbird/abcd.default-release/Attachments/scan.pdf", 4000, old);
    attachment(".cache/evolution/mail/1a2b/folders/INBOX/part.bin", 4000, old);
    attachment(".local/share/geary/ann@example.org/attachments/12/photo.jpg", 4000, old);
    auto desktop = context;
    desktop.homeLayout = HomeLayout::freedesktop(home, {});
    // Reduces a scan to the set of client names, which drops order and repeats and can be compared
    // directly with a settings list.
    const auto clientsFound = [&](const CorvaneSettings& chosen) {
        std::set<std::string> clients;
        for (const auto& mail : scannerWithRunning({}).scanMailAttachments(desktop, chosen)) {
            clients.insert(mail.metadata.at("mailClient"));
        }
        return clients;
    };

    const auto defaults = CorvaneSettings::defaults(HomeLayoutKind::freedesktop);
    // Every client has a file here, so a default name the scan does not know, or a client missing
    // from the defaults, makes the two sets differ.
    EXPECT_EQ(clientsFound(defaults), defaults.enabledMailClients);
    struct Case {
        std::set<std::string> enabled;
        std::set<std::string> found;
    };
    // In {"Geary", "Apple Mail"} one name belongs to this desktop, so it alone decides and the Mac
    // name is ignored. With Mac names only, all three clients are searched. The empty list must be
    // told apart from that case: it names no client of this desktop either, yet finds nothing.
    for (const auto& c : std::vector<Case>{
             {{"Thunderbird"}, {"Thunderbird"}},
             {{"Geary", "Apple Mail"}, {"Geary"}},
             {CorvaneSettings::defaultMailClients(), {"Evolution", "Geary", "Thunderbird"}},
             {{}, {}},
         }) {
        auto chosen = settings;
        chosen.enabledMailClients = c.enabled;
        EXPECT_EQ(clientsFound(chosen), c.found) << ::testing::PrintToString(c.enabled);
    }
}

// Folders are chosen by a word in their name, without regard to case and also inside a longer
// name, as in TRASH-ARCHIVE. Junk.mbox does not match. Trash.mbox does, but is empty, so four
// findings remain: Deleted Messages.mbox, TRASH-ARCHIVE, Inner Trash and Deleted Items.
TEST_F(MailFinderTest, FindsMailTrashFoldersByName) {
    auto deleted = temp.write("home/Library/Mail/V10/ACCOUNT/IMAP/Deleted Messages.mbox/Messages/1.emlx",
                              std::string(3000, 'd'));
    temp.write("home/Library/Mail/V10/ACCOUNT/IMAP/Junk.mbox/Messages/2.emlx", std::string(3000, 'j'));
    temp.mkdir("home/Library/Mail/V10/ACCOUNT/IMAP/Trash.mbox");  // empty: no finding
    auto outlook = temp.write(
        "home/Library/Containers/com.microsoft.Outlook/Data/Library/Application Support/Microsoft/Office/Outlook/"
        "Profiles/Main/Deleted Items/item.olk",
        std::string(2000, 'o'));
    // The only message lies in the inner folder; the outer one holds no file directly and is still
    // expected as a finding.
    temp.write("home/Library/Mail/V10/TRASH-ARCHIVE/Inner Trash/x.emlx", std::string(1000, 'x'));

    auto found = scannerSeeing({}).scanLocalMailTrash(context);
    ASSERT_EQ(found.size(), 4u);
    const auto* messages = findByPath(found, "~/Library/Mail/V10/ACCOUNT/IMAP/Deleted Messages.mbox");
    // Ends the test if the folder was not found, because the following lines read through the
    // pointer.
    ASSERT_TRUE(messages);
    EXPECT_EQ(messages->displayName, "Mail trash: Deleted Messages.mbox");
    EXPECT_EQ(messages->kind, CandidateKind::trash);
    EXPECT_EQ(messages->sizeBytes, allocated(deleted));
    EXPECT_EQ(messages->safety, SafetyClassification::reviewRecommended);
    EXPECT_EQ(messages->behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(messages->reason,
              "Local mail trash can contain messages still needed for recovery. Review before cleanup.");
    EXPECT_EQ(messages->metadata, (Metadata{{"trashType", "mail"}}));
    // A matching folder inside a matching folder is reported too.
    EXPECT_TRUE(findByPath(found, "~/Library/Mail/V10/TRASH-ARCHIVE"));
    EXPECT_TRUE(findByPath(found, "~/Library/Mail/V10/TRASH-ARCHIVE/Inner Trash"));
    // The Outlook root comes after the Mail root.
    EXPECT_EQ(found.back().displayName, "Mail trash: Deleted Items");
    EXPECT_EQ(found.back().sizeBytes, allocated(outlook));
}

// Only the chain a/b/c counts; the hidden folder, the file and the link appear in no result. Depth
// 0 lists the direct subfolders and each further step adds a level: 1 gives a and a/b, 5 gives all
// three. A negative depth or a missing root gives an empty list.
TEST(DirectoryURLs, ListsSubfoldersDepthFirstWithinTheDepth) {
    TempDir temp;
    temp.mkdir("r/a/b/c");
    temp.mkdir("r/.hidden/x");
    temp.write("r/file.txt", "f");
    // If the walk followed this link, it would list the folders below a once more under r/link,
    // and the count of three would not hold.
    std::filesystem::create_directory_symlink(temp / "r/a", temp / "r/link");

    EXPECT_TRUE(CleanScanner::directoryURLs(temp / "r", -1, nullptr).empty());
    EXPECT_EQ(CleanScanner::directoryURLs(temp / "r", 0, nullptr), std::vector<std::filesystem::path>{temp / "r/a"});
    EXPECT_EQ(CleanScanner::directoryURLs(temp / "r", 1, nullptr),
              (std::vector<std::filesystem::path>{temp / "r/a", temp / "r/a/b"}));
    EXPECT_EQ(CleanScanner::directoryURLs(temp / "r", 5, nullptr).size(), 3u);
    EXPECT_TRUE(CleanScanner::directoryURLs(temp / "missing", 5, nullptr).empty());

    // Cancelled before the walk begins, so not even the first folder is listed. The calls above
    // pass nullptr and run without a token.
    ScanCancellationToken cancelled;
    cancelled.cancel();
    EXPECT_TRUE(CleanScanner::directoryURLs(temp / "r", 5, &cancelled).empty());
}

} // namespace
} // namespace corvane
