// The executor refuses what the user excluded, whatever form the exclusion was written in, also
// when the exclusion was saved after the item was found and confirmed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ActionExecutorFixture.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "Support/LinkedExclusionForms.hpp"

namespace corvane {
namespace {

using testing::ExecutorFixture;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Saved where the executor reads the user's settings: the home's store under this process's layout.
void saveExclusions(const ExecutorFixture& fixture, std::set<std::string> excludedPaths) {
    CorvaneSettings settings;
    settings.excludedPaths = std::move(excludedPaths);
    SettingsStore(CorvanePaths(fixture.home, HomeLayout::fromProcessEnvironment(fixture.home)).defaultSettingsURL())
        .save(settings);
}

TEST(ActionExclusionGuard, RefusesAnItemAtBelowOrHoldingAnExclusionInAnyWrittenForm) {
    struct Case {
        const char* label;
        std::string itemPath;                       // "~/…", or relative to the home for a full path
        bool fullItemPath;                          // the finding names the item by its full path
        std::function<std::string(const fs::path&)> exclusion;
        std::optional<std::string> refusal;         // nothing: the item is moved
    };
    const auto full = [](std::string rest) { return [rest](const fs::path& home) { return home.string() + rest; }; };
    const auto written = [](std::string text) { return [text](const fs::path&) { return text; }; };
    const Case cases[] = {
        {"full path", "~/.cache/mozilla", false, full("/.cache/mozilla"),
         "Skipped because this item is in an excluded path: ~/.cache/mozilla."},
        {"full path with a trailing slash, item below", "~/.cache/mozilla/cache2", false, full("/.cache/mozilla/"),
         "Skipped because this item is in an excluded path: ~/.cache/mozilla."},
        {"home-relative with a trailing slash, item by its full path", ".cache/mozilla", true,
         written("~/.cache/mozilla/"), "Skipped because this item is in an excluded path: ~/.cache/mozilla."},
        {"dot segments and doubled slashes", "~/.cache/mozilla", false, full("//.cache/x/../mozilla/."),
         "Skipped because this item is in an excluded path: ~/.cache/mozilla."},
        {"an excluded folder inside the item", "~/.cache/vendor", false, written("~/.cache/vendor/logs"),
         "Skipped because this item holds an excluded path: ~/.cache/vendor/logs."},
        {"a sibling sharing the name's start", "~/.cache/mozilla", false, full("/.cache/moz"), std::nullopt},
        {"a relative exclusion names nothing", "~/.cache/mozilla", false, written(".cache/mozilla"), std::nullopt},
    };
    for (const auto& c : cases) {
        ExecutorFixture fixture;
        const std::string rest = c.itemPath.starts_with("~/") ? c.itemPath.substr(2) : c.itemPath;
        fixture.file(rest + "/data.bin");
        fixture.file(".cache/vendor/logs/today.log");
        const auto item = ExecutorFixture::candidate("item", c.fullItemPath ? (fixture.home / rest).string() : c.itemPath);
        const auto token = fixture.confirm(item); // confirmed first: the exclusion comes after the scan
        saveExclusions(fixture, {c.exclusion(fixture.home)});

        const auto result = fixture.executor().execute(item, token, false, false);
        if (c.refusal) {
            EXPECT_EQ(result.status, testing::skipped) << c.label;
            EXPECT_EQ(result.message, *c.refusal) << c.label;
            EXPECT_TRUE(fs::exists(fixture.home / rest / "data.bin")) << c.label;
            EXPECT_TRUE(fs::exists(fixture.home / ".cache/vendor/logs/today.log")) << c.label;
            const auto audit = fixture.audit();
            ASSERT_EQ(audit.size(), 1u) << c.label;
            EXPECT_EQ(audit[0].message, *c.refusal) << c.label;
        } else {
            EXPECT_EQ(result.status, testing::completed) << c.label << ": " << result.message;
            EXPECT_FALSE(fs::exists(fixture.home / rest)) << c.label;
        }
    }
}

// An exclusion names a folder however it is reached: written through a link (to the folder, in
// a parent, with any spelling), it keeps the folder the link leads to, and the folder reached
// through a link is kept by an exclusion written plainly. Nothing follows a link to act.
TEST(ActionExclusionGuard, AnExclusionThroughALinkKeepsTheFolderItLeadsTo) {
    for (const auto& form : testing::linkedExclusionForms()) {
        SCOPED_TRACE(form.label);
        ExecutorFixture fixture;
        testing::makeLinkedFolders(fixture.home);
        fixture.file("Projekte/keep/notizen.txt");
        fixture.file("Projekte/other/entwurf.txt");
        const auto inside = ExecutorFixture::candidate("notizen", "~/Projekte/keep/notizen.txt");
        const auto holder = ExecutorFixture::candidate("Projekte", "~/Projekte");
        const auto free = ExecutorFixture::candidate("entwurf", "~/Projekte/other/entwurf.txt");
        const ConfirmationTokenMap tokens{{inside.id, fixture.confirm(inside)}, {holder.id, fixture.confirm(holder)},
                                          {free.id, fixture.confirm(free)}};
        saveExclusions(fixture, {form.text(fixture.home)});

        const auto results = fixture.executor().execute({inside, holder, free}, tokens, false, false);
        ASSERT_EQ(results.size(), 3u);
        for (const auto& result : results) {
            if (result.candidateID == inside.id) {
                EXPECT_EQ(result.status, testing::skipped);
                EXPECT_EQ(result.message, "Skipped because this item is in an excluded path: " + form.shown + ".");
            } else if (result.candidateID == holder.id) {
                EXPECT_EQ(result.status, testing::skipped);
                EXPECT_EQ(result.message, "Skipped because this item holds an excluded path: " + form.shown + ".");
            } else {
                EXPECT_EQ(result.status, testing::completed) << result.message;
            }
        }
        EXPECT_TRUE(fs::exists(fixture.home / "Projekte/keep/notizen.txt"));
        EXPECT_FALSE(fs::exists(fixture.home / "Projekte/other/entwurf.txt"));
        EXPECT_TRUE(fs::is_symlink(fixture.home / "Desktop/ProjLink"));
    }

    // The other way round: the item named through a link, the exclusion written plainly.
    ExecutorFixture fixture;
    testing::makeLinkedFolders(fixture.home);
    fixture.file("Projekte/keep/notizen.txt");
    saveExclusions(fixture, {"~/Projekte/keep"});
    const auto throughLink = ExecutorFixture::candidate("notizen", "~/Desktop/ProjLink/keep/notizen.txt");
    const auto result = fixture.executor().execute(throughLink, fixture.confirm(throughLink), false, false);
    EXPECT_EQ(result.status, testing::skipped);
    EXPECT_EQ(result.message, "Skipped because this item is in an excluded path: ~/Projekte/keep.");
    EXPECT_TRUE(fs::exists(fixture.home / "Projekte/keep/notizen.txt"));
}

// The link is read when the item runs: one made after the exclusion was saved binds as well.
TEST(ActionExclusionGuard, ReadsTheLinkAsItStandsWhenTheItemRuns) {
    ExecutorFixture fixture;
    fixture.file("Projekte/keep/notizen.txt");
    const auto item = ExecutorFixture::candidate("notizen", "~/Projekte/keep/notizen.txt");
    const auto token = fixture.confirm(item);
    saveExclusions(fixture, {"~/Desktop/ProjLink/keep"});
    testing::makeLinkedFolders(fixture.home);
    const auto result = fixture.executor().execute(item, token, false, false);
    EXPECT_EQ(result.status, testing::skipped) << result.message;
    EXPECT_TRUE(fs::exists(fixture.home / "Projekte/keep/notizen.txt"));
}

// Every way the executor changes a file passes the same guard: a batch, a move into a folder and
// the clearing of a folder's contents.
TEST(ActionExclusionGuard, EveryFileActionRefusesAnExcludedItem) {
    ExecutorFixture fixture;
    fixture.file(".cache/mozilla/cache2/entry");
    fixture.file(".cache/thumbnails/a.png");
    auto excluded = ExecutorFixture::candidate("mozilla", "~/.cache/mozilla");
    const auto kept = ExecutorFixture::candidate("thumbnails", "~/.cache/thumbnails");
    const ConfirmationTokenMap tokens{{excluded.id, fixture.confirm(excluded)}, {kept.id, fixture.confirm(kept)}};
    saveExclusions(fixture, {fixture.home.string() + "/.cache/mozilla/"});
    const auto executor = fixture.executor();

    const auto batch = executor.execute({excluded, kept}, tokens, false, false);
    ASSERT_EQ(batch.size(), 2u);
    for (const auto& result : batch) {
        if (result.candidateID == excluded.id) {
            EXPECT_EQ(result.status, testing::skipped);
            EXPECT_THAT(result.message, HasSubstr("excluded path: ~/.cache/mozilla."));
        } else {
            EXPECT_EQ(result.status, testing::completed) << result.message;
        }
    }
    EXPECT_TRUE(fs::exists(fixture.home / ".cache/mozilla/cache2/entry"));
    EXPECT_FALSE(fs::exists(fixture.home / ".cache/thumbnails"));

    const auto moved = executor.moveToFolder(excluded, fixture.temp.mkdir("elsewhere"), fixture.confirm(excluded));
    EXPECT_EQ(moved.status, testing::skipped);
    EXPECT_THAT(moved.message, HasSubstr("excluded path"));

    const auto cleared = executor.clearDirectoryContents(fixture.home / ".cache/mozilla", excluded,
                                                         fixture.confirm(excluded), false);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, testing::skipped);
    EXPECT_THAT(cleared->message, HasSubstr("excluded path"));
    EXPECT_TRUE(fs::exists(fixture.home / ".cache/mozilla/cache2/entry"));
}

// The guard reads the exclusions as saved at the moment each item runs: one removed since the last
// item no longer holds.
TEST(ActionExclusionGuard, FollowsEverySaveOfTheSettings) {
    ExecutorFixture fixture;
    fixture.file(".cache/mozilla/cache2/entry");
    const auto item = ExecutorFixture::candidate("mozilla", "~/.cache/mozilla");
    const auto executor = fixture.executor();
    saveExclusions(fixture, {"~/.cache/mozilla"});
    EXPECT_EQ(executor.execute(item, fixture.confirm(item), false, false).status, testing::skipped);
    saveExclusions(fixture, {"~/.cache/other", "~/.cache/mozilla/"});
    EXPECT_EQ(executor.execute(item, fixture.confirm(item), false, false).status, testing::skipped);
    saveExclusions(fixture, {"~/.cache/other"});
    const auto moved = executor.execute(item, fixture.confirm(item), false, false);
    EXPECT_EQ(moved.status, testing::completed) << moved.message;
    EXPECT_FALSE(fs::exists(fixture.home / ".cache/mozilla"));
}

} // namespace
} // namespace corvane
