// The Trash review sheet's presentation: what it says while measuring, for an empty and a full
// Trash, and when Empty Trash and its confirmation may show.

#include <gtest/gtest.h>

#include "CorvaneApp/ReviewViews/TrashReviewPresenter.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane::app {
namespace {

TrashBinReview trashPresenterBin(std::string path, std::int64_t items, std::int64_t bytes, std::optional<Date> oldest) {
    TrashBinReview bin;
    bin.candidate.kind = CandidateKind::trash;
    bin.candidate.displayName = "Startup drive trash";
    bin.candidate.path = std::move(path);
    bin.candidate.sizeBytes = bytes;
    bin.itemCount = items;
    bin.oldestItemDate = oldest;
    return bin;
}

TrashReviewInput trashPresenterInput(const TrashReview* review) {
    TrashReviewInput input;
    input.review = review;
    input.preferredLocaleIdentifier = "en_US";
    input.formatting = {"en_US", "UTC"};
    return input;
}

TEST(TrashReviewPresenter, SaysWhatTheTrashHoldsAndWhenItMayBeEmptied) {
    EXPECT_FALSE(TrashReviewPresenter::present(trashPresenterInput(nullptr)).presented);

    auto measuring = trashPresenterInput(nullptr);
    measuring.preparing = true;
    const auto waiting = TrashReviewPresenter::present(measuring);
    EXPECT_TRUE(waiting.presented && waiting.measuring);
    EXPECT_FALSE(waiting.emptyEnabled);
    EXPECT_TRUE(waiting.bins.empty());

    TrashReview full;
    full.bins = {trashPresenterBin("~/.local/share/Trash", 2, 12'000, *parseISO8601("2026-11-20T08:30:00Z")),
                 trashPresenterBin("/media/usb/.Trash-1000", 1, 3'000, *parseISO8601("2026-03-01T10:00:00Z"))};
    full.bins[1].candidate.displayName = "External drive trash";
    full.bins[1].candidate.metadata["blockedItemCount"] = "4";
    const auto shown = TrashReviewPresenter::present(trashPresenterInput(&full));
    ASSERT_EQ(shown.stats.size(), 3u);
    EXPECT_EQ(shown.stats[0], (TrashReviewStat{"Items", "3"}));
    EXPECT_EQ(shown.stats[1], (TrashReviewStat{"Size", "15 KB"}));
    EXPECT_EQ(shown.stats[2], (TrashReviewStat{"Oldest", "Mar 1, 2026"}));
    ASSERT_EQ(shown.bins.size(), 2u);
    EXPECT_EQ(shown.bins[0].detail, "2 items \u00b7 12 KB \u00b7 oldest Nov 20, 2026");
    EXPECT_EQ(shown.bins[1].name, "External drive trash");
    EXPECT_EQ(shown.bins[1].detail, "1 item \u00b7 3 KB \u00b7 oldest Mar 1, 2026");
    EXPECT_EQ(shown.bins[1].note, "4 item(s) Corvane cannot read or remove stay in this Trash folder.");
    EXPECT_TRUE(shown.emptyEnabled);
    EXPECT_FALSE(shown.confirming);
    EXPECT_EQ(shown.confirmMessage, "3 items (15 KB) will be deleted for good. This cannot be undone.");

    // The confirmation shows only while Empty Trash may run: never over an empty Trash or a
    // running action.
    struct Case {
        const char* name;
        const TrashReview* review;
        bool executing;
        bool enabled;
    };
    const TrashReview empty;
    for (const auto& c : {Case{"full", &full, false, true}, Case{"while an action runs", &full, true, false},
                          Case{"empty", &empty, false, false}}) {
        SCOPED_TRACE(c.name);
        auto input = trashPresenterInput(c.review);
        input.confirming = true;
        input.isExecutingActions = c.executing;
        const auto p = TrashReviewPresenter::present(input);
        EXPECT_EQ(p.emptyEnabled, c.enabled);
        EXPECT_EQ(p.confirming, c.enabled);
    }
    const auto nothing = TrashReviewPresenter::present(trashPresenterInput(&empty));
    EXPECT_EQ(nothing.emptyNote, "The Trash is empty.");
    EXPECT_EQ(nothing.stats[2].value, "\u2014");
}

} // namespace
} // namespace corvane::app
