// The local AI panel in the module screen's slot, in its snapshot state: seven providers, nine
// findings and nine command-line and editor caches, light and dark. Each capture is written as
// localAI-panel-<appearance>.png and its visible texts, in item-tree order, must equal the text
// fixture of the same name (CORVANE_UPDATE_LOCAL_AI_FIXTURES=1 writes the fixtures instead). The
// tiles' buttons must reach the panel's publisher only where they are enabled, and outside text
// must show literally.

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelPresenter.hpp"
#include "CorvaneApp/ModuleScreen/Panels/LocalAIPanelVariant.hpp"
#include "RenderSupport.hpp"
#include "TextFixtures.hpp"

namespace corvane::app {
namespace {

using ui::testing::RenderedScene;
using S = SafetyClassification;
using B = RemovalBehavior;
using K = CandidateKind;

ScanCandidate localAIRenderFinding(const std::string& id, const std::string& name, std::int64_t bytes, K kind, S safety,
                                   B behavior, std::optional<std::string> path, Metadata metadata) {
    ScanCandidate candidate;
    candidate.id = id;
    candidate.module = CorvaneModule::localAI;
    candidate.kind = kind;
    candidate.displayName = name;
    candidate.path = std::move(path);
    candidate.sizeBytes = bytes;
    candidate.safety = safety;
    candidate.behavior = behavior;
    candidate.reason = "Found by the local AI scan.";
    candidate.metadata = std::move(metadata);
    return candidate;
}

ScanCandidate localAIRenderCache(const std::string& id, const std::string& name, std::int64_t bytes, K kind, S safety,
                                 const std::string& provider, const std::string& toolType, const std::string& role,
                                 const std::string& path) {
    Metadata metadata{{"provider", provider}, {"artifactCategory", "cli-editor-cache"}, {"toolType", toolType},
                      {"cacheRole", role}};
    if (kind == K::aiPromptHistory || safety == S::highRisk) {
        metadata["wipePrompt"] = "Holds prompts or workspace state: export what you need before wiping.";
    }
    return localAIRenderFinding(id, name, bytes, kind, safety, B::moveToTrash, path, metadata);
}

std::vector<ScanCandidate> localAIRenderFindings() {
    const auto model = [](const std::string& provider, const char* action) {
        return Metadata{{"provider", provider}, {"artifactCategory", "model-weights"}, {"managementAction", action}};
    };
    return {
        localAIRenderFinding("llama", "llama3.1:8b", 4'920'000'000, K::aiModelWeight, S::reviewRecommended, B::providerCommand,
                             "~/.ollama/models/blobs/sha256-8eeb52df", model("Ollama", "Remove with ollama rm llama3.1:8b.")),
        localAIRenderFinding("mistral", "mistral:7b", 4'110'000'000, K::aiModelWeight, S::reviewRecommended, B::providerCommand,
                             "~/.ollama/models/blobs/sha256-ff82381e", model("Ollama", "Remove with ollama rm mistral:7b.")),
        localAIRenderFinding("qwen", "Qwen2.5-7B-Instruct-GGUF", 4'680'000'000, K::aiModelWeight, S::reviewRecommended,
                             B::moveToTrash, "~/.lmstudio/models/Qwen/Qwen2.5-7B-Instruct-GGUF",
                             model("LM Studio", "Delete the model from LM Studio's My Models list.")),
        localAIRenderFinding("hub", "Hub cache", 2'300'000'000, K::aiCache, S::safeDefault, B::moveToTrash, "~/.cache/huggingface/hub",
                             {{"provider", "Hugging Face"}, {"artifactCategory", "generated-cache"}}),
        localAIRenderFinding("datasets", "datasets", 800'000'000, K::aiCache, S::safeWithAppClosed, B::moveToTrash,
                             "~/.cache/huggingface/datasets", {{"provider", "Hugging Face"}, {"artifactCategory", "generated-cache"}}),
        localAIRenderFinding("conversations", "<b>conversations</b>", 12'000'000, K::aiPromptHistory, S::highRisk,
                             B::moveToTrash, "~/.lmstudio/conversations",
                             {{"provider", "LM Studio"}, {"artifactCategory", "prompt-history"}}),
        localAIRenderFinding("chroma", "chroma.sqlite3", 300'000'000, K::vectorDatabase, S::highRisk, B::revealOnly,
                             "~/chroma/chroma.sqlite3", {{"provider", "Chroma"}, {"artifactCategory", "vector-database"}}),
        localAIRenderFinding("threads", "Jan threads", 40'000'000, K::aiPromptHistory, S::reviewRecommended, B::revealOnly,
                             "~/jan/threads", {{"provider", "Jan"}, {"artifactCategory", "prompt-history"}}),
        localAIRenderFinding("runner", "Ollama runner", 1'000'000'000, K::aiCache, S::blocked, B::moveToTrash, std::nullopt,
                             {{"provider", "Ollama"}}),
        localAIRenderCache("projects", "Claude Code projects", 640'000'000, K::aiPromptHistory, S::highRisk, "Claude Code",
                           "cli", "session-transcripts", "~/.claude/projects"),
        localAIRenderCache("statsig", "Claude Code statsig", 12'000'000, K::aiCache, S::safeWithAppClosed, "Claude Code",
                           "cli", "telemetry-cache", "~/.claude/statsig"),
        localAIRenderCache("cursor", "Cursor cache", 1'200'000'000, K::aiCache, S::safeWithAppClosed, "Cursor",
                           "code-editor", "editor-cache", "~/.config/Cursor/Cache"),
        localAIRenderCache("workspace", "Cursor workspaceStorage", 350'000'000, K::aiCache, S::highRisk, "Cursor",
                           "code-editor", "workspace-state", "~/.config/Cursor/User/workspaceStorage"),
        localAIRenderCache("jan-cache", "Jan app cache", 220'000'000, K::aiCache, S::safeWithAppClosed, "Jan", "ai-app",
                           "app-cache", "~/.cache/jan"),
        localAIRenderCache("snapshots", "Claude Code shell snapshots", 3'000'000, K::aiCache, S::safeWithAppClosed,
                           "Claude Code", "cli", "shell-snapshots", "~/.claude/shell-snapshots"),
        localAIRenderCache("logs", "Cursor logs", 90'000'000, K::aiCache, S::safeWithAppClosed, "Cursor", "code-editor",
                           "logs", "~/.config/Cursor/logs"),
        localAIRenderCache("extensions", "Cursor extensions cache", 500'000'000, K::aiCache, S::safeWithAppClosed, "Cursor",
                           "code-editor", "extension-cache", "~/.cursor/extensions/.cache"),
        localAIRenderCache("todos", "Claude Code todos", 1'000'000, K::aiPromptHistory, S::reviewRecommended, "Claude Code",
                           "cli", "task-lists", "~/.claude/todos"),
    };
}

QVariantMap localAIRenderProperties() {
    const auto presentation = LocalAIPanelPresenter::present({localAIRenderFindings(), "en_US", {"en_US", "UTC"}, false});
    return {{QStringLiteral("panel"), localAIPanelVariant(presentation)}};
}

void localAIFindAll(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (!item->isVisible()) return;
    if (item->objectName() == name) found.append(item);
    for (QQuickItem* child : item->childItems()) localAIFindAll(child, name, found);
}

QList<QQuickItem*> localAIItems(const RenderedScene& scene, const QString& name) {
    QList<QQuickItem*> found;
    localAIFindAll(scene.root(), name, found);
    return found;
}

QStringList localAICalls(const RenderedScene& scene) {
    return qvariant_cast<QObject*>(scene.root()->property("standIn"))->property("calls").toStringList();
}

class LocalAIPanelRender : public ::testing::TestWithParam<const char*> {};

TEST_P(LocalAIPanelRender, MatchesItsFixture) {
    const QString appearance = QString::fromLatin1(GetParam());
    RenderedScene scene(QStringLiteral("localAI"), appearance, localAIRenderProperties());
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.parkPointer();
    const QImage image = scene.grab(false);
    ASSERT_FALSE(image.isNull());
    const QString name = QStringLiteral("localAI-panel-") + appearance;
    if (const char* output = std::getenv("CORVANE_RENDER_OUTPUT"); output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        image.save(QString::fromLocal8Bit(output) + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    const QStringList texts = ui::testing::visibleTextItemTexts(scene.window()->contentItem());
    ui::testing::expectTextFixture("CORVANE_LOCAL_AI_FIXTURES", "CORVANE_UPDATE_LOCAL_AI_FIXTURES", name,
                                   QJsonArray::fromStringList(texts));
    // Six provider tiles of seven, eight queued findings, eight of nine caches, seven map tiles.
    EXPECT_EQ(localAIItems(scene, QStringLiteral("localAIProviderTile")).size(), 6);
    EXPECT_EQ(localAIItems(scene, QStringLiteral("localAIActionTile")).size(), 8);
    EXPECT_EQ(localAIItems(scene, QStringLiteral("cliEditorCacheTile")).size(), 8);
    EXPECT_EQ(localAIItems(scene, QStringLiteral("localAIMapTile")).size(), 7);
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>conversations</b>")));
}

INSTANTIATE_TEST_SUITE_P(Appearances, LocalAIPanelRender, ::testing::Values("light", "dark"));

TEST(LocalAIPanelControls, EnabledButtonsReachThePublisher) {
    RenderedScene scene(QStringLiteral("localAI"), QStringLiteral("light"), localAIRenderProperties());
    ASSERT_TRUE(scene.loaded()) << scene.errors().toStdString();
    scene.grab(false);
    const auto primaries = localAIItems(scene, QStringLiteral("localAIPrimary"));
    const auto reveals = localAIItems(scene, QStringLiteral("localAIReveal"));
    ASSERT_EQ(primaries.size(), 8);
    ASSERT_EQ(reveals.size(), 8);
    // The queue: projects, workspace, chroma (reveal only), conversations, ...
    EXPECT_TRUE(primaries[0]->isEnabled());
    EXPECT_FALSE(primaries[2]->isEnabled());
    const auto click = [&](QQuickItem* item) {
        QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, scene.centerOf(item).toPoint());
        scene.parkPointer();
    };
    click(primaries[0]);
    click(primaries[2]);
    click(reveals[2]);
    EXPECT_EQ(localAICalls(scene), (QStringList{QStringLiteral("trash:projects"), QStringLiteral("reveal:chroma")}));
}

} // namespace
} // namespace corvane::app
