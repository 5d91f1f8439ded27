// Files and Local AI after a scan with many findings, in the app's window at sizes it takes and in
// both appearances: each page settles its layout. A layout whose column count follows a width that
// it sets itself keeps asking for another pass, and Qt Quick then prints "Polish loop detected",
// which fails the test as every warning does.

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../LocalAIFindingsFixture.hpp"
#include "../ReviewFixtures.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

// Large files, downloads and duplicate pairs, enough for the results' grouped overview and paging.
std::vector<ScanCandidate> manyFileFindings() {
    std::vector<ScanCandidate> findings;
    const auto add = [&](CandidateKind kind, const std::string& name, std::int64_t bytes, Metadata metadata = {}) {
        auto candidate = reviewtest::reviewCandidate(name, SafetyClassification::reviewRecommended,
                                                     RemovalBehavior::moveToTrash, kind, CorvaneModule::files, bytes);
        candidate.id = "files-" + name;
        candidate.path = "~/Documents/" + name;
        candidate.metadata = std::move(metadata);
        findings.push_back(std::move(candidate));
    };
    for (int i = 0; i < 40; ++i) add(CandidateKind::largeFile, "recording-" + std::to_string(i) + ".mov", 900'000'000 + i);
    for (int i = 0; i < 25; ++i) add(CandidateKind::download, "installer-" + std::to_string(i) + ".deb", 40'000'000 + i);
    for (int i = 0; i < 20; ++i) {
        const std::string group = "group-" + std::to_string(i / 2);
        add(CandidateKind::duplicateFile, "report-" + std::to_string(i) + ".pdf", 12'000'000,
            {{"duplicateGroup", group}, {"duplicateGroupID", group}});
    }
    return findings;
}

// What the local AI scan finds in a home made by the seed-home tool: one small model and pip's cache.
std::vector<ScanCandidate> seededHomeLocalAIFindings() {
    using namespace localaifixture;
    return {
        localAIRenderCache("pip", "pip XDG package cache", 31'457'280, K::aiCache, S::safeWithAppClosed, "pip",
                           "developer-cli", "package-manager-cache", "~/.cache/pip"),
        localAIRenderFinding("tiny", "Ollama Model tiny:latest", 26'214'400, K::aiModelWeight, S::reviewRecommended,
                             B::providerCommand, "~/.ollama/models/manifests/registry.ollama.ai/library/tiny/latest",
                             {{"provider", "Ollama"}, {"artifactCategory", "model-weights"},
                              {"managementAction", "Use ollama rm tiny:latest so Ollama removes the manifest and shared blobs safely."}}),
    };
}

class LayoutSettles : public ::testing::TestWithParam<bool> {};

TEST_P(LayoutSettles, FilesAndLocalAIAtEverySize) {
    ScreenStageOptions options;
    options.moduleFindings[CorvaneModule::files] = manyFileFindings();
    options.moduleFindings[CorvaneModule::localAI] = GetParam() ? localaifixture::localAIRenderFindings()
                                                                : seededHomeLocalAIFindings();
    ScreenStage stage(options);
    ASSERT_TRUE(stage.loaded());
    ASSERT_TRUE(stage.runScan());
    const struct {
        int width;
        int height;
        const char* appearance;
    } sizes[] = {{1440, 900, "light"}, {1024, 640, "dark"}, {1366, 768, "light"}, {1920, 1200, "dark"}, {1200, 800, "light"}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        stage.preferences().setAppearance(QString::fromLatin1(size.appearance));
        stage.window()->resize(size.width, size.height);
        EXPECT_TRUE(QTest::qWaitFor([&] { return stage.window()->contentItem()->width() == size.width; }));
        for (const auto module : {CorvaneModule::files, CorvaneModule::localAI, CorvaneModule::dashboard}) {
            stage.model().setSelectedModule(module);
            stage.settle();
        }
    }
    ui::Theme::instance()->setAppearance(QStringLiteral("light"));
}

// Seven providers with many findings, and a home with one model and one cache.
INSTANTIATE_TEST_SUITE_P(Stores, LayoutSettles, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "SevenProviders" : "OneModelOneCache"; });

} // namespace
} // namespace corvane::app::testing
