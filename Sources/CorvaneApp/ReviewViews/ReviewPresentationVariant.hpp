#pragma once

// The review views' presentations as QML reads them: maps and lists of plain values with the
// members' own names; module values are raw values ("clean").

#include <QtCore/QVariantMap>

#include "CorvaneApp/ReviewViews/ResultsActionPanelPresenter.hpp"
#include "CorvaneApp/ReviewViews/ResultsListPresenter.hpp"
#include "CorvaneApp/ReviewViews/ScanWidgetsPresenter.hpp"

namespace corvane::app {

QVariantMap reviewButtonVariant(const ReviewButton& button);
QVariantMap scanIssuesPanelVariant(const ScanIssuesPanelPresentation& panel);
QVariantMap scanProgressMeterVariant(const ScanProgressMeterPresentation& meter);
QVariantMap resultsActionPanelVariant(const ResultsActionPanelPresentation& panel);
QVariantMap resultsListVariant(const ResultsListPresentation& list);

} // namespace corvane::app
