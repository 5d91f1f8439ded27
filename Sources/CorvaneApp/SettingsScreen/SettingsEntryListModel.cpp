#include "CorvaneApp/SettingsScreen/SettingsEntryListModel.hpp"

namespace corvane::app {

namespace {

// How many runs of removed or inserted entries turn `from` into `to` (both in byte order, without
// repeats), counted up to `limit` + 1.
std::size_t entryChangeRuns(const SettingsEntryList& from, const SettingsEntryList& to, std::size_t limit) {
    enum class Step { same, removal, insertion };
    std::size_t runs = 0;
    Step last = Step::same;
    std::size_t i = 0;
    std::size_t j = 0;
    while ((i < from.size() || j < to.size()) && runs <= limit) {
        const int order = i == from.size() ? 1 : j == to.size() ? -1 : from[i].compare(to[j]);
        const Step step = order == 0 ? Step::same : order < 0 ? Step::removal : Step::insertion;
        if (step != Step::same && step != last) ++runs;
        last = step;
        if (step != Step::insertion) ++i;
        if (step != Step::removal) ++j;
    }
    return runs;
}

} // namespace

SettingsEntryListModel::SettingsEntryListModel(QObject* parent) : QAbstractListModel(parent) {}

void SettingsEntryListModel::setEntries(SettingsEntryList entries) {
    if (entries.sharesEntriesWith(entries_)) return;
    if (applying_) {
        // Asked again from a slot of one of the row signals: taken up once this change is told.
        deferred_ = std::move(entries);
        hasDeferred_ = true;
        return;
    }
    const int before = count();
    const std::size_t runs = entryChangeRuns(entries_, entries, kMaximumChangeRuns);
    if (runs == 0) {
        // The same entries built apart: keep them without telling the view anything.
        entries_ = std::move(entries);
    } else if (runs <= kMaximumChangeRuns) {
        applyRuns(entries);
    } else if (entries.size() == entries_.size()) {
        entries_ = std::move(entries);
        emit dataChanged(index(0), index(before - 1), {EntryRole});
    } else {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }
    emit entriesChanged();
    if (count() != before) emit countChanged();
    if (hasDeferred_) {
        hasDeferred_ = false;
        setEntries(std::exchange(deferred_, {}));
    }
}

void SettingsEntryListModel::applyRuns(const SettingsEntryList& next) {
    applying_ = true;
    next_ = next;
    taken_ = 0;
    kept_ = 0;
    const auto& from = entries_;
    while (kept_ < from.size() || taken_ < next.size()) {
        const bool bothLeft = kept_ < from.size() && taken_ < next.size();
        if (bothLeft && from[kept_] == next[taken_]) {
            ++kept_;
            ++taken_;
            continue;
        }
        const auto row = static_cast<int>(taken_);
        if (taken_ == next.size() || (kept_ < from.size() && from[kept_] < next[taken_])) {
            std::size_t end = kept_;
            while (end < from.size() && (taken_ == next.size() || from[end] < next[taken_])) ++end;
            beginRemoveRows(QModelIndex(), row, row + static_cast<int>(end - kept_) - 1);
            kept_ = end;
            endRemoveRows();
        } else {
            std::size_t end = taken_;
            while (end < next.size() && (kept_ == from.size() || next[end] < from[kept_])) ++end;
            beginInsertRows(QModelIndex(), row, static_cast<int>(end) - 1);
            taken_ = end;
            endInsertRows();
        }
    }
    entries_ = std::exchange(next_, {});
    applying_ = false;
}

const std::string& SettingsEntryListModel::entryAt(std::size_t row) const {
    if (!applying_) return entries_[row];
    return row < taken_ ? next_[row] : entries_[kept_ + row - taken_];
}

QVariant SettingsEntryListModel::entriesValue() const { return QVariant::fromValue(entries_); }

void SettingsEntryListModel::setEntriesValue(const QVariant& value) {
    setEntries(value.metaType() == QMetaType::fromType<SettingsEntryList>() ? value.value<SettingsEntryList>()
                                                                             : SettingsEntryList());
}

int SettingsEntryListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    const std::size_t rows = applying_ ? taken_ + (entries_.size() - kept_) : entries_.size();
    return static_cast<int>(rows);
}

QVariant SettingsEntryListModel::data(const QModelIndex& index, int role) const {
    if (role != EntryRole || !index.isValid() || index.parent().isValid() || index.row() >= rowCount()) return {};
    return QString::fromStdString(entryAt(static_cast<std::size_t>(index.row())));
}

QHash<int, QByteArray> SettingsEntryListModel::roleNames() const { return {{EntryRole, "entry"}}; }

} // namespace corvane::app
