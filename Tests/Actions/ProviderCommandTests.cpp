#include <gtest/gtest.h>

#include "ActionExecutorFixture.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::ExecutorFixture;
using testing::TempDir;

ScanCandidate modelRow(const std::string& model, std::optional<std::string> recordedCommand = std::nullopt) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::localAI;
    candidate.kind = CandidateKind::userCache;
    candidate.displayName = model;
    candidate.behavior = RemovalBehavior::providerCommand;
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.metadata = {{"provider", "Ollama"}, {"providerModelID", model}};
    if (recordedCommand) candidate.metadata["providerCommand"] = *recordedCommand;
    return candidate;
}

// Four search places inside a temporary folder, standing for the tool's fixed places.
struct ToolPlaces {
    TempDir temp;
    std::vector<std::string> places = {(temp / "opt/ollama").string(), (temp / "local/ollama").string(),
                                       (temp / "usr/ollama").string(), (temp / "app/ollama").string()};

    std::string install(std::size_t index) const {
        temp.write(fs::relative(places[index], temp.path()).string(), "#!/bin/sh\n");
        fs::permissions(places[index], fs::perms::owner_all);
        return places[index];
    }
    LocalAIProviderCommandPolicy policy(bool allowOverride = false) const {
        return LocalAIProviderCommandPolicy{allowOverride, places};
    }
};

