#pragma once

// The review views' presentations as QML reads them: maps and lists of plain values with the
// members' own names; module values are raw values ("clean").

#include <QtCore/QVariantMap>

#include "CorvaneApp/VellScanScreen/ResultsActionPanelPresenter.hpp"
#include "CorvaneApp/VellScanScreen/ResultsListPresenter.hpp"
#include "CorvaneApp/VellScanScreen/VellScanScreenPresentation.hpp"

namespace corvane::app {

QVariantMap reviewButtonVariant(const ReviewButton& button);
QVariantMap scanIssuesPanelVariant(const ScanIssuesPanelPresentation& panel);
QVariantMap scanProgressMeterVariant(const ScanProgressMeterPresentation& meter);
QVariantMap resultsActionPanelVariant(const ResultsActionPanelPresentation& panel);
QVariantMap resultsListVariant(const ResultsListPresentation& list);
QVariantMap vellScanScreenVariant(const VellScanScreenPresentation& screen);

} // namespace corvane::app
