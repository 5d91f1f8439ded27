#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ActionExecutorFixture.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ExecutorFixture;
using testing::readFile;
using testing::completed;
using testing::skipped;


ActionExecutionResult run(const ActionExecutor& executor, const ScanCandidate& candidate, bool allowPermanentDelete = false) {
    return executor.execute(candidate, ExecutorFixture::tokenFor(candidate), allowPermanentDelete, false);
}

TEST(ActionExecutorTrash, MovesToTheHomeTrashWithARecordAndASecondRunFindsItAlreadyCleaned) {
    ExecutorFixture fixture;
    const fs::path file = fixture.file("Downloads/x.txt", "x");
    const auto executor = fixture.executor();
    const auto candidate = ExecutorFixture::candidate("x.txt", "~/Downloads/x.txt");

    const auto first = run(executor, candidate);
    EXPECT_EQ(first.status, completed);
    EXPECT_EQ(first.message, "Moved to Trash.");
    EXPECT_FALSE(first.alreadyAbsent);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(readFile(fixture.home / ".local/share/Trash/files/x.txt"), "x");
    const std::string record = readFile(fixture.home / ".local/share/Trash/info/x.txt.trashinfo");
    EXPECT_NE(record.find("Path=" + Trash::percentEncodedPath(file.string()) + "\n"), std::string::npos) << record;

    const auto second = run(executor, candidate);
    EXPECT_EQ(second.status, completed);
    EXPECT_EQ(second.message, "Already cleaned — x.txt is no longer present.");
    EXPECT_TRUE(second.alreadyAbsent);  // nothing moved by this run
}

TEST(ActionExecutorTrash, AFolderTheTrashRefusesIsClearedEntryByEntryWithACountedSummary) {
    ExecutorFixture fixture;
    auto trash = std::make_shared<RecordingTrash>();
    fixture.trash = trash;
    const fs::path folder = fixture.temp.mkdir("home/X");
    for (const char* name : {"a", "b", "c"}) fixture.file(std::string("X/") + name);
    trash->failFor(folder, "it is busy.");
    trash->failFor(folder / "b", "it is locked.");

    const auto result = run(fixture.executor(), ExecutorFixture::candidate("X", "~/X"));
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_EQ(result.message, "Cleared 2 of 3 items inside X; 1 failed. " +
                                  std::string(TrashError(folder / "b", "it is locked.").what()));
    EXPECT_EQ(trash->movedItems(), (std::vector<fs::path>{folder / "a", folder / "c"}));
    EXPECT_EQ(fixture.audit().size(), 1u);  // the fallback's result is recorded once
}

TEST(ActionExecutorTrash, ClearingLeavesSymbolicLinksAndTheirTargetsAlone) {
    ExecutorFixture fixture;
    auto trash = std::make_shared<RecordingTrash>();
    fixture.trash = trash;
    const fs::path folder = fixture.temp.mkdir("home/Links");
    const fs::path target = fixture.file("target.txt", "target");
    fs::create_symlink(target, folder / "one");
    fs::create_symlink(fixture.home, folder / "two");
    trash->failFor(folder, "it is busy.");

    const auto result = run(fixture.executor(), ExecutorFixture::candidate("Links", "~/Links"));
    EXPECT_EQ(result.status, completed);
    EXPECT_EQ(result.message, "Nothing needed clearing inside Links. 2 symbolic links left untouched.");
    EXPECT_TRUE(trash->movedItems().empty());
    EXPECT_TRUE(fs::is_symlink(folder / "one") && fs::is_symlink(folder / "two"));
    EXPECT_EQ(readFile(target), "target");
}

TEST(ActionExecutorRemoval, RemovesATreeWithoutFollowingTheLinksInsideIt) {
    ExecutorFixture fixture;
    const fs::path outside = fixture.temp.write("outside/precious.txt", "precious");
    fixture.file("Cache/deep/er/file.bin", "1");
    fs::create_directory_symlink(outside.parent_path(), fixture.home / "Cache/deep/outside-link");

    const auto result = run(fixture.executor(),
                            ExecutorFixture::candidate("Cache", "~/Cache", RemovalBehavior::removePermanently), true);
    EXPECT_EQ(result.status, completed);
    EXPECT_EQ(result.message, "Removed permanently.");
    EXPECT_FALSE(fs::exists(fixture.home / "Cache"));
    EXPECT_EQ(readFile(outside), "precious");
}

