/*
 * Checks the quarantine catalogue from the JSON form of a single record up to moving files back to
 * their original places. The fixture lays out a home folder in a temporary directory with a store
 * bound to it; an item is written to disk first and then recorded, and a restore finds the record
 * by id, moves the file and drops the record. Since loading gives an empty list both for a missing
 * and for an undecodable catalogue, many tests also look at the files themselves. Operations that
 * are refused must leave the catalogue's bytes unchanged, which the tests check by reading them
 * before and after.
 */
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// The stream-buffer iterators copy all bytes, white space included. A file that cannot be opened
// gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A home folder with its quarantine folder and catalogue, as the app lays them out.
struct QuarantineFixture {
    // The members are initialised in this order and each depends on those before it, so temp has
    // to stay first.
    TempDir temp;
    fs::path home = temp.mkdir("home");
    // Only the path is formed here; the folder itself is not created. Tests rely on that to show
    // that loading, or restoring an unknown id, leaves no folder behind.
    fs::path folder = home / "Library/Application Support/Corvane/Quarantine";
    QuarantineStore store{folder / "catalog.json", home};

    // Builds a record in memory and touches neither the catalogue nor the disk. The default time
    // is 2027-01-15T08:00:00Z; tests that depend on order pass their own seconds.
    QuarantineRecord record(std::string originalPath, std::string quarantineName, long long seconds = 1'800'000'000) const {
        QuarantineRecord record;
        record.date = dateFromUnixSeconds(seconds);
        record.originalPath = std::move(originalPath);
        record.quarantinePath = (folder / quarantineName).string();
        record.displayName = "Threat";
        return record;
    }
    // A quarantined item with its record in the catalogue.
    QuarantineRecord quarantined(const std::string& originalPath, const std::string& name = "A1.pdf") const {
        // The temporary folder's write takes a path relative to its root, hence the conversion. It
        // also creates the missing quarantine folder.
        temp.write(fs::relative(folder / name, temp.path()).string(), "payload");
        auto entry = record(originalPath, name);
        store.append(entry);
        return entry;
    }
};

