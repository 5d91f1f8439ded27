#pragma once

// Runs the built corvane-bench (CORVANE_BENCH) with a home of the test's own, and the checks the
// command-line tests share.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

namespace corvane {

namespace fs = std::filesystem;

// Whether any "<key>Base64" member anywhere in `value` (a string, or a list or map of strings)
// holds `bytes` within its decoded bytes.
inline bool holdsExactBytes(const nlohmann::json& value, const std::string& bytes) {
    const auto decodedHolds = [&](const nlohmann::json& encoded) {
        if (!encoded.is_string()) return false;
        const auto decoded = decodeBase64(encoded.get<std::string>());
        return decoded && decoded->find(bytes) != std::string::npos;
    };
    if (value.is_array()) {
        for (const auto& element : value) {
            if (holdsExactBytes(element, bytes)) return true;
        }
    }
    if (!value.is_object()) return false;
    for (const auto& [key, member] : value.items()) {
        if (key.ends_with("Base64")) {
            if (decodedHolds(member)) return true;
            if (member.is_array() || member.is_object()) {
                for (const auto& element : member) {
                    if (decodedHolds(element)) return true;
                }
            }
        }
        if (holdsExactBytes(member, bytes)) return true;
    }
    return false;
}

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
    nlohmann::json run(const std::vector<std::string>& arguments) const {
        const auto output = runBench(arguments);
        EXPECT_EQ(output.terminationStatus, 0) << arguments.front() << ": " << output.standardError;
        try {
            return nlohmann::json::parse(output.standardOutput);
        } catch (const nlohmann::json::exception& error) {
            ADD_FAILURE() << arguments.front() << " printed no valid JSON: " << error.what();
            return {};
        }
    }

    testing::TempDir temp;
    testing::ScopedEnvironment environment;
    std::string executable;
};

// Every entry below `root` with what it holds (a file's bytes, a link's target, "" for a folder),
// to compare a tree before and after a command.
inline std::map<std::string, std::string> treeManifest(const fs::path& root) {
    std::map<std::string, std::string> manifest;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        const auto& path = it->path();
        std::string held;
        if (it->is_symlink()) {
            held = "-> " + fs::read_symlink(path, error).string();
        } else if (it->is_regular_file()) {
            std::ifstream in(path, std::ios::binary);
            held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        manifest[path.lexically_relative(root).string()] = std::move(held);
    }
    return manifest;
}

} // namespace corvane
