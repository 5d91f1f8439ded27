#pragma once

// The shredder queue's rows as a list model for QML: one role per row field. A new list with the
// same ids in the same order (progress, a status change) updates the rows in place, so the page
// keeps its row items; any other change resets the list. Rows are converted only when QML reads
// them, so a long queue costs little per update.

#include <QtCore/QAbstractListModel>

#include <vector>

#include "CorvaneApp/ShredderScreen/ShredderPresenter.hpp"

namespace corvane::app {

class ShredderRowsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(std::vector<ShredderRow> rows);
    const std::vector<ShredderRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<ShredderRow> rows_;
};

} // namespace corvane::app
