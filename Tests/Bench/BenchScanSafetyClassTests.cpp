// `corvane-bench scan` classes a place the same whichever modules it runs and whether or not it
// times them: the modules' safety floors bind in every scan.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Bench/BenchCommandTest.hpp"

namespace corvane {
namespace {

TEST_F(BenchCommandTest, ScanClassesAPlaceAlikeWhicheverModulesRan) {
    temp.write(".cache/pip/http/a/b/c/blob", std::string(64 * 1024, 'p'));
    temp.write(".cache/yarn/v6/npm-left-pad-1.3.0.tgz", std::string(48 * 1024, 'y'));
    temp.write(".cache/huggingface/hub/models--org--tiny/blobs/weights", std::string(96 * 1024, 'w'));
    const std::string system = temp.mkdir("system-root").string();
    const std::map<std::string, std::string> expected = {
        {"~/.cache/pip", "safeWithAppClosed"},
        {"~/.cache/yarn", "safeWithAppClosed"},
        {"~/.cache/huggingface", "reviewRecommended"},
    };
    const std::vector<std::vector<std::string>> moduleChoices = {
        {"--modules", "clean"},
        {"--modules", "clean", "--timings"},
        {"--modules", "clean,localAI"},
        {"--modules", "clean,files,storageMap"},
        {},
    };
    for (const auto& choice : moduleChoices) {
        std::vector<std::string> arguments = {"scan", "--home", temp.path().string(), "--system-root", system,
                                              "--depth", "deep"};
        arguments.insert(arguments.end(), choice.begin(), choice.end());
        const std::string label = choice.empty() ? "every module" : choice[1] + (choice.size() > 2 ? " timed" : "");
        const auto output = run(arguments);
        std::map<std::string, int> listed;
        for (const auto& candidate : output.at("report").at("candidates")) {
            if (!candidate.contains("path") || candidate.at("kind") == "storageNode") continue;
            const auto path = candidate.at("path").get<std::string>();
            const auto found = expected.find(path);
            if (found == expected.end()) continue;
            ++listed[path];
            EXPECT_EQ(candidate.at("safety"), found->second) << path << " by " << candidate.at("module") << ", " << label;
        }
        for (const auto& [path, safety] : expected) EXPECT_GT(listed[path], 0) << path << ", " << label;
    }
}

} // namespace
} // namespace corvane