TEST(ActionExecutorQuarantine, MovesUnderAnUpperCaseUuidNameRecordsTheHomeFormAndRestoresIt) {
    ExecutorFixture fixture;
    const fs::path file = fixture.file("Downloads/a.pdf", "%PDF evil");
    auto candidate = ExecutorFixture::candidate("a.pdf", "~/Downloads/a.pdf", RemovalBehavior::quarantine);
    candidate.metadata = {{"signatureID", "sig-1"}, {"threatClass", "trojan"}, {"databaseVersion", "2026.12"}};

    const auto result = run(fixture.executor(), candidate);
    ASSERT_EQ(result.status, completed) << result.message;
    const auto records = fixture.catalogue();
    ASSERT_EQ(records.size(), 1u);
    const auto& record = records.front();
    const fs::path quarantined = record.quarantinePath;
    EXPECT_EQ(result.message, "Moved to Corvane quarantine at " + quarantined.string() + ".");
    EXPECT_EQ(quarantined.parent_path(), fixture.paths.quarantineDirectory());
    const std::string stem = quarantined.stem().string();
    EXPECT_TRUE(isUUID(stem) && asciiUppercased(stem) == stem && quarantined.extension() == ".pdf") << quarantined;
    EXPECT_EQ(readFile(quarantined), "%PDF evil");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(record.originalPath, "~/Downloads/a.pdf");
    EXPECT_EQ(record.displayName, "a.pdf");
    EXPECT_EQ(record.signatureID, "sig-1");
    EXPECT_EQ(record.threatClass, "trojan");
    EXPECT_EQ(record.databaseVersion, "2026.12");
    EXPECT_FALSE(record.trusted || record.ignored || record.falsePositiveSubmitted);
    EXPECT_NE(record.id + ".pdf", quarantined.filename().string());

    const QuarantineStore store(fixture.paths.defaultQuarantineCatalogURL(), fixture.home);
    EXPECT_EQ(store.restore(record.id), file);
    EXPECT_EQ(readFile(file), "%PDF evil");
    EXPECT_TRUE(fixture.catalogue().empty());
}

TEST(ActionExecutorQuarantine, AnItemWithoutExtensionGetsTheBareUuidAndNoEvidence) {
    ExecutorFixture fixture;
    fixture.file("tool", "#!");
    const auto result = run(fixture.executor(), ExecutorFixture::candidate("tool", "~/tool", RemovalBehavior::quarantine));
    ASSERT_EQ(result.status, completed) << result.message;
    const auto record = fixture.catalogue().at(0);
    EXPECT_TRUE(isUUID(fs::path(record.quarantinePath).filename().string())) << record.quarantinePath;
    EXPECT_FALSE(record.signatureID || record.threatClass || record.databaseVersion);
}

TEST(ActionExecutorQuarantine, IsRefusedWithoutACatalogueAndPutsTheItemBackWhenTheRecordCannotBeWritten) {
    {
        ExecutorFixture fixture;
        fixture.withCatalogue = false;
        const fs::path file = fixture.file("a.pdf", "a");
        const auto result = run(fixture.executor(), ExecutorFixture::candidate("a.pdf", "~/a.pdf", RemovalBehavior::quarantine));
        EXPECT_EQ(result.status, ActionExecutionStatus::skipped);
        EXPECT_EQ(result.message, ActionExecutor::quarantineCatalogueRequiredMessage);
        EXPECT_EQ(readFile(file), "a");
        EXPECT_FALSE(fs::exists(fixture.paths.quarantineDirectory()));
    }
    {
        ExecutorFixture fixture;
        const fs::path file = fixture.file("a.pdf", "a");
        // The catalogue's lock cannot be taken, so no record can be written.
        fs::create_directories(StoreFileLock::lockPathFor(fixture.paths.defaultQuarantineCatalogURL()));
        const auto result = run(fixture.executor(), ExecutorFixture::candidate("a.pdf", "~/a.pdf", RemovalBehavior::quarantine));
        EXPECT_EQ(result.status, ActionExecutionStatus::failed);
        EXPECT_TRUE(result.message.ends_with(" a.pdf was put back where it was.")) << result.message;
        EXPECT_EQ(readFile(file), "a");
        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(fixture.paths.quarantineDirectory())) left.push_back(entry.path());
        EXPECT_EQ(left, std::vector<fs::path>{StoreFileLock::lockPathFor(fixture.paths.defaultQuarantineCatalogURL())});
    }
}

