/*
 * Checks two small decisions made from outside text: which module a corvane link may open, and
 * which appearance results from a forced and a stored value. The link tests start from the
 * grammar, then narrow the accepted modules by edition and by whether a page exists, and finally
 * compare the accepted set with the sidebar's rows. The edition is shared state that the link
 * parser reads for itself, so a test sets it through a scoped object before it parses anything.
 */
#include "CorvaneApp/Model/AppearanceChoice.hpp"
#include "CorvaneApp/Model/CorvaneDeepLink.hpp"
#include "CorvaneApp/Shell/ShellPresenter.hpp"

#include <QtCore/QString>

#include <set>

#include <gtest/gtest.h>

#include "CorvaneCore/Foundation/DistributionPolicy.hpp"

namespace corvane::app {
namespace {

// Scheme and host match in any case, the module name does not. The first non-empty path segment
// counts: "//clean/x?y#z" gives clean, with the later segment, query and fragment ignored. Percent
// codes are decoded first, so "cl%65an" reads as clean. With three slashes the host is empty and
// the link is refused.
TEST(CorvaneDeepLinkParsing, AcceptsOnlyTheModuleLinkGrammar) {
    const struct {
        const char* link;
        std::optional<CorvaneModule> module;
    } cases[] = {
        {"corvane://module/clean", CorvaneModule::clean},
        {"CORVANE://MODULE/clean", CorvaneModule::clean},
        {"corvane://module//clean/x?y#z", CorvaneModule::clean},
        {"corvane://module/clean/", CorvaneModule::clean},
        {"corvane://module/cl%65an", CorvaneModule::clean},
        {"corvane://module/dashboard", CorvaneModule::dashboard},
        {"corvane://module/Clean", std::nullopt},
        {"corvane://module/CLEAN", std::nullopt},
        {"corvane://module/", std::nullopt},
        {"corvane://module", std::nullopt},
        {"corvane:///clean", std::nullopt},
        {"corvane://modules/clean", std::nullopt},
        {"https://module/clean", std::nullopt},
        {"corvane://module/nothing", std::nullopt},
        {"", std::nullopt},
        {"not a link at all", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(CorvaneDeepLink::module(QString::fromUtf8(c.link)), c.module);
    }
}

TEST(CorvaneDeepLinkParsing, TheStoreEditionRefusesModulesItHides) {
    // A named local, so the store channel stays in force for all the links below.
    ScopedDistributionChannel store(std::string(CorvaneDistributionPolicy::appStoreFreeChannel));
    const struct {
        const char* link;
        std::optional<CorvaneModule> module;
    } cases[] = {
        {"corvane://module/clean", std::nullopt},
        {"corvane://module/guardModule", std::nullopt},
        {"corvane://module/apps", std::nullopt},
        {"corvane://module/siliconHealth", CorvaneModule::siliconHealth},
        {"corvane://module/monitor", CorvaneModule::monitor},
        {"corvane://module/dashboard", CorvaneModule::dashboard},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(CorvaneDeepLink::module(QString::fromUtf8(c.link)), c.module);
    }
}

// A link selects only what the sidebar can show: the requirement areas have no page, and a link
// to one left a blank detail pane with no row selected.
TEST(CorvaneDeepLinkParsing, ModulesWithoutAPageAreRefusedLikeUnknownOnes) {
    for (const char* area : {"safety", "privacy", "security", "performance", "accessibility", "localization",
                             "backend", "analytics", "testing"}) {
        SCOPED_TRACE(area);
        // Shows that the name is a known module, so the refusal below comes from its lacking a
        // page and not from a misspelling.
        ASSERT_TRUE(parseCorvaneModule(area));
        EXPECT_EQ(CorvaneDeepLink::module(QString("corvane://module/") + area), std::nullopt);
    }
    for (const char* page : {"vellScan", "tools", "activity", "settings", "monitor", "shredder"}) {
        SCOPED_TRACE(page);
        EXPECT_EQ(CorvaneDeepLink::module(QString("corvane://module/") + page), parseCorvaneModule(page));
    }
}

// In each edition the modules a link may select are exactly the sidebar's rows.
TEST(CorvaneDeepLinkParsing, SelectsExactlyTheSidebarsRowsInEachEdition) {
    for (const std::optional<std::string>& channel :
         {std::optional<std::string>(), std::optional<std::string>(CorvaneDistributionPolicy::appStoreFreeChannel)}) {
        SCOPED_TRACE(channel.value_or("direct"));
        // Set before the policy is read, and renewed on each pass, so policy, sidebar and link
        // parser all see the same edition. No value stands for the direct edition.
        ScopedDistributionChannel edition(channel);
        const auto policy = CorvaneDistributionPolicy::current();
        // The settings row comes from a function of its own, so it is put in by hand before the
        // navigation entries are added.
        std::set<CorvaneModule> rows{*sidebarSettingsRow("en").module};
        for (const auto& entry : sidebarNavigation(policy, "en", {}, std::nullopt)) {
            // Entries that carry no module are not link targets and are skipped.
            if (entry.module) rows.insert(*entry.module);
        }
        std::set<CorvaneModule> linked;
        // Trying all modules makes the comparison work both ways: a row no link can reach fails,
        // and so does a link without a row.
        for (const CorvaneModule module : allCorvaneModules()) {
            const std::string link = "corvane://module/" + std::string(toString(module));
            if (CorvaneDeepLink::module(QString::fromStdString(link))) linked.insert(module);
        }
        EXPECT_EQ(linked, rows);
    }
}

// Names are case-sensitive. A forced "dark" beats a stored "light", and a forced "system" is valid
// too, so it hides a stored "dark". A forced "Dark" or empty text is not recognised and the stored
// value decides; if that is unknown as well, the result is system.
TEST(AppearanceChoiceResolution, ForcedValidValueWinsAndUnknownTextReadsSystem) {
    using ui::CorvaneAppearance;
    const struct {
        std::optional<std::string_view> forced;
        std::string_view stored;
        CorvaneAppearance expected;
    } cases[] = {
        {"dark", "light", CorvaneAppearance::dark},
        {"system", "dark", CorvaneAppearance::system},
        {"Dark", "light", CorvaneAppearance::light},
        {"", "dark", CorvaneAppearance::dark},
        {std::nullopt, "weird", CorvaneAppearance::system},
        {std::nullopt, "Light", CorvaneAppearance::system},
        {std::nullopt, "", CorvaneAppearance::system},
        {std::nullopt, "light", CorvaneAppearance::light},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.forced.value_or("(none)")) + " / " + std::string(c.stored));
        EXPECT_EQ(resolveAppearance(c.forced, c.stored), c.expected);
    }
}

} // namespace
} // namespace corvane::app
