// The remote file review: listing pages (unique ids, failures, stale pages), the capped selection,
// the confirmation and the deletion's outcome in its state; every text and enabled state the
// review and its sheet show; and the model running a scripted client off the main thread.

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "CorvaneApp/Cloud/RemoteReviewModel.hpp"
#include "RemoteReviewScriptedClient.hpp"

namespace corvane::app {
namespace {

using testing::remoteReviewFile;
using testing::remoteReviewPage;
using testing::RemoteReviewScriptedClient;

// Checks the remote review in three layers. RemoteReviewState is driven by hand: a begin call
// marks the work as running and returns a token, and the matching apply call takes that token with
// a page or an error sentence. RemoteReviewPresenter then turns such states into texts and enabled
// flags. Finally RemoteReviewModel runs against the scripted client, where the tests must keep the
// Qt event loop turning until the loading and deleting flags drop.
std::vector<std::string> remoteReviewIds(const RemoteReviewState& state) {
    std::vector<std::string> ids;
    for (const auto& file : state.files) ids.push_back(file.id);
    return ids;
}

// A state with `ids` listed by one first page and `next` as its cursor.
RemoteReviewState remoteReviewListed(const std::vector<std::string>& ids, std::optional<std::string> next = {}) {
    RemoteReviewState state;
    // The token from beginFirstPage goes straight back with the page, so the answer counts as
    // current. Without `next` the state ends with no cursor and nothing more to load.
    state.applyFirstPage(state.beginFirstPage(), remoteReviewPage(ids, std::move(next)));
    return state;
}

// Locale and time zone are fixed, so sizes and dates read the same on every machine.
LocaleFormatters remoteReviewFormatters() { return LocaleFormatters("en_US", {"en_US", "UTC"}); }

// Duplicates are dropped both within a page and across pages, and the first occurrence keeps its
// place. With a, b listed, a next page of c, a, d adds c and d only, giving a, b, c, d.
TEST(RemoteReviewListing, PagesKeepEachIdOnceAtItsFirstPlace) {
    struct Case {
        const char* name;
        std::vector<std::string> first;
        std::vector<std::string> next;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"RepeatWithinFirstPage", {"a", "b", "a", "c"}, {}, {"a", "b", "c"}},
        {"NextPageRepeatsListedId", {"a", "b"}, {"c", "a", "d"}, {"a", "b", "c", "d"}},
        {"NextPageRepeatsItself", {"a"}, {"b", "b", "c"}, {"a", "b", "c"}},
        {"EmptyPages", {}, {}, {}},
    };
    for (const auto& c : cases) {
        // The first page carries a cursor and the next one does not, so the empty cursor checked
        // below shows that the latest page's cursor replaces the older one.
        auto state = remoteReviewListed(c.first, "n1");
        EXPECT_TRUE(state.applyNextPage(state.beginNextPage(), remoteReviewPage(c.next))) << c.name;
        EXPECT_EQ(remoteReviewIds(state), c.expected) << c.name;
        EXPECT_EQ(state.nextCursor, std::nullopt) << c.name;
        // position() must agree with the order in files; a skipped duplicate may not leave a gap
        // in the numbering.
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(state.position(c.expected[i]), i) << c.name;
    }
}

TEST(RemoteReviewListing, FailuresKeepTheRowsAndDropTheCursor) {
    // A failed next page keeps rows and selection, removes the way on, and warns.
    auto state = remoteReviewListed({"a", "b"}, "n1");
    state.toggleSelection("a");
    // Handing over a string in place of a page reports a failure.
    state.applyNextPage(state.beginNextPage(), std::string("Network transport failed: reset"));
    EXPECT_EQ(remoteReviewIds(state), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(state.selection, (std::set<std::string>{"a"}));
    EXPECT_EQ(state.nextCursor, std::nullopt);
    EXPECT_EQ(state.statusMessage, "Network transport failed: reset");
    EXPECT_TRUE(state.isDangerNotice);
    EXPECT_FALSE(state.isLoadingMore);

    // A later successful page leaves that warning; a reload clears it and the selection at once,
    // keeps the rows while it runs, and a failed reload keeps them too.
    state.nextCursor = "n2";
    // The failure dropped the cursor, so the test has just set one by hand to allow another page.
    // Success appends c but leaves the earlier warning in place.
    state.applyNextPage(state.beginNextPage(), remoteReviewPage({"c"}));
    EXPECT_EQ(state.statusMessage, "Network transport failed: reset");
    // Starting the reload is what clears selection and warning, before any answer arrives. The
    // rows stay, so the user keeps seeing the list meanwhile.
    const auto reload = state.beginFirstPage();
    EXPECT_TRUE(state.selection.empty());
    EXPECT_EQ(state.statusMessage, std::nullopt);
    EXPECT_EQ(remoteReviewIds(state), (std::vector<std::string>{"a", "b", "c"}));
    // A failed reload ends the loading and raises its warning, but the old rows are not thrown
    // away.
    state.applyFirstPage(reload, std::string("This provider account is not connected yet."));
    EXPECT_EQ(remoteReviewIds(state), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(state.isLoading);
    EXPECT_TRUE(state.isDangerNotice);
}

// Both starting a reload and applying its page make earlier next-page tokens stale. Only a next
// page that starts and arrives while the reload is running is accepted, and the reload then
// replaces the whole list, so each case ends with x alone.
TEST(RemoteReviewListing, ANextPageOfAnOlderListIsDropped) {
    struct Case {
        const char* name;
        bool nextStartsBeforeReload;
        bool nextArrivesAfterReload;
        bool applied;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"StartedBeforeArrivedAfter", true, true, false, {"x"}},
        {"StartedBeforeArrivedBefore", true, false, false, {"x"}},
        {"StartedDuringArrivedAfter", false, true, false, {"x"}},
        {"StartedDuringArrivedBefore", false, false, true, {"x"}},
    };
    for (const auto& c : cases) {
        auto state = remoteReviewListed({"a"}, "n1");
        std::uint64_t next = 0;
        if (c.nextStartsBeforeReload) next = state.beginNextPage();
        const auto reload = state.beginFirstPage();
        // Taken after beginFirstPage, this token belongs to the reload's period and stays valid
        // until the new first page is applied.
        if (!c.nextStartsBeforeReload) next = state.beginNextPage();
        bool applied = false;
        if (c.nextArrivesAfterReload) {
            state.applyFirstPage(reload, remoteReviewPage({"x"}));
            applied = state.applyNextPage(next, remoteReviewPage({"late"}));
        } else {
            applied = state.applyNextPage(next, remoteReviewPage({"late"}));
            // In the last case the list is briefly a, late; the reload's page then replaces it
            // with x.
            state.applyFirstPage(reload, remoteReviewPage({"x"}));
        }
        EXPECT_EQ(applied, c.applied) << c.name;
        EXPECT_EQ(remoteReviewIds(state), c.expected) << c.name;
        // A dropped page must still end its loading flag, or the review would look busy for good.
        EXPECT_FALSE(state.isLoadingMore) << c.name;
        EXPECT_FALSE(state.isLoading) << c.name;
    }
}

// The cap is checked when an item is added. Removing one is allowed at the cap, and that also
// clears the warning.
TEST(RemoteReviewSelection, TheHundredAndFirstPickIsRefusedUntilOneIsDropped) {
    std::vector<std::string> ids;
    // Yields id-1000 to id-1100, 101 ids of equal length, one more than a batch may hold.
    for (int i = 0; i < 101; ++i) ids.push_back("id-" + std::to_string(1000 + i));
    auto state = remoteReviewListed(ids);
    // Filling the batch to exactly 100 raises no warning; only the pick beyond it does.
    for (int i = 0; i < 100; ++i) state.toggleSelection(ids[static_cast<std::size_t>(i)]);
    EXPECT_EQ(state.statusMessage, std::nullopt);

    state.toggleSelection(ids[100]);
    EXPECT_EQ(state.selection.size(), 100u);
    EXPECT_FALSE(state.isSelected(ids[100]));
    EXPECT_EQ(state.statusMessage, "Selection capped at 100 items per batch. Delete this batch first, then continue.");
    EXPECT_TRUE(state.isDangerNotice);

    // Dropping id-1000 brings the count from 100 to 99, which makes room for id-1100.
    state.toggleSelection(ids[0]);
    EXPECT_EQ(state.selection.size(), 99u);
    EXPECT_EQ(state.statusMessage, std::nullopt);
    EXPECT_FALSE(state.isDangerNotice);
    state.toggleSelection(ids[100]);
    EXPECT_TRUE(state.isSelected(ids[100]));
}

// Follows a batch from selection through confirmation to its outcome: deleted ids leave the list
// and the selection, failed ones stay in both, and one failure is enough to turn the status into a
// warning.
TEST(RemoteReviewDeletion, OutcomesUpdateListSelectionAndStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> deleted;
        std::vector<CloudDeletionFailure> failures;
        std::vector<std::string> listed;
        std::set<std::string> selected;
        const char* status;
        bool danger;
    };
    // The failure status quotes the first reason only. In the last case that is HTTP 500, and x
    // and y are left out.
    const Case cases[] = {
        {"AllDeleted", {"a", "b", "c"}, {}, {"d"}, {}, "Deleted 3 item(s) from Dropbox.", false},
        {"ThirdRefused", {"a", "b"}, {{"c", "HTTP 409"}}, {"c", "d"}, {"c"}, "Deleted 2; 1 failed: HTTP 409", true},
        {"EveryOneFailed", {}, {{"a", "HTTP 500"}, {"b", "x"}, {"c", "y"}}, {"a", "b", "c", "d"}, {"a", "b", "c"},
         "Deleted 0; 3 failed: HTTP 500", true},
    };
    for (const auto& c : cases) {
        auto state = remoteReviewListed({"a", "b", "c", "d"});
        for (const auto* id : {"c", "a", "b"}) state.toggleSelection(id);
        state.beginConfirmation(CloudDeletionGuard(), CloudProvider::dropbox, std::chrono::system_clock::now());
        ASSERT_TRUE(state.isConfirmSheetPresented) << c.name;
        // Picked as c, a, b but confirmed as a, b, c: the confirmation holds the ids in sorted
        // order.
        EXPECT_EQ(state.pendingConfirmation->itemIDs, (std::vector<std::string>{"a", "b", "c"})) << c.name;
        // Hands out the confirmed ids once and marks the deletion as running. Until an outcome is
        // applied, another call returns nothing, which keeps a double click from deleting twice.
        const auto ids = state.beginDeletion();
        ASSERT_TRUE(ids) << c.name;
        EXPECT_FALSE(state.beginDeletion()) << c.name << ": a second confirm while deleting";
        state.cancelConfirmation();
        EXPECT_TRUE(state.isConfirmSheetPresented) << c.name << ": Cancel is off while deleting";

        // The mode passed here plays no part in the expected texts, which follow from the deleted
        // ids and the failures.
        state.applyDeletion({CloudProvider::dropbox, CloudDeletionMode::unsupported, c.deleted, c.failures},
                            CloudProvider::dropbox);
        EXPECT_EQ(remoteReviewIds(state), c.listed) << c.name;
        EXPECT_EQ(state.selection, c.selected) << c.name;
        EXPECT_EQ(state.statusMessage, c.status) << c.name;
        EXPECT_EQ(state.isDangerNotice, c.danger) << c.name;
        EXPECT_FALSE(state.isConfirmSheetPresented || state.isDeleting || state.pendingConfirmation) << c.name;
        // Removing rows shifts those behind them. When a and b go, c moves from position 2 to 0
        // and d from 3 to 1, and position() has to follow.
        for (std::size_t i = 0; i < c.listed.size(); ++i) EXPECT_EQ(state.position(c.listed[i]), i) << c.name;
    }
}

// A refusal concerns the whole batch, unlike a failure of single items. Sheet and confirmation
// therefore stay open with the reason shown, and only cancelling removes them.
TEST(RemoteReviewDeletion, ARefusalKeepsTheSheetAndAConfirmationIsNeeded) {
    auto state = remoteReviewListed({"a"});
    EXPECT_FALSE(state.beginDeletion()) << "no confirmation, no deletion";
    state.toggleSelection("a");
    state.beginConfirmation(CloudDeletionGuard(), CloudProvider::dropbox, std::chrono::system_clock::now());
    ASSERT_TRUE(state.beginDeletion());
    state.applyDeletionRefusal("The deletion confirmation expired. Review the items again.");
    EXPECT_TRUE(state.isConfirmSheetPresented);
    EXPECT_TRUE(state.pendingConfirmation);
    EXPECT_FALSE(state.isDeleting);
    EXPECT_EQ(state.statusMessage, "The deletion confirmation expired. Review the items again.");
    EXPECT_TRUE(state.isDangerNotice);
    // Cancel works again because the refusal has ended the deletion.
    state.cancelConfirmation();
    EXPECT_FALSE(state.isConfirmSheetPresented || state.pendingConfirmation);

    // The guard's own refusal (nothing selected) opens no sheet.
    state.toggleSelection("a");
    // The toggle above took away the only pick, so the guard is given an empty selection and its
    // sentence becomes the status.
    state.beginConfirmation(CloudDeletionGuard(), CloudProvider::dropbox, std::chrono::system_clock::now());
    EXPECT_FALSE(state.isConfirmSheetPresented);
    EXPECT_EQ(state.statusMessage, "No items were selected for deletion.");
}

// The total must be neither lowered by a negative size nor overflowed by huge ones. It goes 7 for
// d, still 7 after the unlisted "gone" and after c with -5, then INT64_MAX once a is added, where
// it stays when b follows.
TEST(RemoteReviewDeletion, SelectedBytesCountOnlyListedItemsAndStopAtTheLargestCount) {
    RemoteReviewState state;
    CloudFilePage page;
    page.files = {remoteReviewFile("a", INT64_MAX), remoteReviewFile("b", INT64_MAX), remoteReviewFile("c", -5),
                  remoteReviewFile("d", 7)};
    state.applyFirstPage(state.beginFirstPage(), page);
    state.toggleSelection("d");
    // The state accepts an id it does not list, but such an id adds no bytes and does not appear
    // among the selected items.
    state.toggleSelection("gone");
    EXPECT_EQ(state.selectedBytes(), 7);
    state.toggleSelection("c");
    EXPECT_EQ(state.selectedBytes(), 7);
    state.toggleSelection("a");
    state.toggleSelection("b");
    EXPECT_EQ(state.selectedBytes(), INT64_MAX);
    std::vector<std::string> listed;
    // The items come in list order, although d was picked first.
    for (const auto* item : state.selectedItems()) listed.push_back(item->id);
    EXPECT_EQ(listed, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// ---- What the review shows

TEST(RemoteReviewPresentation, ContentFollowsLoadingItemsAndStatus) {
    struct Case {
        const char* name;
        std::function<void(RemoteReviewState&)> setUp;
        const char* content;
        const char* emptyText;
        const char* emptyLabel;
        bool showsStatus;
    };
    // A list already shown wins over the loading view, so a reload does not blank it. The status
    // line is used only beside a list; with no rows, the failure takes the place of the empty text
    // instead.
    const Case cases[] = {
        {"Loading", [](RemoteReviewState& s) { s.beginFirstPage(); }, "loading",
         "No files were returned for this account.", "No remote files", false},
        {"Empty", [](RemoteReviewState& s) { s.applyFirstPage(s.beginFirstPage(), CloudFilePage{}); }, "empty",
         "No files were returned for this account.", "No remote files", false},
        {"FailedFirstPage",
         [](RemoteReviewState& s) { s.applyFirstPage(s.beginFirstPage(), std::string("Not connected.")); }, "empty",
         "Not connected.", "Not connected.", false},
        {"ReloadKeepsList",
         [](RemoteReviewState& s) {
             s.applyFirstPage(s.beginFirstPage(), remoteReviewPage({"a"}));
             // This second start is left unanswered on purpose, which holds the state in the
             // middle of a reload.
             s.beginFirstPage();
         },
         "list", "No files were returned for this account.", "No remote files", false},
        {"ListWithWarning",
         [](RemoteReviewState& s) {
             s.applyFirstPage(s.beginFirstPage(), remoteReviewPage({"a"}, "n"));
             // The failed page drops the cursor "n", so this case offers no further loading
             // either.
             s.applyNextPage(s.beginNextPage(), std::string("Broken."));
         },
         "list", "Broken.", "Broken.", true},
    };
    const auto formatters = remoteReviewFormatters();
    for (const auto& c : cases) {
        RemoteReviewState state;
        c.setUp(state);
        const auto p = RemoteReviewPresenter::present(state, CloudProvider::dropbox, formatters);
        EXPECT_EQ(p.content, c.content) << c.name;
        EXPECT_EQ(p.emptyText, c.emptyText) << c.name;
        EXPECT_EQ(p.emptyAccessibilityLabel, c.emptyLabel) << c.name;
        EXPECT_EQ(p.footer.showsStatus, c.showsStatus) << c.name;
        EXPECT_FALSE(p.showsLoadMore) << c.name;
    }
    // These texts depend on the provider alone, so an untouched state is enough to check them.
    const auto p = RemoteReviewPresenter::present(RemoteReviewState{}, CloudProvider::googleDrive, formatters);
    EXPECT_EQ(p.accessibilityLabel, "Google Drive remote file review");
    EXPECT_EQ(p.title, "Google Drive files");
    EXPECT_EQ(p.loadingText, "Listing files from Google Drive\u2026");
    EXPECT_EQ(p.loadingAccessibilityLabel, "Loading Google Drive files");
    EXPECT_EQ(p.loadMoreAccessibilityLabel, "Load more Google Drive files");
    EXPECT_EQ(p.footer.reloadAccessibilityLabel, "Reload Google Drive file list");
    EXPECT_EQ(p.footer.deleteAccessibilityLabel, "Delete selected Google Drive files");
}

// Footer texts follow the selection, while the sheet's texts appear once a confirmation exists. A
// running deletion switches off delete, confirm and cancel together.
TEST(RemoteReviewPresentation, FooterAndSheetTextsFollowTheBatch) {
    struct Case {
        const char* name;
        std::vector<std::string> picks;
        bool confirm;
        bool deleting;
        const char* summary;
        const char* deleteTitle;
        bool deleteEnabled;
        const char* confirmTitle;
        const char* confirmLabel;
        const char* scopeStart;
    };
    // Each listed file has 1000 bytes, shown as 1 KB, so two picks add up to 2 KB.
    const Case cases[] = {
        {"Nothing", {}, false, false, "0 selected \u00B7 Zero KB", "Review deletion\u2026", false, "", "", ""},
        {"One", {"a"}, true, false, "1 selected \u00B7 1 KB", "Delete 1 item\u2026", true, "Delete 1 item",
         "Confirm deletion of 1 items", "This removes 1 item (1 KB) from your Dropbox account over its API."},
        {"Two", {"b", "a"}, true, false, "2 selected \u00B7 2 KB", "Delete 2 items\u2026", true, "Delete 2 items",
         "Confirm deletion of 2 items", "This removes 2 items (2 KB) from your Dropbox account over its API."},
        {"Deleting", {"a"}, true, true, "1 selected \u00B7 1 KB", "Delete 1 item\u2026", false, "Deleting\u2026",
         "Confirm deletion of 1 items", "This removes 1 item"},
    };
    const auto formatters = remoteReviewFormatters();
    for (const auto& c : cases) {
        auto state = remoteReviewListed({"a", "b"}, "n");
        for (const auto& id : c.picks) state.toggleSelection(id);
        if (c.confirm) state.beginConfirmation(CloudDeletionGuard(), CloudProvider::dropbox, std::chrono::system_clock::now());
        // Leaves the deletion running, since no outcome is applied. The footer keeps its title but
        // is disabled, while the sheet's button changes to the deleting text.
        if (c.deleting) state.beginDeletion();
        const auto p = RemoteReviewPresenter::present(state, CloudProvider::dropbox, formatters);
        EXPECT_EQ(p.footer.summary, c.summary) << c.name;
        EXPECT_EQ(p.footer.deleteTitle, c.deleteTitle) << c.name;
        EXPECT_EQ(p.footer.deleteEnabled, c.deleteEnabled) << c.name;
        EXPECT_EQ(p.footer.capNote, "Batches are capped at 100 items per confirmation.") << c.name;
        // The cursor "n" from the listing remains, so more can be loaded in every case, even
        // during a deletion.
        EXPECT_TRUE(p.showsLoadMore) << c.name;
        EXPECT_EQ(p.sheet.presented, c.confirm) << c.name;
        EXPECT_EQ(p.sheet.confirmTitle, c.confirmTitle) << c.name;
        EXPECT_EQ(p.sheet.confirmAccessibilityLabel, c.confirmLabel) << c.name;
        EXPECT_TRUE(p.sheet.scope.starts_with(c.scopeStart)) << c.name << ": " << p.sheet.scope;
        EXPECT_EQ(p.sheet.cancelEnabled, !c.deleting) << c.name;
        EXPECT_EQ(p.sheet.confirmEnabled, c.confirm && !c.deleting) << c.name;
        // The sheet has one row for each confirmed pick and none before confirmation.
        EXPECT_EQ(p.sheet.rows.size(), c.confirm ? c.picks.size() : 0u) << c.name;
    }
}

TEST(RemoteReviewPresentation, FoldersInABatchAreCalledOutInDangerInk) {
    RemoteReviewState state;
    CloudFilePage page;
    page.files = {remoteReviewFile("Photos", 2000, true), remoteReviewFile("notes.txt", 1500)};
    state.applyFirstPage(state.beginFirstPage(), page);
    // Only the file is picked at first. The listed folder brings no warning, because the warning
    // looks at the batch and not at the list.
    state.toggleSelection("notes.txt");
    state.beginConfirmation(CloudDeletionGuard(), CloudProvider::googleDrive, std::chrono::system_clock::now());
    const auto formatters = remoteReviewFormatters();
    auto p = RemoteReviewPresenter::present(state, CloudProvider::googleDrive, formatters);
    EXPECT_EQ(p.sheet.folderWarning, "");
    EXPECT_EQ(p.sheet.notice, "Items move to your Google Drive trash, where you can restore them until the trash is "
                              "emptied (Google auto-empties after about 30 days).");

    state.cancelConfirmation();
    state.toggleSelection("Photos");
    // The earlier confirmation covered notes.txt alone, so a new one has to be made to include the
    // folder.
    state.beginConfirmation(CloudDeletionGuard(), CloudProvider::googleDrive, std::chrono::system_clock::now());
    p = RemoteReviewPresenter::present(state, CloudProvider::googleDrive, formatters);
    EXPECT_EQ(p.sheet.folderWarning, "Folders are deleted with everything inside them.");
    // Sizes are rounded to whole kilobytes here: 1500 bytes and 2000 bytes both read 2 KB. Photos
    // comes first although it was picked second, and only the folder's label mentions its
    // contents.
    EXPECT_EQ(p.sheet.rows, (std::vector<RemoteReviewSheetRow>{
                                {"Photos", "/Photos", "2 KB", "Will delete Photos and everything inside it, 2 KB"},
                                {"notes.txt", "/notes.txt", "2 KB", "Will delete notes.txt, 2 KB"}}));
    EXPECT_TRUE(p.sheet.scope.find("Only the items listed below are affected.") != std::string::npos);
}

TEST(RemoteReviewPresentation, RowsNameSizeDateCacheAndSelection) {
    const auto formatters = remoteReviewFormatters();
    // 1,234,567 bytes are shown in megabytes with one decimal, 1.2 MB.
    auto file = remoteReviewFile("Report.pdf", 1'234'567);
    file.path = "/Docs/Report.pdf";
    file.isLocalCached = true;
    // The time is 05:06 UTC. A zone six hours behind would show March 3, which is why the
    // formatters fix the zone.
    file.modifiedAt = *parseISO8601("2026-03-04T05:06:07Z");
    EXPECT_EQ(RemoteReviewPresenter::row(file, true, formatters),
              (RemoteReviewRow{"Report.pdf", "Report.pdf", "/Docs/Report.pdf", "1.2 MB", "Mar 4, 2026", "doc", true, true,
                               "Report.pdf, 1.2 MB, cached locally", "Selected for deletion"}));
    // A folder without size or date still gives a full row: the size reads Zero KB and the date is
    // left empty.
    const auto folder = remoteReviewFile("Photos", 0, true);
    EXPECT_EQ(RemoteReviewPresenter::row(folder, false, formatters),
              (RemoteReviewRow{"Photos", "Photos", "/Photos", "Zero KB", "", "folder", false, false, "Photos, Zero KB",
                               "Not selected"}));
}

// ---- The model over a scripted client

bool remoteReviewSettles(const RemoteReviewModel& model) {
    // The client works on another thread and its results reach the model through the event loop,
    // so the wait has to process events instead of sleeping. After 30 seconds it returns false.
    return QTest::qWaitFor([&model] {
        const auto& s = model.state();
        return !s.isLoading && !s.isLoadingMore && !s.isDeleting;
    }, 30000);
}

RemoteReviewModel::Options remoteReviewOptions() {
    RemoteReviewModel::Options options;
    options.formatters = remoteReviewFormatters();
    return options;
}

// Shows that picking and confirming alone send no deletion; the client is called only once
// performDeletion finds a confirmation.
TEST(RemoteReviewModelRuns, ListsPagesOffTheMainThreadAndDeletesOnlyFromTheConfirmAction) {
    auto client = std::make_shared<RemoteReviewScriptedClient>();
    client->scriptListing(remoteReviewPage({"a", "b"}, "n1"));
    // Repeats b, so loading this page takes the list from two rows to three, not four.
    client->scriptListing(remoteReviewPage({"b", "c"}));
    RemoteReviewModel model(CloudProvider::dropbox, client, remoteReviewOptions());
    int published = 0;
    QObject::connect(&model, &RemoteReviewModel::changed, [&published] { ++published; });

    model.loadFirstPage();
    model.loadFirstPage(); // a second one while the first runs starts nothing
    EXPECT_TRUE(model.state().isLoading);
    ASSERT_TRUE(remoteReviewSettles(model));
    EXPECT_EQ(model.rows()->rowCount(), 2);
    model.loadMore();
    ASSERT_TRUE(remoteReviewSettles(model));
    // Two entries prove that the doubled loadFirstPage asked once; a second request would have
    // added another empty cursor and used up the answer meant for loadMore.
    EXPECT_EQ(client->listedCursors(), (std::vector<std::optional<std::string>>{std::nullopt, "n1"}));
    EXPECT_EQ(model.rows()->rowCount(), 3);
    // Reads the first custom role of the third row. In these files id and name are the same text.
    EXPECT_EQ(model.rows()->data(model.rows()->index(2, 0), Qt::UserRole + 1).toString(), "c");
    EXPECT_GT(published, 0);

    // Rows are turned into ids: 2 is c and 0 is a. A row beyond the list is ignored.
    model.toggleSelection(2);
    model.toggleSelection(0);
    model.toggleSelection(7); // no such row
    model.performDeletion();  // no confirmation yet
    EXPECT_TRUE(client->deletionCalls().empty());
    model.beginConfirmation();
    EXPECT_TRUE(client->deletionCalls().empty());
    // The same sheet state, read through the nested map instead of the typed presentation.
    EXPECT_TRUE(model.presentation().value("sheet").toMap().value("presented").toBool());

    model.performDeletion();
    // The deletion has started but its result cannot arrive before the event loop runs, so this
    // cancel falls in between.
    model.cancelConfirmation();
    EXPECT_TRUE(model.state().isConfirmSheetPresented) << "Cancel is off while deleting";
    ASSERT_TRUE(remoteReviewSettles(model));
    // One call with a, c: sorted, although c was picked first.
    EXPECT_EQ(client->deletionCalls(), (std::vector<std::vector<std::string>>{{"a", "c"}}));
    EXPECT_EQ(model.state().statusMessage, "Deleted 2 item(s) from Dropbox.");
    EXPECT_EQ(model.rows()->rowCount(), 1);
    EXPECT_FALSE(model.state().isConfirmSheetPresented);
}

// The model may be destroyed while its request is still blocked. Its destructor must not wait for
// that request, since the gate opens only after the block ends, and the late answer must not touch
// the destroyed model.
TEST(RemoteReviewModelRuns, AReviewGoneWhileARequestRunsIsLeftAlone) {
    auto client = std::make_shared<RemoteReviewScriptedClient>();
    client->scriptListing(remoteReviewPage({"a"}));
    // Set before loading starts, so the listing is sure to stop at the gate.
    client->hold();
    // Declared outside the block so that it outlives the model whose callback writes to it.
    bool closed = false;
    {
        auto options = remoteReviewOptions();
        options.onClose = [&closed] { closed = true; };
        RemoteReviewModel model(CloudProvider::dropbox, client, options);
        model.loadFirstPage();
        // Waits until the request is really inside the client; otherwise the model could be gone
        // before the call had begun.
        ASSERT_TRUE(QTest::qWaitFor([&client] { return client->waiting() == 1; }, 30000));
        model.close();
    }
    EXPECT_TRUE(closed);
    client->release();
    // Falls to zero when the worker passes the gate, which shows that the held call went on after
    // the model was gone.
    ASSERT_TRUE(QTest::qWaitFor([&client] { return client->waiting() == 0; }, 30000));
    // Gives any result already queued for this thread the chance to be delivered while the test is
    // still running.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace corvane::app