TEST(ActionExecutorMoveToFolder, PicksTheNextFreeNumberedName) {
    struct Case {
        const char* item;
        std::vector<std::string> taken;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"notes.txt", {}, "notes.txt"},
        {"notes.txt", {"notes.txt", "notes 2.txt"}, "notes 3.txt"},
        {"archive", {"archive"}, "archive 2"},
        {"photo.tar.gz", {"photo.tar.gz"}, "photo.tar 2.gz"},
    };
    for (const auto& test : cases) {
        ExecutorFixture fixture;
        fixture.file(std::string("Desktop/") + test.item, "moved");
        for (const auto& name : test.taken) fixture.file("Sorted/" + name, "theirs");
        const auto candidate = ExecutorFixture::candidate(test.item, std::string("~/Desktop/") + test.item);
        const auto result = fixture.executor().moveToFolder(candidate, fixture.home / "Sorted",
                                                            ExecutorFixture::tokenFor(candidate));
        const fs::path target = fixture.home / "Sorted" / test.expected;
        EXPECT_EQ(result.status, completed) << test.expected;
        EXPECT_EQ(result.message, "Moved to " + target.string() + ".");
        EXPECT_EQ(readFile(target), "moved") << test.expected;
        for (const auto& name : test.taken) EXPECT_EQ(readFile(fixture.home / "Sorted" / name), "theirs");
        EXPECT_EQ(fixture.audit().size(), 1u);
    }
}

TEST(ActionExecutorMoveToFolder, HasItsOwnGuardChain) {
    ExecutorFixture fixture;
    const fs::path file = fixture.file("a.txt", "a");
    const auto executor = fixture.executor();
    const fs::path destination = fixture.home / "Sorted";

    auto risky = ExecutorFixture::candidate("a.txt", "~/a.txt", RemovalBehavior::moveToTrash, SafetyClassification::highRisk);
    EXPECT_EQ(executor.moveToFolder(risky, destination, ExecutorFixture::tokenFor(risky)).message,
              "Skipped because safety classification is highRisk.");
    const auto plain = ExecutorFixture::candidate("a.txt", "~/a.txt");
    EXPECT_EQ(executor.moveToFolder(plain, destination, std::nullopt).message,
              "Skipped because moving files requires a fresh confirmation token.");
    const auto pathless = ExecutorFixture::candidate("a.txt", std::nullopt);
    EXPECT_EQ(executor.moveToFolder(pathless, destination, ExecutorFixture::tokenFor(pathless)).message,
              "Skipped because this action requires a file path.");
    const auto home = ExecutorFixture::candidate("home", "~");
    EXPECT_EQ(executor.moveToFolder(home, destination, ExecutorFixture::tokenFor(home)).message,
              "Skipped because file actions cannot target a filesystem, volume, users, or home-directory root.");
    EXPECT_EQ(readFile(file), "a");
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_EQ(fixture.audit().size(), 4u);
}

TEST(ActionExecutorClearing, ThePublicEntryGuardsTheFolderAndReportsUnlistableFoldersAsNothing) {
    ExecutorFixture fixture;
    const auto executor = fixture.executor();
    const auto home = ExecutorFixture::candidate("Home", "~", RemovalBehavior::removePermanently);
    const auto refused = executor.clearDirectoryContents(fixture.home, home, ExecutorFixture::tokenFor(home), true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "Skipped because file actions cannot target a filesystem, volume, users, or home-directory root.");
    const auto missing = ExecutorFixture::candidate("missing", "~/missing", RemovalBehavior::removePermanently);
    EXPECT_FALSE(executor.clearDirectoryContents(fixture.home / "missing", missing, ExecutorFixture::tokenFor(missing), true));
    EXPECT_EQ(fixture.audit().size(), 1u);

    fixture.file("Empty/.keep");
    fs::remove(fixture.home / "Empty/.keep");
    const auto emptyFolder = ExecutorFixture::candidate("Empty", "~/Empty", RemovalBehavior::removePermanently);
    const auto empty =
        executor.clearDirectoryContents(fixture.home / "Empty", emptyFolder, ExecutorFixture::tokenFor(emptyFolder), true);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->message, "Nothing left to clear inside Empty.");
}

