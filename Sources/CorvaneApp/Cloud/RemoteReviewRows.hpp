#pragma once

// The remote review's listed items as a list model, so the view builds rows only as they come into
// view: a row's texts are made from its item when QML asks for them. The review tells it what
// changed (rows appended, one row's selection, or everything) and it signals exactly that.

#include <QtCore/QAbstractListModel>

#include "CorvaneApp/Cloud/RemoteReviewPresenter.hpp"

namespace corvane::app {

class RemoteReviewRows final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        idRole = Qt::UserRole + 1,
        nameRole,
        pathRole,
        sizeTextRole,
        dateTextRole,
        symbolRole,
        selectedRole,
        cachedRole,
        accessibilityLabelRole,
        accessibilityValueRole,
    };

    RemoteReviewRows(const RemoteReviewState& state, const LocaleFormatters& formatters, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Called after the state changed: the list was replaced or shortened, items were appended at
    // its end, or one row's selection changed. The model reports its own count until told, so
    // QML never sees a count that the announcement has not reached yet.
    void announceReplaced();
    void announceAppended();
    void announceRowChanged(std::size_t row);

private:
    const RemoteReviewState& state_;
    const LocaleFormatters& formatters_;
    int count_ = 0;
};

} // namespace corvane::app
