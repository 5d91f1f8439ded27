#pragma once

// One exclusion list as a list model for a list editor: one role, `entry`, the entry's text. QML
// makes one per editor and binds `entries` to the editor's list from the settings screen's
// presentation; the model follows each new list in place, so the view keeps its rows and position:
//
// - the same list (shared, as an edit elsewhere on the screen hands over) changes nothing;
// - a list that differs in a few runs of entries (an entry added or removed) inserts and removes
//   exactly those rows;
// - any other change with the same number of entries reports every row's data changed, and one
//   that also changes the number of entries resets the model.
//
// An entry is converted to text only when the view reads its row. Not final: QML derives from the
// types it creates.

#include <QtCore/QAbstractListModel>
#include <QtCore/QMetaType>
#include <QtCore/QVariant>

#include <cstddef>
#include <utility>

#include "CorvaneApp/SettingsScreen/SettingsEntryList.hpp"

Q_DECLARE_METATYPE(corvane::app::SettingsEntryList)

namespace corvane::app {

class SettingsEntryListModel : public QAbstractListModel {
    Q_OBJECT
    // A SettingsEntryList from the presentation's variant; any other value shows no entries.
    Q_PROPERTY(QVariant entries READ entriesValue WRITE setEntriesValue NOTIFY entriesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    // Beyond this many runs of added or removed entries a change is not told row by row.
    static constexpr std::size_t kMaximumChangeRuns = 16;

    explicit SettingsEntryListModel(QObject* parent = nullptr);

    const SettingsEntryList& entries() const { return entries_; }
    void setEntries(SettingsEntryList entries);
    QVariant entriesValue() const;
    void setEntriesValue(const QVariant& value);
    int count() const { return rowCount(); }

    enum Role { EntryRole = Qt::UserRole + 1 };
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void entriesChanged();
    void countChanged();

private:
    // Inserts and removes the rows of a change of at most kMaximumChangeRuns runs.
    void applyRuns(const SettingsEntryList& next);
    const std::string& entryAt(std::size_t row) const;

    SettingsEntryList entries_;
    // While applyRuns moves from `entries_` to `next_`, the rows are next_[0, taken_) followed by
    // entries_[kept_, end): what the view reads between two signals.
    SettingsEntryList next_;
    std::size_t taken_ = 0;
    std::size_t kept_ = 0;
    bool applying_ = false;
    // A list handed over while a change is being told, taken up right after it.
    SettingsEntryList deferred_;
    bool hasDeferred_ = false;
};

} // namespace corvane::app
