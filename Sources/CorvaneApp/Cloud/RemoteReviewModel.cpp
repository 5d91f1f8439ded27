/*
 * Connects the review's state to QML: a user action changes RemoteReviewState, publish() turns the
 * state into a map and signals it, and the list's rows are announced separately through
 * RemoteReviewRows. Requests run in two halves: the main thread marks the request as begun and
 * publishes, then a pool thread makes the blocking client call and posts the outcome back through
 * the relay. Workers carry copies of the cursor, ids and confirmation, so they do not read the
 * state themselves. A listing also carries the generation it began with, which lets the state drop
 * a stale answer.
 */
#include "CorvaneApp/Cloud/RemoteReviewModel.hpp"

#include <QtCore/QThreadPool>
#include <QtCore/QVariantList>

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

#include "CorvaneApp/Cloud/RemoteReviewRows.hpp"

namespace corvane::app {
namespace {

QString reviewText(const std::string& text) { return QString::fromStdString(text); }

// QML looks these values up by key string, so a key renamed here turns into undefined in the view
// without a compile error. The delete hint is a presenter constant, not a footer field.
QVariantMap reviewFooterVariant(const RemoteReviewFooter& f) {
    return {{QStringLiteral("showsStatus"), f.showsStatus},
            {QStringLiteral("statusText"), reviewText(f.statusText)},
            {QStringLiteral("statusDanger"), f.statusDanger},
            {QStringLiteral("summary"), reviewText(f.summary)},
            {QStringLiteral("summaryAccessibilityLabel"), reviewText(f.summaryAccessibilityLabel)},
            {QStringLiteral("capNote"), reviewText(f.capNote)},
            {QStringLiteral("reloadEnabled"), f.reloadEnabled},
            {QStringLiteral("reloadAccessibilityLabel"), reviewText(f.reloadAccessibilityLabel)},
            {QStringLiteral("deleteTitle"), reviewText(f.deleteTitle)},
            {QStringLiteral("deleteEnabled"), f.deleteEnabled},
            {QStringLiteral("deleteAccessibilityLabel"), reviewText(f.deleteAccessibilityLabel)},
            {QStringLiteral("deleteHint"), QString::fromUtf8(RemoteReviewPresenter::deleteHint)}};
}

// The sheet's rows travel as a plain list that is rebuilt on every publish, unlike the main list
// with its own model; the selection cap keeps it short.
QVariantMap reviewSheetVariant(const RemoteReviewSheet& s) {
    QVariantList rows;
    for (const auto& row : s.rows) {
        rows.append(QVariantMap{{QStringLiteral("fileId"), reviewText(row.id)},
                                {QStringLiteral("path"), reviewText(row.path)},
                                {QStringLiteral("sizeText"), reviewText(row.sizeText)},
                                {QStringLiteral("accessibilityLabel"), reviewText(row.accessibilityLabel)}});
    }
    return {{QStringLiteral("presented"), s.presented},
            {QStringLiteral("notice"), reviewText(s.notice)},
            {QStringLiteral("scope"), reviewText(s.scope)},
            {QStringLiteral("folderWarning"), reviewText(s.folderWarning)},
            {QStringLiteral("rows"), rows},
            {QStringLiteral("cancelEnabled"), s.cancelEnabled},
            {QStringLiteral("confirmEnabled"), s.confirmEnabled},
            {QStringLiteral("confirmTitle"), reviewText(s.confirmTitle)},
            {QStringLiteral("confirmAccessibilityLabel"), reviewText(s.confirmAccessibilityLabel)},
            {QStringLiteral("confirmHint"), reviewText(s.confirmHint)}};
}

// Footer and sheet become nested maps, so the view reads them as presentation.footer and
// presentation.sheet.
QVariantMap reviewPresentationVariant(const RemoteReviewPresentation& p) {
    return {{QStringLiteral("accessibilityLabel"), reviewText(p.accessibilityLabel)},
            {QStringLiteral("title"), reviewText(p.title)},
            {QStringLiteral("subtitle"), QString::fromUtf8(RemoteReviewPresenter::subtitle)},
            {QStringLiteral("glyph"), reviewText(p.glyph)},
            {QStringLiteral("content"), reviewText(p.content)},
            {QStringLiteral("loadingText"), reviewText(p.loadingText)},
            {QStringLiteral("loadingAccessibilityLabel"), reviewText(p.loadingAccessibilityLabel)},
            {QStringLiteral("emptyText"), reviewText(p.emptyText)},
            {QStringLiteral("emptyAccessibilityLabel"), reviewText(p.emptyAccessibilityLabel)},
            {QStringLiteral("showsLoadMore"), p.showsLoadMore},
            {QStringLiteral("loadMoreEnabled"), p.loadMoreEnabled},
            {QStringLiteral("loadMoreBusy"), p.loadMoreBusy},
            {QStringLiteral("loadMoreAccessibilityLabel"), reviewText(p.loadMoreAccessibilityLabel)},
            {QStringLiteral("loadMoreHint"), QString::fromUtf8(RemoteReviewPresenter::loadMoreHint)},
            {QStringLiteral("rowHint"), QString::fromUtf8(RemoteReviewPresenter::rowHint)},
            {QStringLiteral("footer"), reviewFooterVariant(p.footer)},
            {QStringLiteral("sheet"), reviewSheetVariant(p.sheet)}};
}

// One listing call as a value: its page, or the sentence of what it threw.
RemoteListingOutcome reviewListing(CloudProviderClient& client, const std::optional<std::string>& cursor) {
    // An exception must not leave the worker: no outcome would be posted, isLoading or
    // isLoadingMore would stay set, and the guards in loadFirstPage() and loadMore() would refuse
    // further requests. A returned string is the failure alternative that applyListing() tests
    // for.
    try {
        return client.listFiles(cursor);
    } catch (const std::exception& error) {
        return std::string(error.what());
    } catch (...) {
        return std::string("The file listing failed for an unknown reason.");
    }
}

} // namespace

RemoteReviewModel::RemoteReviewModel(CloudProvider provider, std::shared_ptr<CloudProviderClient> client,
                                     Options options, QObject* parent)
    : QObject(parent),
      relay_(this),
      provider_(provider),
      client_(std::move(client)),
      options_(std::move(options)),
      pool_(std::make_shared<QThreadPool>()) {
    // beginConfirmation() calls the clock without checking it, and calling an empty std::function
    // throws.
    if (!options_.now) options_.now = [] { return std::chrono::system_clock::now(); };
    // The rows keep references to state_ and options_.formatters, so both must be constructed
    // before this and outlive the rows.
    rows_ = new RemoteReviewRows(state_, options_.formatters, this);
    // Gives QML a complete presentation to read before any request has been made.
    publish();
}

RemoteReviewModel::~RemoteReviewModel() {
    // Detaching comes first, so that an outcome posted from here on cannot reach a model that is
    // half destroyed.
    relay_.detach();
    // The rows read this model's state, which goes before its children would.
    delete rows_;
    // Drops queued work that has not started; only running calls are left to wait for.
    pool_->clear();
    // A request in flight blocks its thread until the provider answers or the transport gives up;
    // the review does not wait for it: the pool is let go on a thread of its own.
    if (pool_->activeThreadCount() > 0) {
        // Destroying a QThreadPool waits for its threads, so the pool moves into the detached
        // thread and that wait happens there. The running work holds its own reference to the
        // client, which therefore outlives this model.
        std::thread([pool = std::move(pool_)] { pool->waitForDone(); }).detach();
    }
}

QAbstractItemModel* RemoteReviewModel::rows() const { return rows_; }

template <typename Work>
void RemoteReviewModel::runInBackground(Work&& work) {
    pool_->start(std::forward<Work>(work));
}

void RemoteReviewModel::loadFirstPage() {
    // One first-page request at a time (the Reload button is off meanwhile).
    if (!client_ || state_.isLoading) return;
    // The generation is taken on the main thread before the work starts, and the publish after it
    // turns Reload off while the request runs.
    const auto generation = state_.beginFirstPage();
    publish();
    // The relay runs a posted call only while this model lives, so the calls may name it.
    runInBackground([self = this, client = client_, relay = relay_, generation] {
        auto outcome = reviewListing(*client, std::nullopt);
        relay.post([self, generation, outcome = std::move(outcome)] {
            // An outdated answer leaves the rows alone, but publish() still runs because the
            // loading flag has been cleared either way.
            if (self->state_.applyFirstPage(generation, outcome)) self->rows_->announceReplaced();
            self->publish();
        });
    });
}

void RemoteReviewModel::loadMore() {
    if (!client_ || !state_.nextCursor || state_.isLoadingMore) return;
    // Copied because a reload may replace the state's cursor while this request runs. The cursor
    // also stays set during the request, so isLoadingMore is what stops the same page from being
    // asked for twice.
    const auto cursor = *state_.nextCursor;
    const auto generation = state_.beginNextPage();
    publish();
    runInBackground([self = this, client = client_, relay = relay_, generation, cursor] {
        auto outcome = reviewListing(*client, cursor);
        relay.post([self, generation, outcome = std::move(outcome)] {
            if (self->state_.applyNextPage(generation, outcome)) self->rows_->announceAppended();
            self->publish();
        });
    });
}

void RemoteReviewModel::toggleSelection(int row) {
    // The row comes from QML and may be out of date; the negative check has to precede the cast,
    // which would turn -1 into a huge index.
    if (row < 0 || static_cast<std::size_t>(row) >= state_.files.size()) return;
    state_.toggleSelection(state_.files[static_cast<std::size_t>(row)].id);
    // Announced even when the cap refused the selection; publish() then shows the cap message.
    rows_->announceRowChanged(static_cast<std::size_t>(row));
    publish();
}

void RemoteReviewModel::beginConfirmation() {
    state_.beginConfirmation(deletionGuard_, provider_, options_.now());
    publish();
}

void RemoteReviewModel::cancelConfirmation() {
    state_.cancelConfirmation();
    publish();
}

void RemoteReviewModel::performDeletion() {
    if (!client_) return;
    // Empty without a pending confirmation or while a deletion runs, so pressing Return twice
    // sends one request.
    auto ids = state_.beginDeletion();
    if (!ids) return;
    publish();
    // beginDeletion() leaves the pending confirmation in place, which is why it can be
    // dereferenced here.
    runInBackground([self = this, client = client_, relay = relay_, confirmation = *state_.pendingConfirmation,
                     ids = std::move(*ids), provider = provider_] {
        try {
            auto outcome = client->deleteFiles(ids, confirmation);
            relay.post([self, provider, outcome = std::move(outcome)] {
                self->state_.applyDeletion(outcome, provider);
                // Deleted rows can come from anywhere in the list, so a full reset is announced
                // instead of single removals.
                self->rows_->announceReplaced();
                self->publish();
            });
        } catch (const std::exception& error) {
            // The text is copied because the exception object does not outlive this handler. A
            // refusal changes neither files nor selection, so no rows are announced.
            relay.post([self, message = std::string(error.what())] {
                self->state_.applyDeletionRefusal(message);
                self->publish();
            });
        } catch (...) {
            relay.post([self] {
                self->state_.applyDeletionRefusal("The deletion failed for an unknown reason.");
                self->publish();
            });
        }
    });
}

void RemoteReviewModel::close() {
    if (options_.onClose) options_.onClose();
}

// Must follow each change of the state, on the main thread. The cached map is replaced before the
// signal, since QML reads the property in response to it. Where rows change too, they are
// announced first, so the texts and the list agree.
void RemoteReviewModel::publish() {
    current_ = RemoteReviewPresenter::present(state_, provider_, options_.formatters);
    presentationVariant_ = reviewPresentationVariant(current_);
    emit changed();
}

} // namespace corvane::app
