#include "CorvaneApp/ModuleScreen/UninstallReviewRows.hpp"

#include "CorvaneApp/ModuleScreen/UninstallReviewPresenter.hpp"

namespace corvane::app {

UninstallReviewRows::UninstallReviewRows(QObject* parent) : QAbstractListModel(parent) {}

void UninstallReviewRows::show(ReviewGetter review, std::string reviewID, std::vector<std::size_t> sources,
                               const std::string& localeIdentifier, const FormattingEnvironment& formatting,
                               HomeLayoutKind layout) {
    beginResetModel();
    review_ = std::move(review);
    reviewID_ = std::move(reviewID);
    sources_ = std::move(sources);
    formatters_.emplace(localeIdentifier, formatting);
    layout_ = layout;
    lastRow_.reset();
    endResetModel();
}

int UninstallReviewRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sources_.size());
}

QVariant UninstallReviewRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= sources_.size()) return {};
    const PendingAppUninstallAction* review = review_ ? review_() : nullptr;
    if (!review || review->id != reviewID_ || !formatters_) return {};
    if (!lastRow_ || lastRow_->first != index.row()) {
        lastRow_.emplace(index.row(), UninstallReviewPresenter::row(*review, sources_[static_cast<std::size_t>(index.row())],
                                                                   *formatters_, layout_));
    }
    const UninstallReviewRow& row = lastRow_->second;
    switch (role) {
    case symbolRole: return QString::fromStdString(row.symbol);
    case nameRole: return QString::fromStdString(row.name);
    case detailRole: return QString::fromStdString(row.detail);
    case sizeTextRole: return QString::fromStdString(row.sizeText);
    case spokenValueRole: return QString::fromStdString(row.spokenValue);
    default: return {};
    }
}

QHash<int, QByteArray> UninstallReviewRows::roleNames() const {
    return {{symbolRole, "symbol"},
            {nameRole, "name"},
            {detailRole, "detail"},
            {sizeTextRole, "sizeText"},
            {spokenValueRole, "spokenValue"}};
}

} // namespace corvane::app
