/*
 * Serves the state's files to QML by reference, without a copy of its own. Since the state changes
 * before the view hears of it, count_ holds the number of rows last announced, and the announce
 * methods bring it up to date between Qt's begin and end calls. Each must be called on the main
 * thread after the matching state change.
 */
#include "CorvaneApp/Cloud/RemoteReviewRows.hpp"

#include <QtCore/QString>

#include <algorithm>
#include <climits>

namespace corvane::app {
namespace {

QString remoteRowsText(const std::string& text) { return QString::fromStdString(text); }

// Qt counts rows in int, so a longer list is cut off at INT_MAX instead of wrapping to a negative
// count.
int remoteRowsCount(const RemoteReviewState& state) {
    return static_cast<int>(std::min<std::size_t>(state.files.size(), static_cast<std::size_t>(INT_MAX)));
}

} // namespace

RemoteReviewRows::RemoteReviewRows(const RemoteReviewState& state, const LocaleFormatters& formatters, QObject* parent)
    : QAbstractListModel(parent), state_(state), formatters_(formatters), count_(remoteRowsCount(state)) {}

// A flat list has no children, so a valid parent has zero rows.
int RemoteReviewRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QVariant RemoteReviewRows::data(const QModelIndex& index, int role) const {
    // Checked against the live files, not count_: after a deletion the list may already be shorter
    // than the announced count.
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= state_.files.size()) return {};
    const auto& file = state_.files[static_cast<std::size_t>(index.row())];
    const bool selected = state_.isSelected(file.id);
    switch (role) {
    case idRole: return remoteRowsText(file.id);
    case nameRole: return remoteRowsText(file.name);
    case pathRole: return remoteRowsText(file.path);
    case symbolRole: return file.isFolder ? QStringLiteral("folder") : QStringLiteral("doc");
    case selectedRole: return selected;
    case cachedRole: return file.isLocalCached;
    default: break;
    }
    // Reached only for roles that need formatted text, so the plain roles above avoid formatting a
    // size and date.
    const auto row = RemoteReviewPresenter::row(file, selected, formatters_);
    switch (role) {
    case sizeTextRole: return remoteRowsText(row.sizeText);
    case dateTextRole: return remoteRowsText(row.dateText);
    case accessibilityLabelRole: return remoteRowsText(row.accessibilityLabel);
    case accessibilityValueRole: return remoteRowsText(row.accessibilityValue);
    default: return {};
    }
}

QHash<int, QByteArray> RemoteReviewRows::roleNames() const {
    return {{idRole, "fileId"},
            {nameRole, "name"},
            {pathRole, "path"},
            {sizeTextRole, "sizeText"},
            {dateTextRole, "dateText"},
            {symbolRole, "symbol"},
            {selectedRole, "selected"},
            {cachedRole, "cached"},
            {accessibilityLabelRole, "accessibilityLabel"},
            {accessibilityValueRole, "accessibilityValue"}};
}

void RemoteReviewRows::announceReplaced() {
    beginResetModel();
    count_ = remoteRowsCount(state_);
    endResetModel();
}

void RemoteReviewRows::announceAppended() {
    const int count = remoteRowsCount(state_);
    // A failed page or one of duplicates adds nothing, and Qt does not accept an empty insert
    // range. Going from 50 to 80 files inserts rows 50 to 79.
    if (count <= count_) return;
    beginInsertRows(QModelIndex(), count_, count - 1);
    count_ = count;
    endInsertRows();
}

void RemoteReviewRows::announceRowChanged(std::size_t row) {
    // Bounded by the announced count, because the view does not know later rows yet.
    if (row >= static_cast<std::size_t>(count_)) return;
    const auto at = index(static_cast<int>(row));
    emit dataChanged(at, at, {selectedRole, accessibilityValueRole});
}

} // namespace corvane::app