TEST(ActionExecutorClearing, ThePublicEntryNeedsAFreshTokenForThisFolderAndTheConfirmedBehaviour) {
    enum class Token { none, otherCandidate, alreadyUsed, valid };
    struct Case {
        const char* name;
        RemovalBehavior behavior;
        SafetyClassification safety;
        Token token;
        bool permanently;
        const char* folder;  // below the home folder; the candidate's path is "~/Cache"
        std::string message;
    };
    const std::string tokenRefusal = "Skipped because a fresh confirmation token is required for ";
    const std::vector<Case> cases = {
        {"no token", RemovalBehavior::moveToTrash, SafetyClassification::safeDefault, Token::none, false, "Cache",
         tokenRefusal + "moveToTrash."},
        {"a token of another candidate", RemovalBehavior::removePermanently, SafetyClassification::safeDefault,
         Token::otherCandidate, true, "Cache", tokenRefusal + "removePermanently."},
        {"a token already used", RemovalBehavior::moveToTrash, SafetyClassification::safeDefault, Token::alreadyUsed, false,
         "Cache", tokenRefusal + "moveToTrash."},
        {"blocked", RemovalBehavior::moveToTrash, SafetyClassification::blocked, Token::valid, false, "Cache",
         "Skipped because safety classification is blocked."},
        {"highRisk", RemovalBehavior::moveToTrash, SafetyClassification::highRisk, Token::valid, false, "Cache",
         "Skipped because safety classification is highRisk."},
        {"deleting with a Trash confirmation", RemovalBehavior::moveToTrash, SafetyClassification::safeDefault, Token::valid,
         true, "Cache", ActionExecutor::clearingBehaviourRefusal},
        {"a quarantine confirmation", RemovalBehavior::quarantine, SafetyClassification::safeDefault, Token::valid, false,
         "Cache", ActionExecutor::clearingBehaviourRefusal},
        {"another folder than the confirmed one", RemovalBehavior::moveToTrash, SafetyClassification::safeDefault,
         Token::valid, false, "Documents", ActionExecutor::clearingOtherFolderRefusal},
    };
    for (const auto& test : cases) {
        ExecutorFixture fixture;
        auto trash = std::make_shared<RecordingTrash>();
        fixture.trash = trash;
        const fs::path cache = fixture.file("Cache/a.bin", "cache");
        const fs::path document = fixture.file("Documents/b.txt", "document");
        const auto executor = fixture.executor();
        const auto candidate = ExecutorFixture::candidate("Cache", "~/Cache", test.behavior, test.safety);
        std::optional<ActionConfirmationToken> token;
        if (test.token == Token::valid || test.token == Token::alreadyUsed) token = fixture.confirm(candidate);
        if (test.token == Token::alreadyUsed) token->redeem(candidate, std::chrono::system_clock::now());
        if (test.token == Token::otherCandidate) {
            auto twin = candidate;
            twin.id = makeUUID();
            token = fixture.confirm(twin);
        }

        const auto result = executor.clearDirectoryContents(fixture.home / test.folder, candidate, token, test.permanently);
        ASSERT_TRUE(result) << test.name;
        EXPECT_EQ(result->status, ActionExecutionStatus::skipped) << test.name;
        EXPECT_EQ(result->message, test.message) << test.name;
        EXPECT_EQ(readFile(cache), "cache") << test.name;
        EXPECT_EQ(readFile(document), "document") << test.name;
        EXPECT_TRUE(trash->movedItems().empty()) << test.name;
        EXPECT_EQ(fixture.audit().size(), 1u) << test.name;
    }

    ExecutorFixture fixture;
    const fs::path cache = fixture.file("Cache/a.bin", "cache");
    const auto candidate = ExecutorFixture::candidate("Cache", "~/Cache", RemovalBehavior::removePermanently);
    const auto cleared = fixture.executor().clearDirectoryContents(fixture.home / "Cache", candidate,
                                                                   fixture.confirm(candidate), true);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->message, "Cleared 1 item inside Cache.");
    EXPECT_FALSE(fs::exists(cache));
    EXPECT_TRUE(fs::is_directory(fixture.home / "Cache"));
}

} // namespace
} // namespace corvane
