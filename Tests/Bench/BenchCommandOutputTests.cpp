#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A folder whose own name and whose items' names are Latin-1, not UTF-8: the commands that print
// paths must still print JSON that any reader loads, with the exact bytes beside each such path.
class BenchCommandOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bench = std::getenv("CORVANE_BENCH");
        if (bench == nullptr || !fs::exists(bench)) GTEST_SKIP() << "CORVANE_BENCH names no built corvane-bench";
        executable = bench;
        home = temp.mkdir("h\xe9me");
        const std::string marker = MalwareDatabasePayload::defaultLocalDatabase().signatures[0].marker;
        payload = temp.write("h\xe9me/Downloads/caf\xe9.sh", "#!/bin/sh\n" + marker + "\n");
        temp.write("h\xe9me/d\xff/notes.txt", std::string(9000, 'n'));
    }

    // The command's standard output parsed as JSON; fails the test when it isn't.
    nlohmann::json run(const std::vector<std::string>& arguments) const {
        const auto output = ProcessRunner().run(executable, arguments, 120.0);
        EXPECT_EQ(output.terminationStatus, 0) << output.standardError;
        try {
            return nlohmann::json::parse(output.standardOutput);
        } catch (const nlohmann::json::exception& error) {
            ADD_FAILURE() << arguments.front() << " printed no valid JSON: " << error.what();
            return {};
        }
    }

    testing::TempDir temp;
    std::string executable;
    fs::path home;
    fs::path payload;
};

TEST_F(BenchCommandOutputTest, StorageMapPrintsValidJsonWithTheExactBytesOfEveryPath) {
    const auto result = run({"storage-map", home.string()});
    ASSERT_TRUE(result.is_object());
    EXPECT_EQ(requireByteText(result, "folder"), home.string());
    std::vector<std::string> paths;
    for (const auto& row : result.at("preview")) paths.push_back(requireByteText(row, "path"));
    EXPECT_NE(std::find(paths.begin(), paths.end(), "~/d\xff"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "~/Downloads/caf\xe9.sh"), paths.end());
}

TEST_F(BenchCommandOutputTest, ProtectionPrintsValidJsonWithTheExactBytesOfEveryPath) {
    const auto markers = run({"protection", home.string()});
    ASSERT_TRUE(markers.is_array());
    ASSERT_EQ(markers.size(), 1u) << markers.dump();
    EXPECT_EQ(requireByteText(markers[0], "path"), payload.string());

    const auto whole = run({"protection", "--home", home.string(), "--depth", "deep", "--system-root",
                            temp.mkdir("system").string()});
    ASSERT_TRUE(whole.is_object());
    bool found = false;
    for (const auto& candidate : whole.at("candidates")) {
        if (optionalByteText(candidate, "path") == "~/Downloads/caf\xe9.sh") found = true;
    }
    EXPECT_TRUE(found) << whole.dump();
}

} // namespace
} // namespace corvane
