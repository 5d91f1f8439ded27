// One file against the signature database for the real-time watch.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Protection/GuardSignatureFileScanner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

class RealtimeSignatureFileScannerTest : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path home = temp.mkdir("home");
    MalwareDatabasePayload database = [] {
        MalwareDatabasePayload payload = MalwareDatabasePayload::defaultLocalDatabase();
        payload.signatures.push_back({"CORVANE.TEST.UNKNOWN", "Unknown marker", "UNKNOWN-FIXTURE-MARKER", "unknown-class",
                                      MalwareConfidence::unknown});
        return payload;
    }();
    std::shared_ptr<const GuardScanner> guardScanner = std::make_shared<const GuardScanner>(database);

    const std::string& eicar() const { return database.signatures[0].marker; }
    const std::string& launcher() const { return database.signatures[1].marker; }

    std::vector<std::string> signaturesIn(const std::vector<ScanCandidate>& candidates) const {
        std::vector<std::string> ids;
        for (const auto& candidate : candidates) ids.push_back(candidate.metadata.at("signatureID"));
        return ids;
    }
};

TEST_F(RealtimeSignatureFileScannerTest, AMatchIsAQuarantineProposalWithTheWatchFacts) {
    const auto file = temp.write("home/Downloads/x.sh", "#!/bin/sh\n" + launcher() + launcher() + launcher());
    const GuardSignatureFileScanner scanner(guardScanner);
    const auto candidates = scanner.scan(file, home);
    ASSERT_EQ(candidates.size(), 1u);
    const ScanCandidate& candidate = candidates[0];
    EXPECT_EQ(candidate.module, CorvaneModule::guardModule);
    EXPECT_EQ(candidate.kind, CandidateKind::malwareThreat);
    EXPECT_EQ(candidate.path, "~/Downloads/x.sh");
    EXPECT_EQ(candidate.behavior, RemovalBehavior::quarantine);
    EXPECT_EQ(candidate.reason, GuardSignatureFileScanner::findingReason);
    EXPECT_EQ(candidate.sizeBytes, FileSystemUtilities::metadata(file)->allocatedSize);
    const Metadata expected = {{"signatureID", "CORVANE.LOCAL.SUSPICIOUS-LAUNCHER"},
                               {"threatClass", database.signatures[1].threatClass},
                               {"confidence", std::string(toString(database.signatures[1].confidence))},
                               {"databaseVersion", "local-malware-db-1"},
                               {"scanDepth", "quick"},
                               {"realtimeSource", "fseventsSignatureWatch"}};
    EXPECT_EQ(candidate.metadata, expected);
    EXPECT_EQ(scanner.databaseVersion(), "local-malware-db-1");
}

TEST_F(RealtimeSignatureFileScannerTest, SeveralSignaturesGiveOneCandidateEachInDatabaseOrder) {
    const auto file = temp.write("home/a.txt", "UNKNOWN-FIXTURE-MARKER " + launcher() + " " + eicar());
    const auto candidates = GuardSignatureFileScanner(guardScanner).scan(file, home);
    EXPECT_EQ(signaturesIn(candidates),
              (std::vector<std::string>{"CORVANE.TEST.EICAR", "CORVANE.LOCAL.SUSPICIOUS-LAUNCHER", "CORVANE.TEST.UNKNOWN"}));
    EXPECT_EQ(candidates[2].safety, SafetyClassification::blocked);
    EXPECT_EQ(candidates[2].behavior, RemovalBehavior::quarantine);
}

TEST_F(RealtimeSignatureFileScannerTest, FilesThatAreNotReadGiveNothing) {
    const auto target = temp.write("home/target.sh", launcher());
    const auto link = home / "link.sh";
    std::filesystem::create_symlink(target, link);
    const auto folder = temp.mkdir("home/folder.sh");
    const std::string cut = launcher() + std::string(20, 'a') + "\xC3";
    struct Row {
        const char* name;
        std::filesystem::path file;
        std::int64_t readBytes;
    };
    const std::vector<Row> rows = {
        {"link", link, 1'048'576},
        {"folder", folder, 1'048'576},
        {"missing", home / "missing.sh", 1'048'576},
        {"marker after the prefix", temp.write("home/late.sh", std::string(64, 'a') + launcher()), 64},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(GuardSignatureFileScanner(guardScanner, 26'214'400, row.readBytes).scan(row.file, home).empty())
            << row.name;
    }
    EXPECT_EQ(GuardSignatureFileScanner(guardScanner).scan(target, home).size(), 1u);
    // Bytes that are not UTF-8 are matched as they are.
    EXPECT_EQ(GuardSignatureFileScanner(guardScanner, 26'214'400, static_cast<std::int64_t>(cut.size()))
                  .scan(temp.write("home/cut.sh", cut + "\xA9 tail"), home)
                  .size(),
              1u);
    EXPECT_EQ(GuardSignatureFileScanner(guardScanner).scan(temp.write("home/bad.sh", launcher() + "\xFF"), home).size(), 1u);
}

TEST_F(RealtimeSignatureFileScannerTest, TheSizeCapComparesTheAllocatedSizeInclusively) {
    const auto file = temp.write("home/big.sh", launcher() + std::string(10'000, 'a'));
    const std::int64_t allocated = FileSystemUtilities::metadata(file)->allocatedSize;
    ASSERT_GT(allocated, 0);
    EXPECT_EQ(GuardSignatureFileScanner(guardScanner, allocated, 1'048'576).scan(file, home).size(), 1u);
    EXPECT_TRUE(GuardSignatureFileScanner(guardScanner, allocated - 1, 1'048'576).scan(file, home).empty());
}

} // namespace
} // namespace corvane
