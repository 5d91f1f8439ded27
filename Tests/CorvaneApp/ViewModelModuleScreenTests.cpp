// The module screen over the real view model: after a scan the selected module's screen counts the
// report's findings; a tool of the grid narrows Safe, Review and Blocked (and the listed findings)
// but not Findings; leaving the scope says so and shows everything again; an unknown tool does
// nothing; the published value follows a change of module.

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include "CorvaneApp/ModuleScreen/ModuleScreenPublisher.hpp"
#include "CorvaneApp/VellScanScreen/ReviewScreensPublisher.hpp"
#include "ViewModelOperationsFixture.hpp"

namespace corvane::app {
namespace {

using ModuleScreenModelTest = vmtest::OperationsFixture;

TEST_F(ModuleScreenModelTest, ToolScopeNarrowsTheScreenUntilItIsLeft) {
    auto trashItem = cacheFinding("bin-item", 500);
    trashItem.kind = CandidateKind::trash;
    trashItem.safety = SafetyClassification::reviewRecommended;
    scanner->set({cacheFinding("a", 1000), cacheFinding("b", 2000), trashItem});
    auto model = makeModel();
    const AppScreens screens(*model);
    ASSERT_TRUE(scan(*model));
    model->setSelectedModule(CorvaneModule::clean);
    const auto& publisher = screens.moduleScreenPublisher();

    auto p = publisher.presentation();
    EXPECT_EQ(p.page, ModulePage::surface);
    EXPECT_EQ(p.hero.stats[0].count, 3);
    EXPECT_EQ(p.hero.stats[1].count, 2); // the two caches are safe
    EXPECT_EQ(p.results.body, ModuleResultsBody::list);
    EXPECT_EQ(screens.reviews().index(QStringLiteral("clean"))->size(), 3u);

    model->launchToolNamed(QStringLiteral("trash-bins"));
    ASSERT_TRUE(model->activeToolLaunch());
    QCoreApplication::processEvents();
    p = publisher.presentation();
    EXPECT_EQ(p.banner.toolID, "trash-bins");
    EXPECT_EQ(p.hero.stats[0].count, 3); // Findings is never narrowed
    EXPECT_EQ(p.hero.stats[1].count, 0);
    EXPECT_EQ(p.results.eyebrow, "Tool-scoped findings");
    EXPECT_EQ(screens.reviews().index(QStringLiteral("clean"))->size(), 1u);

    model->exitToolScope();
    QCoreApplication::processEvents();
    EXPECT_FALSE(model->activeToolLaunch());
    EXPECT_EQ(model->actionExecutionMessage(),
              "Exited the guided tool scope \u2014 all findings for this surface are shown again.");
    p = publisher.presentation();
    EXPECT_TRUE(p.banner.toolID.empty());
    EXPECT_EQ(p.hero.stats[1].count, 2);
    EXPECT_EQ(screens.reviews().index(QStringLiteral("clean"))->size(), 3u);

    // An id the catalogue lacks launches nothing.
    model->launchToolNamed(QStringLiteral("no-such-tool"));
    EXPECT_FALSE(model->activeToolLaunch());
}

TEST_F(ModuleScreenModelTest, PublishedValueFollowsTheSelectedModule) {
    auto model = makeModel();
    const AppScreens screens(*model);
    model->setSelectedModule(CorvaneModule::tune);
    EXPECT_EQ(screens.moduleScreen().value(QStringLiteral("title")).toString(), "Tune");
    EXPECT_EQ(screens.moduleScreen().value(QStringLiteral("page")).toString(), "surface");
    model->setSelectedModule(CorvaneModule::monitor);
    EXPECT_EQ(screens.moduleScreen().value(QStringLiteral("page")).toString(), "monitor");
    // Without a scan the hero waits and the results offer the scan.
    model->setSelectedModule(CorvaneModule::files);
    const auto results = screens.moduleScreen().value(QStringLiteral("results")).toMap();
    EXPECT_EQ(results.value(QStringLiteral("body")).toString(), "empty");
    EXPECT_EQ(results.value(QStringLiteral("empty")).toMap().value(QStringLiteral("actionTitle")).toString(), "Scan Files");
}

} // namespace
} // namespace corvane::app
