#pragma once

// Runs the built corvane-bench (CORVANE_BENCH) with a home of the test's own, and the checks the
// command-line tests share.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {

namespace fs = std::filesystem;

// Whether any "<key>Base64" member anywhere in `value` (a string, or a list or map of strings)
// holds `bytes` within its decoded bytes.
bool holdsExactBytes(const nlohmann::json& value, const std::string& bytes);

// Runs the built corvane-bench with a home of the test's own: HOME and the XDG folders point at
// nothing of the real user's, and the layout is the default unless a test sets it.
class BenchCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bench = std::getenv("CORVANE_BENCH");
        if (bench == nullptr || !fs::exists(bench)) GTEST_SKIP() << "CORVANE_BENCH names no built corvane-bench";
        executable = bench;
        environment.set("HOME", temp.path().c_str());
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "CORVANE_HOME_LAYOUT"}) {
            environment.set(name, nullptr);
        }
    }

    ProcessOutput runBench(const std::vector<std::string>& arguments) const {
        return ProcessRunner().run(executable, arguments, 120.0);
    }

    // The command's standard output parsed as JSON; fails the test when it isn't.
    nlohmann::json run(const std::vector<std::string>& arguments) const;

    testing::TempDir temp;
    testing::ScopedEnvironment environment;
    std::string executable;
};

// Every entry below `root` with what it holds (a file's bytes, a link's target, "" for a folder),
// to compare a tree before and after a command.
std::map<std::string, std::string> treeManifest(const fs::path& root);

} // namespace corvane
