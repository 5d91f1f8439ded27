// From the disk to the provider's own command: a model found by the scan, confirmed by the user,
// is removed by running the Ollama tool found at the policy's places with "rm" and the model as
// two arguments; and the scan's live progress as the one-pass scan shows it.

#include <fstream>
#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "CorvaneCore/Actions/ActionExecutor.hpp"
#include "CorvaneCore/LocalAI/LocalAIScanner.hpp"
#include "CorvaneCore/Scan/WiredModuleScanners.hpp"
#include "LocalAITestSupport.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::LocalAIHome;

// The finding passed to the executor is the one the scanner produced, so the test covers the
// hand-over between the two: the metadata the scan writes must be enough for the executor to build
// its command.
TEST(LocalAIEndToEnd, AConfirmedOllamaFindingRunsOllamaRmWithTheModelAsOneArgument) {
    LocalAIHome fixture;
    fixture.file(".ollama/models/blobs/" + testing::sha256Blob('a'), 30'000);
    fixture.text(".ollama/models/manifests/registry.ollama.ai/library/llama3/8b",
                 testing::ollamaManifestText({{testing::sha256Digest('a'), 30'000}}));
    // A stand-in for the tool that writes down the arguments it was given, one a line.
    const fs::path tool = fixture.temp.write("tools/ollama", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.arguments\"\n");
    // The executor starts the script as a program of its own, which needs the execute permission.
    fs::permissions(tool, fs::perms::owner_all);

    const auto result = LocalAIScanner{}.scan(fixture.context());
    const auto model = std::find_if(result.candidates.begin(), result.candidates.end(), [](const ScanCandidate& c) {
        return c.behavior == RemovalBehavior::providerCommand;
    });
    // A missing finding has to end the test here, because the lines below dereference the
    // iterator.
    ASSERT_NE(model, result.candidates.end());
    EXPECT_EQ(model->displayName, "Ollama Model llama3:8b");
    EXPECT_EQ(model->metadata.at("providerCommand"), "ollama rm llama3:8b");

    LocalAIProviderCommandPolicy policy;
    // The first place does not exist, so the tool is found only if the search goes on to the
    // second entry.
    policy.executableSearchPaths = {(fixture.temp / "tools/missing/ollama").string(), tool.string()};
    const ActionExecutor executor(fixture.temp / "Quarantine", fixture.home, std::nullopt, std::nullopt, policy);
    const auto token = executor.issueConfirmationToken(*model, 300, std::chrono::system_clock::now());
    const auto outcome = executor.execute(*model, token, false, false);
    EXPECT_EQ(outcome.status, ActionExecutionStatus::completed) << outcome.message;
    EXPECT_EQ(outcome.message, "ollama rm llama3:8b completed.");

    std::ifstream written(tool.string() + ".arguments");
    // Reads the whole file up to the default end iterator. If the tool never ran, the stream is
    // not open and the string stays empty, which fails the comparison below.
    const std::string arguments((std::istreambuf_iterator<char>(written)), {});
    // One line per argument: a joined "rm llama3:8b" would give a single line, and a model name
    // split at its colon would give three.
    EXPECT_EQ(arguments, "rm\nllama3:8b\n");
    // The script deletes nothing, so a missing blob would mean that the executor had removed model
    // files itself.
    EXPECT_TRUE(fs::exists(fixture.home / ".ollama/models/blobs" / testing::sha256Blob('a'))) << "no file is touched";

    // Without a confirmation nothing runs.
    fs::remove(tool.string() + ".arguments");
    // The argument file of the first run was deleted just before, so its absence afterwards shows
    // that this second call did not start the tool.
    EXPECT_EQ(executor.execute(*model, std::nullopt, false, false).status, ActionExecutionStatus::skipped);
    EXPECT_FALSE(fs::exists(tool.string() + ".arguments"));
}

TEST(LocalAIEndToEnd, TheOnePassScanShowsRowsAsItemsAndTheScannersWorkText) {
    LocalAIScanProgress measuring;
    measuring.stage = LocalAIScanStage::measuring;
    measuring.scannedArtifacts = 3;
    measuring.totalArtifacts = 110;
    measuring.scannedFilesInArtifact = 2;
    measuring.currentArtifactName = "npm Package cache";
    measuring.currentPath = "/home/u/.npm/a";
    measuring.candidateCount = 1;
    measuring.fractionComplete = 0.4;
    measuring.currentWorkDescription = "Mapping npm Package cache \u00B7 2 files";
    auto live = LocalAIModuleScanner::liveProgress(measuring);
    EXPECT_EQ(live, (VellScanLiveProgress{"/home/u/.npm/a", 3, 110, "Mapping npm Package cache \u00B7 2 files", 1, 0.4}));

    // The stored description still says 2 files, yet the expected text has no count: the live text
    // is put together from the artifact name and the file count, and a count of zero is left out.
    measuring.scannedFilesInArtifact = 0;
    EXPECT_EQ(LocalAIModuleScanner::liveProgress(measuring).currentWorkDescription, "Mapping npm Package cache");

    LocalAIHome fixture;
    fixture.file(".npm/a", 100);
    std::vector<VellScanLiveProgress> published;
    const auto result = LocalAIModuleScanner().scan(fixture.context(), CorvaneSettings{},
                                                    [&](const VellScanLiveProgress& p) { published.push_back(p); });
    ASSERT_EQ(result.candidates.size(), 1u);
    // front() and back() need at least one report.
    ASSERT_FALSE(published.empty());
    EXPECT_EQ(published.front().currentWorkDescription, "Inventorying Local AI locations");
    EXPECT_EQ(published.back().currentWorkDescription, "Finalizing Local AI map");
    EXPECT_EQ(published.back().candidateCount, 1);
}

} // namespace
} // namespace corvane
