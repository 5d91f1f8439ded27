// corvane-bench protection DIR: a folder the user names is read whole whatever the depth, and
// what it may not read is named, in the JSON and on stderr, with exit status 1.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Bench/BenchCommandTest.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane {
namespace {

class ProtectionCommandTest : public BenchCommandTest {
protected:
    const std::string marker = MalwareDatabasePayload::defaultLocalDatabase().signatures[0].marker;

    // "path|signatureID" of every row, or "path|error".
    static std::vector<std::string> rows(const nlohmann::json& output) {
        std::vector<std::string> found;
        for (const auto& row : output) {
            found.push_back(row.at("path").get<std::string>() + "|" +
                            (row.contains("error") ? row.at("error") : row.at("signatureID")).get<std::string>());
        }
        return found;
    }
};

TEST_F(ProtectionCommandTest, ANamedFolderIsReadWholeWhateverTheDepth) {
    const auto dir = temp.mkdir("mal");
    const std::string elf = std::string("\x7f" "ELF\x02\x01\x01\x00", 8) + std::string(56, '\0');
    for (const auto& [name, contents] : std::vector<std::pair<std::string, std::string>>{
             {"eicar.com", marker}, {"tool", elf + marker}, {"libx.so", elf + marker}, {"Tool.AppImage", elf + marker},
             {"node_modules/a/b/c/d/e/deep.sh", marker}}) {
        temp.write("mal/" + name, contents);
    }
    const auto deep = run({"protection", dir.string(), "--depth", "deep"});
    ASSERT_EQ(deep.size(), 5u) << deep.dump();
    for (const char* depth : {"quick", "balanced"}) {
        SCOPED_TRACE(depth);
        const auto output = runBench({"protection", dir.string(), "--depth", depth});
        EXPECT_EQ(output.terminationStatus, 0) << output.standardError;
        EXPECT_EQ(rows(nlohmann::json::parse(output.standardOutput)), rows(deep));
        const std::string said = std::string("protection markers (") + (depth == std::string("quick") ? "quick" : "standard") + "): 5 findings";
        EXPECT_NE(output.standardError.find(said), std::string::npos) << output.standardError;
    }
}

// clamscan says "Access denied" and exits 2; the scan never passes what it could not read as clean.
TEST_F(ProtectionCommandTest, EveryUnreadableFileAndFolderIsNamedWithExitOne) {
    const auto dir = temp.mkdir("tree");
    temp.write("tree/open/eicar.com", marker);
    const auto lockedFile = temp.write("tree/sub/eicar.com", marker);
    const auto lockedFolder = temp.mkdir("tree/closed");
    temp.write("tree/closed/inside.sh", marker);
    fs::permissions(dir / "open", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir / "sub", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir / "open/eicar.com", fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(lockedFile, fs::perms::none);
    fs::permissions(lockedFolder, fs::perms::none);
    const std::string outcome = testing::runUnprivileged(temp.path(), [&] {
        const auto output = runBench({"protection", dir.string()});
        std::string said = "status " + std::to_string(output.terminationStatus) + "\n";
        try {
            for (const auto& row : rows(nlohmann::json::parse(output.standardOutput))) said += row + "\n";
        } catch (const std::exception&) {
            said += "no json: " + output.standardOutput + "\n";
        }
        for (const auto& path : {lockedFolder, lockedFile}) {
            const std::string line = "corvane-bench protection: cannot read " + shellQuoted(path.string()) + ": Permission denied";
            said += (output.standardError.find(line) != std::string::npos ? "named " : "unnamed ") + path.filename().string() + "\n";
        }
        // The whole scan of that home says the same.
        const auto whole = runBench({"protection", "--home", dir.string(), "--depth", "deep"});
        said += "whole " + std::to_string(whole.terminationStatus);
        try {
            const auto parsed = nlohmann::json::parse(whole.standardOutput);
            for (const auto& path : parsed.at("unreadable")) said += " " + path.get<std::string>();
        } catch (const std::exception&) {
            said += " no list: " + whole.standardOutput;
        }
        return said + "\n";
    });
    fs::permissions(lockedFile, fs::perms::owner_all);
    fs::permissions(lockedFolder, fs::perms::owner_all);
    EXPECT_EQ(outcome, "status 1\n" + lockedFolder.string() + "|Permission denied\n" + (dir / "open/eicar.com").string() +
                           "|CORVANE.TEST.EICAR\n" + lockedFile.string() + "|Permission denied\nnamed closed\nnamed eicar.com\nwhole 1 " + lockedFolder.string() + " " +
                           lockedFile.string() + "\n");
}

} // namespace
} // namespace corvane
