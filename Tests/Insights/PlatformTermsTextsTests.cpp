// The texts that name a place or tool of the desktop, in both layouts: the macOS words as written,
// this desktop's words here, composed where each text is built.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CorvaneCore/Cloud/CloudAccessTexts.hpp"
#include "CorvaneCore/Files/FileReviewActions.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Insights/PermissionReadinessEvaluator.hpp"
#include "CorvaneCore/Insights/RecommendationEngine.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

// Looks up every row's term in both layouts and compares the result with the literals. Capitals
// are part of the term, not applied later: thisMac gives "this computer" and
// thisMacAtSentenceStart gives "This computer".
TEST(PlatformTerms, EachMacWordHasItsDesktopWord) {
    const struct {
        PlatformTerm term;
        const char* macOS;
        const char* freedesktop;
    } rows[] = {
        {PlatformTerm::finder, "Finder", "Files"},
        {PlatformTerm::systemSettings, "System Settings", "Settings"},
        {PlatformTerm::keychain, "keychain", "keyring"},
        {PlatformTerm::macOSKeychain, "macOS keychain", "system keyring (Secret Service)"},
        {PlatformTerm::thisMac, "this Mac", "this computer"},
        {PlatformTerm::thisMacAtSentenceStart, "This Mac", "This computer"},
        {PlatformTerm::applicationSupport, "Application Support", "your data folder"},
        {PlatformTerm::vmStat, "vm_stat", "/proc/vmstat"},
    };
    // The loop walks this table and not the enum, so a new PlatformTerm stays unchecked until it
    // gets a row above.
    for (const auto& row : rows) {
        EXPECT_EQ(PlatformTerms(HomeLayoutKind::macOS)[row.term], row.macOS);
        EXPECT_EQ(PlatformTerms(HomeLayoutKind::freedesktop)[row.term], row.freedesktop);
    }
}

// Compares whole sentences, so a text that keeps a macOS word in the desktop layout fails even
// when the word table is right. CloudAccessTexts takes the terms, while the file actions and the
// recommendation engine take the layout itself.
TEST(PlatformTerms, TextsAreComposedWithTheLayoutsWords) {
    const PlatformTerms mac(HomeLayoutKind::macOS);
    const PlatformTerms desktop(HomeLayoutKind::freedesktop);
    ScanCandidate candidate;
    candidate.displayName = "report.pdf";
    candidate.path = "/home/ann/report.pdf";
    // Plans the action on the one shared candidate and returns the title by value, so nothing
    // refers to the temporary executor or its plan. The action must yield a plan, since the result
    // is dereferenced at once.
    const auto titleOf = [&](HomeLayoutKind layout, FileReviewAction action) {
        return FileReviewActionExecutor("/home/ann", nullptr, layout).plan(action, candidate)->displayName;
    };
    // Passing no scan report makes the engine offer the first-scan card, whose detail names the
    // machine.
    const auto firstRunDetail = [](HomeLayoutKind layout) {
        const auto cards = RecommendationEngine(CorvaneDistributionPolicy("direct"), layout)
                               .recommendations(std::nullopt, std::nullopt, PermissionReadinessReport{}, CorvaneSettings{},
                                                std::nullopt);
        const auto card = std::find_if(cards.begin(), cards.end(), [](const auto& c) { return c.id == "run-first-vellscan"; });
        // A missing card becomes an empty string, so the comparison below fails with a readable
        // difference instead of dereferencing the end iterator.
        return card == cards.end() ? std::string() : card->detail;
    };
    const struct {
        std::string macOS;
        std::string freedesktop;
    } texts[] = {
        {CloudAccessTexts::connectHint(mac), CloudAccessTexts::connectHint(desktop)},
        {CloudAccessTexts::deletionAndStorageStatement(mac), CloudAccessTexts::deletionAndStorageStatement(desktop)},
        {titleOf(HomeLayoutKind::macOS, FileReviewAction::revealInFinder),
         titleOf(HomeLayoutKind::freedesktop, FileReviewAction::revealInFinder)},
        {titleOf(HomeLayoutKind::macOS, FileReviewAction::getInfo),
         titleOf(HomeLayoutKind::freedesktop, FileReviewAction::getInfo)},
        {firstRunDetail(HomeLayoutKind::macOS), firstRunDetail(HomeLayoutKind::freedesktop)},
    };
    // Paired with texts by position: the third entry here is compared with the revealInFinder
    // titles. A new text needs its expected pair at the same index.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Opens the provider sign-in page in your browser and stores the token in your keychain.",
         "Opens the provider sign-in page in your browser and stores the token in your keyring."},
        {"Deletions go to Google Drive trash, the OneDrive recycle bin, or Dropbox's time-limited recovery window, "
         "depending on the provider. Tokens are stored in your macOS keychain; connection metadata is stored locally in "
         "Application Support.",
         "Deletions go to Google Drive trash, the OneDrive recycle bin, or Dropbox's time-limited recovery window, "
         "depending on the provider. Tokens are stored in your system keyring (Secret Service); connection metadata is "
         "stored locally in your data folder."},
        {"Reveal report.pdf in Finder", "Reveal report.pdf in Files"},
        {"Show Finder info for report.pdf", "Show Files info for report.pdf"},
        {"Scan this Mac to find cleanup, protection, performance, app, file, cloud, local AI, and silicon health actions.",
         "Scan this computer to find cleanup, protection, performance, app, file, cloud, local AI, and silicon health "
         "actions."},
    };
    // This must stop the test on a mismatch, because the loop takes its bound from expected and
    // would read past texts if that array were shorter.
    ASSERT_EQ(std::size(texts), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(texts[i].macOS, expected[i].first);
        EXPECT_EQ(texts[i].freedesktop, expected[i].second);
    }
}