TEST(QuarantineRecord, WritesSortedMembersAndLeavesOutAbsentEvidence) {
    QuarantineRecord record;
    // Given in lower case on purpose: the expected JSON holds the same id in upper case, so
    // writing brings ids to one form.
    record.id = "0d5c8a3e-1111-4222-8333-944445555666";
    record.date = dateFromUnixSeconds(1'800'000'000);
    record.originalPath = "~/Downloads/a.pdf";
    record.quarantinePath = "/q/X.pdf";
    record.displayName = "a.pdf";
    const Json written = Json(record);
    // The whole text is compared, which fixes several rules at once: members are sorted by name,
    // flags are written even when false, and the three optional evidence members are missing
    // altogether.
    EXPECT_EQ(written.dump(), R"({"date":"2027-01-15T08:00:00Z","displayName":"a.pdf","falsePositiveSubmitted":false,)"
                              R"("id":"0D5C8A3E-1111-4222-8333-944445555666","ignored":false,"originalPath":"~/Downloads/a.pdf",)"
                              R"("quarantinePath":"/q/X.pdf","trusted":false})");
    const auto read = written.get<QuarantineRecord>();
    EXPECT_FALSE(read.signatureID || read.threatClass || read.databaseVersion);

    // For an optional member, null means the same as absent. The unknown member "extra" must be
    // ignored and not make the record unreadable.
    Json withNulls = written;
    withNulls["signatureID"] = nullptr;
    withNulls["threatClass"] = "trojan";
    withNulls["extra"] = 1;
    const auto decoded = withNulls.get<QuarantineRecord>();
    EXPECT_FALSE(decoded.signatureID);
    EXPECT_EQ(decoded.threatClass, "trojan");
}

TEST(QuarantineRecord, RefusesRecordsMissingRequiredMembersOrWithBadValues) {
    const Json valid = Json(QuarantineFixture().record("~/a", "A.pdf"));
    // A null value in this list tells the loop to erase the member; other values replace it. A
    // list of pairs, not a map, lets "date" appear twice with different bad values.
    const std::vector<std::pair<std::string, Json>> changes = {
        {"trusted", Json()},          {"ignored", "false"},       {"id", "not-a-uuid"},
        {"date", "2027-01-15T08:00:00.5Z"}, {"date", "yesterday"}, {"originalPath", 3},
    };
    for (const auto& [key, value] : changes) {
        Json broken = valid;
        if (value.is_null()) {
            broken.erase(key);
        } else {
            broken[key] = value;
        }
        // Decoding problems have to surface as CorvaneError, not as an exception type of the JSON
        // library.
        EXPECT_THROW(broken.get<QuarantineRecord>(), CorvaneError) << key << " = " << value.dump();
    }
}

TEST(QuarantineStore, MissingCatalogueLoadsEmptyAndTheFirstAppendCreatesTheFolder) {
    QuarantineFixture fixture;
    EXPECT_TRUE(fixture.store.load().empty());
    // Checked before the first append, because that call creates the folder and would hide one
    // made by loading.
    EXPECT_FALSE(fs::exists(fixture.folder));

    const auto entry = fixture.record("~/Downloads/a.pdf", "A.pdf");
    fixture.store.append(entry);
    EXPECT_EQ(fixture.store.load(), std::vector<QuarantineRecord>{entry});
    EXPECT_EQ(fixture.store.quarantineDirectory(), fixture.folder);
    const std::string bytes = readFile(fixture.store.catalogURL());
    EXPECT_EQ(bytes.front(), '[');
    // Records sit two spaces deep in the root array and their members two more, so the line starts
    // with four spaces.
    EXPECT_NE(bytes.find("\n    \"date\": \"2027-01-15T08:00:00Z\""), std::string::npos) << bytes;
}

TEST(QuarantineStore, LoadsNewestFirstAndKeepsFileOrderForEqualDates) {
    QuarantineFixture fixture;
    const auto older = fixture.record("~/old", "1", 1'000);
    const auto sameA = fixture.record("~/a", "2", 2'000);
    const auto sameB = fixture.record("~/b", "3", 2'000);
    fixture.store.append(sameB);  // the file now lists: sameA, older, sameB (each append goes first)
    fixture.store.append(older);
    fixture.store.append(sameA);
    // Sorting by date has to be stable. From the file order sameA, older, sameB, the two records
    // dated 2,000 move ahead of the one dated 1,000 but keep their places relative to each other.
    const auto loaded = fixture.store.load();
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0], sameA);
    EXPECT_EQ(loaded[1], sameB);
    EXPECT_EQ(loaded[2], older);
}

TEST(QuarantineStore, AnUndecodableCatalogueIsMovedAsideBeforeTheNextAppend) {
    QuarantineFixture fixture;
    auto damaged = Json::array({Json(fixture.record("~/a", "A"))});
    // One record without a required member makes the whole catalogue undecodable; the list is not
    // loaded in part.
    damaged[0].erase("trusted");
    const std::string original = damaged.dump();
    fixture.temp.write(fs::relative(fixture.store.catalogURL(), fixture.temp.path()).string(), original);
    EXPECT_TRUE(fixture.store.load().empty());

    const auto entry = fixture.record("~/b", "B");
    fixture.store.append(entry);
    // The new catalogue starts from an empty list and holds only the appended record. The old
    // content survives solely in the file moved aside.
    EXPECT_EQ(fixture.store.load(), std::vector<QuarantineRecord>{entry});
    std::vector<std::string> asideContents;
    for (const auto& item : fs::directory_iterator(fixture.folder)) {
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test. The rest of the name is chosen by the store.
        if (item.path().filename().string().rfind("catalog.json.unreadable-", 0) == 0) asideContents.push_back(readFile(item.path()));
    }
    EXPECT_EQ(asideContents, std::vector<std::string>{original});
}

TEST(QuarantineStore, FlagsAreSetOnTheRecordAndAnUnknownIdLeavesTheFileAsItWas) {
    QuarantineFixture fixture;
    const auto first = fixture.record("~/a", "A", 1'000);
    const auto second = fixture.record("~/b", "B", 2'000);
    fixture.store.append(first);
    fixture.store.append(second);

    fixture.store.markTrusted(second.id);
    // Ids are matched without regard to case, so a lower-case copy has to find the same record.
    fixture.store.markIgnored(asciiLowercased(first.id));
    fixture.store.markFalsePositiveSubmitted(first.id);
    // Marking the same record twice is meant: setting a flag that is already set must succeed and
    // leave it set.
    fixture.store.markFalsePositiveSubmitted(first.id);
    // Newest first puts the second record at index 0 and the first at index 1, the reverse of the
    // order in which they were created.
    const auto loaded = fixture.store.load();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(loaded[0].trusted);
    EXPECT_FALSE(loaded[0].ignored || loaded[0].falsePositiveSubmitted);
    EXPECT_TRUE(loaded[1].ignored && loaded[1].falsePositiveSubmitted);
    EXPECT_FALSE(loaded[1].trusted);

    const std::string before = readFile(fixture.store.catalogURL());
    try {
        fixture.store.markTrusted(makeUUID());
        FAIL() << "an unknown id was marked";
    } catch (const QuarantineError& error) {
        EXPECT_EQ(error.kind(), QuarantineError::Case::recordNotFound);
    }
    EXPECT_EQ(readFile(fixture.store.catalogURL()), before);
}

TEST(QuarantineStore, RestorePutsTheItemBackCreatingItsFolderAndRemovesTheRecord) {
    QuarantineFixture fixture;
    const auto kept = fixture.quarantined("~/Documents/kept.pdf", "K.pdf");
    // The path passes through a folder that does not exist. Its ".." is resolved in the text,
    // giving Downloads/report.pdf, and Downloads is then created because it is missing as well.
    const auto entry = fixture.quarantined("~/Downloads/nested/../report.pdf", "R.pdf");

    const fs::path restored = fixture.store.restore(entry.id);
    EXPECT_EQ(restored, fixture.home / "Downloads/report.pdf");
    EXPECT_EQ(readFile(restored), "payload");
    EXPECT_FALSE(fs::exists(fixture.folder / "R.pdf"));
    // Only the restored record may go. The one kept beside it shows that the catalogue is
    // rewritten without losing other entries.
    EXPECT_EQ(fixture.store.load(), std::vector<QuarantineRecord>{kept});
}

TEST(QuarantineStore, ItemsWhoseNamesAreNotUtf8AreRecordedAndRestoredToTheExactBytes) {
    QuarantineFixture fixture;
    // Latin-1 names: legitimate on Linux, not UTF-8, so JSON text cannot hold them as they are.
    auto underHome = fixture.quarantined("~/Downloads/caf\xE9 \xFF.pdf", "C.pdf");
    // This path lies under the home folder but is written out in full, so it must be restored as
    // it stands, without expanding a tilde.
    const std::string absolute = (fixture.home / "D\xE9j\xE0/r\xE9sum\xE9.pdf").string();
    // Dated 100 seconds after the other record, so it comes first when loaded. Being appended
    // last, it is also the first entry in the file, which the checks on file[0] depend on.
    auto outsideTilde = fixture.record(absolute, "D.pdf", 1'800'000'100);
    outsideTilde.displayName = "r\xE9sum\xE9.pdf";
    fixture.temp.write(fs::relative(fixture.folder / "D.pdf", fixture.temp.path()).string(), "second");
    // By default nlohmann's json throws when it writes out a string that is not valid UTF-8, so
    // such bytes have to be converted before the catalogue is serialised.
    ASSERT_NO_THROW(fixture.store.append(outsideTilde));

    // A fresh store reads the catalogue from disk: the bytes come back exactly.
    const QuarantineStore reopened{fixture.store.catalogURL(), fixture.home};
    EXPECT_EQ(reopened.load(), (std::vector<QuarantineRecord>{outsideTilde, underHome}));
    const Json file = Json::parse(readFile(fixture.store.catalogURL()));
    // Each invalid byte is written as the three bytes EF BF BD, the UTF-8 form of the replacement
    // character. That keeps the name legible but cannot be undone, so the exact path is stored in
    // a Base64 member of its own, added only where it is needed.
    EXPECT_EQ(file[0].at("displayName"), "r\xEF\xBF\xBDsum\xEF\xBF\xBD.pdf");
    EXPECT_TRUE(file[0].contains("originalPathBase64"));
    EXPECT_FALSE(file[0].contains("quarantinePathBase64"));  // a valid path is written as before

    EXPECT_EQ(reopened.restore(underHome.id), fixture.home / "Downloads/caf\xE9 \xFF.pdf");
    EXPECT_EQ(readFile(fixture.home / "Downloads/caf\xE9 \xFF.pdf"), "payload");
    EXPECT_EQ(reopened.restore(outsideTilde.id), fs::path(absolute));
    EXPECT_EQ(readFile(absolute), "second");
    EXPECT_EQ(reopened.load(), std::vector<QuarantineRecord>{});
}

// Every row describes a restore that must be refused, with the reason it must give. After each one
// the catalogue, the quarantined item and the destination's folder are checked again.
TEST(QuarantineStore, RestoreRefusalsChangeNothingOnDisk) {
    struct Case {
        const char* name;
        std::string originalPath;
        std::string quarantinePath;  // relative to the quarantine folder unless absolute
        QuarantineError::Case expected;
        // Optional setup for rows that need links or files in place first; the empty default is
        // skipped in the loop.
        std::function<void(const QuarantineFixture&)> prepare = {};
    };
    // Two rows show that links are resolved before a path is judged, since "escape/A1.pdf" and
    // "~/tools/..." look harmless as text. A dangling link counts as an existing destination
    // although its target is missing. When the destination exists and the item is missing too, the
    // destination is reported, which fixes the order of the two checks.
    const std::vector<Case> cases = {
        {"the quarantine folder itself", "~/x", ".", QuarantineError::Case::unsafeQuarantinePath},
        {"the catalogue file", "~/x", "catalog.json", QuarantineError::Case::unsafeQuarantinePath},
        {"climbing out through ..", "~/x", "../elsewhere.pdf", QuarantineError::Case::unsafeQuarantinePath},
        {"a relative quarantine path", "~/x", "relative/A1.pdf", QuarantineError::Case::unsafeQuarantinePath},
        {"a link inside the quarantine leading out", "~/x", "escape/A1.pdf", QuarantineError::Case::unsafeQuarantinePath,
         [](const QuarantineFixture& f) {
             f.temp.write("outside/A1.pdf", "theirs");
             fs::create_directory_symlink(f.temp / "outside", f.folder / "escape");
         }},
        {"a system-critical destination", "/System/Library/evil", "A1.pdf", QuarantineError::Case::unsafeRestoreDestination},
        {"a destination reached through a link to /usr/bin", "~/tools/corvane-test-restore-refused", "A1.pdf",
         QuarantineError::Case::unsafeRestoreDestination,
         [](const QuarantineFixture& f) { fs::create_directory_symlink("/usr/bin", f.home / "tools"); }},
        {"a relative destination", "Documents/a.pdf", "A1.pdf", QuarantineError::Case::unsafeRestoreDestination},
        {"the home folder", "~", "A1.pdf", QuarantineError::Case::restoreDestinationExists},
        {"a dangling link at the destination", "~/dangling", "A1.pdf", QuarantineError::Case::restoreDestinationExists,
         [](const QuarantineFixture& f) { fs::create_symlink(f.home / "nowhere", f.home / "dangling"); }},
        {"an existing destination and a missing item", "~/present.txt", "missing.pdf",
         QuarantineError::Case::restoreDestinationExists,
         [](const QuarantineFixture& f) { f.temp.write("home/present.txt", "mine"); }},
        {"a missing item", "~/Documents/a.pdf", "missing.pdf", QuarantineError::Case::quarantinedFileMissing},
    };
    for (const auto& test : cases) {
        QuarantineFixture fixture;
        // The item A1.pdf is present in every row, so the rows about a missing item name a
        // different file, and the other refusals cannot be put down to a missing one. This also
        // creates the quarantine folder, which the setup below may need for placing a link.
        fixture.temp.write(fs::relative(fixture.folder / "A1.pdf", fixture.temp.path()).string(), "payload");
        if (test.prepare) test.prepare(fixture);
        auto entry = fixture.record(test.originalPath, "A1.pdf");
        // Paths that are absolute or begin with "relative" go in unchanged; the rest are joined to
        // the quarantine folder. So "../elsewhere.pdf" becomes a full path that starts inside the
        // folder and climbs out of it.
        entry.quarantinePath = test.quarantinePath.front() == '/' || test.quarantinePath.rfind("relative", 0) == 0
                                   ? test.quarantinePath
                                   : (fixture.folder / test.quarantinePath).string();
        // Appending accepts the bad paths without complaint; the checks belong to restore, which
        // has to treat the catalogue's content as possibly wrong.
        fixture.store.append(entry);
        const std::string catalogue = readFile(fixture.store.catalogURL());

        try {
            const fs::path wrongly = fixture.store.restore(entry.id);
            // Records the failure without leaving the function, so the cleanup below and the
            // remaining rows still run.
            ADD_FAILURE() << test.name << ": restored to " << wrongly;
            std::error_code ignored;
            fs::remove(NoFollowFileOperations::resolvingParentFolders(wrongly), ignored);  // never leave it in /usr/bin
        } catch (const QuarantineError& error) {
            EXPECT_EQ(error.kind(), test.expected) << test.name;
        }
        // The record has to stay after a refusal, otherwise the item would remain in quarantine
        // with nothing pointing to it.
        EXPECT_EQ(readFile(fixture.store.catalogURL()), catalogue) << test.name;
        EXPECT_EQ(readFile(fixture.folder / "A1.pdf"), "payload") << test.name;
        if (fs::exists(fixture.temp / "outside")) {
            EXPECT_EQ(readFile(fixture.temp / "outside/A1.pdf"), "theirs");
        }
        // Two rows name a destination in Documents. The missing item has to be noticed before the
        // destination's folder is created, or an empty folder would be left behind.
        EXPECT_FALSE(fs::exists(fixture.home / "Documents")) << test.name;
    }
}

TEST(QuarantineStore, RestoreOfAnUnknownRecordTouchesNothing) {
    QuarantineFixture fixture;
    try {
        // There is no catalogue at all here, so the lookup runs on an empty list and must report
        // recordNotFound, not a file error, without creating the folder.
        fixture.store.restore(makeUUID());
        FAIL() << "restored an unknown record";
    } catch (const QuarantineError& error) {
        EXPECT_EQ(error.kind(), QuarantineError::Case::recordNotFound);
    }
    EXPECT_FALSE(fs::exists(fixture.folder));
}

} // namespace
} // namespace corvane
