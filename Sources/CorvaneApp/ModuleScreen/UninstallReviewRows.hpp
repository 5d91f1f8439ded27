#pragma once

// The uninstall review's file list as a list model: a row's texts are made when the list asks for
// them, so a plan of thousands of files costs only the rows on screen. It reads the review through
// a getter and answers only while that review is still the one it was shown, so a review that went
// or was replaced is never read.

#include <QtCore/QAbstractListModel>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Model/PendingAppUninstallAction.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPresentation.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

class UninstallReviewRows final : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { symbolRole = Qt::UserRole + 1, nameRole, detailRole, sizeTextRole, spokenValueRole };
    using ReviewGetter = std::function<const PendingAppUninstallAction*()>;

    explicit UninstallReviewRows(QObject* parent = nullptr);

    // Lists the rows of `sources` (a presentation's `rowSources`) of the review with `reviewID`,
    // in the words of `layout` (the presentation's).
    void show(ReviewGetter review, std::string reviewID, std::vector<std::size_t> sources,
              const std::string& localeIdentifier, const FormattingEnvironment& formatting, HomeLayoutKind layout);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    ReviewGetter review_;
    std::string reviewID_;
    std::vector<std::size_t> sources_;
    std::optional<LocaleFormatters> formatters_;
    HomeLayoutKind layout_ = HomeLayoutKind::macOS;
    // A delegate asks for every role of its row in turn: the row is made once for all of them.
    mutable std::optional<std::pair<int, UninstallReviewRow>> lastRow_;
};

} // namespace corvane::app