TEST(ProviderCommandPolicy, ModelReferencesAreLettersNumbersAndFiveMarksOfAtMost256Characters) {
    std::string accented;
    for (int i = 0; i < 256; ++i) accented += "é";
    const struct {
        std::string reference;
        bool safe;
    } cases[] = {
        {"library/llama3:8b", true},
        {std::string(256, 'a'), true},
        {std::string(257, 'a'), false},
        {accented, true},
        {accented + "e\xCC\x81", false},        // a 257th character, made of two code points
        {"mod\xC3\xA8le-\xD9\xA3.q4_0", true},  // accented letter and an Arabic-Indic digit
        {"", false},
        {"llama 3", false},
        {"llama3;rm", false},
        {"a|b", false}, {"a&b", false}, {"$x", false}, {"a+b", false}, {"~x", false}, {"a*b", false},
        {"a\\b", false}, {"a\"b", false}, {"a\nb", false}, {"\xF0\x9F\x98\x80", false}, {"\xC3", false},
        {"-h", false}, {"-rf:latest", false}, {"--help", false}, {"llama3:8b-q4", true}, {"owner/-x:1", true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(LocalAIProviderCommandPolicy::isSafeOllamaModelReference(test.reference), test.safe) << test.reference;
    }
}

TEST(ProviderCommandPolicy, PlansOllamaRmWithTheFirstToolFoundAtTheFixedPlaces) {
    ToolPlaces tools;
    fs::create_directories(tools.places[1]);  // a folder named ollama is passed over
    const std::string tool = tools.install(2);
    tools.install(3);
    const auto policy = tools.policy();

    const auto plan = policy.plan(modelRow("library/llama3:8b"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(*plan, (ProviderCommandExecutionPlan{tool, {"rm", "library/llama3:8b"}, "ollama rm library/llama3:8b"}));
    EXPECT_TRUE(policy.plan(modelRow("llama3", "ollama rm llama3")));

    auto lowerProvider = modelRow("llama3");
    lowerProvider.metadata["provider"] = "ollama";
    auto trashRow = modelRow("llama3");
    trashRow.behavior = RemovalBehavior::moveToTrash;
    auto otherModule = modelRow("llama3");
    otherModule.module = CorvaneModule::clean;
    for (const auto& refused : {modelRow("llama3", "ollama rm  llama3"), modelRow("llama 3"), lowerProvider, trashRow, otherModule}) {
        EXPECT_FALSE(policy.plan(refused)) << refused.metadata.at("providerModelID");
    }
    EXPECT_FALSE(ToolPlaces().policy().plan(modelRow("llama3")));  // no tool anywhere: PATH is never asked
}

TEST(ProviderCommandPolicy, AnOverrideCountsOnlyWhenAllowedAbsoluteAndNamedOllama) {
    ToolPlaces tools;
    const std::string fixed = tools.install(0);
    TempDir other;
    const std::string override = other.write("bin/ollama", "#!/bin/sh\n").string();
    fs::permissions(override, fs::perms::owner_all);
    const std::string misnamed = other.write("bin/ollama-tool", "#!/bin/sh\n").string();
    fs::permissions(misnamed, fs::perms::owner_all);

    const auto executableFor = [&](bool allow, const std::string& value) {
        auto candidate = modelRow("llama3");
        candidate.metadata["providerCommandExecutable"] = value;
        const auto plan = tools.policy(allow).plan(candidate);
        return plan ? plan->executablePath : std::string();
    };
    EXPECT_EQ(executableFor(false, override), fixed);
    EXPECT_EQ(executableFor(true, override), override);
    EXPECT_EQ(executableFor(true, misnamed), fixed);
    EXPECT_EQ(executableFor(true, "bin/ollama"), fixed);
}

TEST(ProviderCommandExecution, ReportsTheToolsOutcomeInItsOwnWords) {
    const struct {
        ProcessOutput output;
        ActionExecutionStatus status;
        std::string message;
    } cases[] = {
        {{0, "deleted 'llama3'\n", ""}, ActionExecutionStatus::completed, "ollama rm llama3 completed."},
        {{1, "Error: model 'llama3' not found\n", ""}, ActionExecutionStatus::failed,
         "ollama rm llama3 failed: Error: model 'llama3' not found"},
        {{1, "ignored", "  Error: server not responding\n\n"}, ActionExecutionStatus::failed,
         "ollama rm llama3 failed: Error: server not responding"},
        {{1, "", ""}, ActionExecutionStatus::failed, "ollama rm llama3 failed: "},
        {{-2, "", "Process timed out after 300.0 second(s): ollama rm llama3"}, ActionExecutionStatus::failed,
         "ollama rm llama3 failed: Process timed out after 300.0 second(s): ollama rm llama3"},
    };
    for (const auto& test : cases) {
        ToolPlaces tools;
        const std::string tool = tools.install(1);
        ExecutorFixture fixture;
        fixture.providerPolicy = tools.policy();
        fixture.runner->script(tool, {"rm", "llama3"}, test.output);
        const auto candidate = modelRow("llama3", "ollama rm llama3");

        const auto result = fixture.executor().execute(candidate, ExecutorFixture::tokenFor(candidate), false, false);
        EXPECT_EQ(result.status, test.status);
        EXPECT_EQ(result.message, test.message);
        EXPECT_EQ(fixture.runner->invocations(),
                  (std::vector<ProcessInvocation>{{tool, {"rm", "llama3"}, ActionExecutor::providerCommandTimeoutSeconds}}));
    }
}

TEST(ProviderCommandExecution, ARejectedCommandIsSkippedNamingWhatTheScannerProposed) {
    ExecutorFixture fixture;  // no tool at the real fixed places is assumed: the policy's places are empty
    fixture.providerPolicy.executableSearchPaths.clear();
    auto named = modelRow("llama3", "ollama rm llama3");
    auto unnamed = modelRow("llama3");
    const auto executor = fixture.executor();
    EXPECT_EQ(executor.execute(named, ExecutorFixture::tokenFor(named), false, false).message,
              "Skipped because ollama rm llama3 is not a supported or available provider-managed cleanup command.");
    EXPECT_EQ(executor.execute(unnamed, ExecutorFixture::tokenFor(unnamed), false, false).message,
              "Skipped because provider command is not a supported or available provider-managed cleanup command.");
    EXPECT_TRUE(fixture.runner->invocations().empty());
}

} // namespace
} // namespace corvane