// A fresh home: nothing here needs the helper, so no required row waits on it and no card
// offers to install it; the layout as named still asks for it.
TEST(PlatformTerms, AFreshFreedesktopHomeNeedsNoHelper) {
    testing::TempDir home;
    CorvaneSettings settings;
    // Notifications are on because both halves below compare the recovery text of that row.
    settings.notificationsEnabled = true;
    // Gathers the input, evaluates it and asks for recommendations under one layout, then returns
    // report and cards by value. Home, settings and policy are the same for both calls, so a
    // difference between the two results comes from the layout.
    const auto summaryOf = [&](HomeLayout layout) {
        ScanContext context;
        context.homeDirectory = home.path();
        // The system root is the same empty folder, so lookups made through it do not depend on
        // the machine that runs the test.
        context.systemRoot = home.path();
        context.homeLayout = std::move(layout);
        const auto input = PermissionReadinessEvaluator::gatheredInput(settings, context, {});
        const auto report = PermissionReadinessEvaluator(CorvaneDistributionPolicy("direct")).evaluate(input, Date{});
        // The layout comes from the gathered input because the parameter was moved into the
        // context above.
        const auto cards = RecommendationEngine(CorvaneDistributionPolicy("direct"), input.layout)
                               .recommendations(std::nullopt, std::nullopt, report, settings, std::nullopt);
        return std::pair{report, cards};
    };
    // Matches the button title and not the card id. If that title changed, the EXPECT_FALSE below
    // would pass for no reason, but the EXPECT_TRUE in the macOS half would then fail.
    const auto hasInstallCard = [](const std::vector<CorvaneRecommendation>& cards) {
        return std::any_of(cards.begin(), cards.end(), [](const auto& card) { return card.actionTitle == "Install helper"; });
    };
    // The id must be in the report, since the found item is dereferenced directly and copied out.
    const auto rowOf = [](const PermissionReadinessReport& report, PermissionRequirementID id) {
        return *std::find_if(report.items.begin(), report.items.end(), [&](const auto& item) { return item.id == id; });
    };

    const auto [linuxReport, linuxCards] = summaryOf(HomeLayout::freedesktop(home.path(), {}));
    const auto helper = rowOf(linuxReport, PermissionRequirementID::privilegedHelper);
    EXPECT_EQ(helper.status, PermissionReadinessStatus::notRequired);
    EXPECT_EQ(helper.message, "Nothing on this computer needs the privileged helper.");
    EXPECT_EQ(helper.repairAction, PermissionRepairAction::none);
    // The blocking list is checked apart from the row's status, because it is what shows that no
    // required row waits on the helper.
    for (const auto& blocking : linuxReport.blockingItems()) EXPECT_NE(blocking.id, PermissionRequirementID::privilegedHelper);
    EXPECT_FALSE(hasInstallCard(linuxCards));
    EXPECT_EQ(rowOf(linuxReport, PermissionRequirementID::notifications).recovery,
              "Allow notifications for Corvane in Settings.");

    // The same empty home under the macOS layout gives the opposite result, which shows that the
    // layout, and not the missing files, lifts the need for the helper.
    const auto [macReport, macCards] = summaryOf(HomeLayout::macOS());
    EXPECT_EQ(rowOf(macReport, PermissionRequirementID::privilegedHelper).status, PermissionReadinessStatus::needsAction);
    EXPECT_TRUE(hasInstallCard(macCards));
    EXPECT_EQ(rowOf(macReport, PermissionRequirementID::notifications).recovery,
              "Allow notifications for Corvane in System Settings.");
}

} // namespace
} // namespace corvane
