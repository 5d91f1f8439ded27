#pragma once

// Serves the VellScan screen and the review views that the module and activity screens share. It
// keeps the VellScan screen's presentation (rebuilt when a value it shows changes, announced once
// per burst of changes) and one results index per candidate list the view model publishes: the
// report's, adopted from the scan's worker, and each module's as the module screen lists it, made
// on first use. A redraw or a page turn reads an index; it never groups or sorts a list.
//
// QML reaches it as `Screens.reviews`. A list is named by its scope: "report" or a module's raw
// value. `revision` changes whenever what a list or panel shows may have changed (its list, the
// scan and action flags, a compare in preparation, the locale), so bindings that pass it along are
// re-evaluated then and only then. Operations look their candidate up by id in the same index, so
// a press acts on exactly the finding the row showed.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <map>
#include <memory>
#include <optional>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"
#include "CorvaneApp/ReviewViews/ResultsIndex.hpp"
#include "CorvaneApp/ReviewViews/ResultsIndexSource.hpp"
#include "CorvaneApp/VellScanScreen/VellScanScreenPresenter.hpp"

namespace corvane::app {

class CorvaneViewModel;
class SimilarImageCompareController;

class ReviewScreensPublisher final : public ResultsIndexSource {
    Q_OBJECT
    Q_PROPERTY(QVariantMap vellScan READ vellScan NOTIFY vellScanChanged)
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(bool compareSheetPresented READ compareSheetPresented NOTIFY revisionChanged)
    Q_PROPERTY(QString compareMessage READ compareMessage NOTIFY revisionChanged)
    // The compare sheet's object over the pending comparison (SimilarImageCompareSheet/); null
    // while none is pending.
    Q_PROPERTY(QObject* compareSession READ compareSession NOTIFY revisionChanged)

public:
    // Follows `viewModel`'s change signals; must not outlive it.
    explicit ReviewScreensPublisher(CorvaneViewModel& viewModel, QObject* parent = nullptr);

    VellScanScreenInput vellScanInput() const;
    const VellScanScreenPresentation& vellScanPresentation() const;
    QVariantMap vellScan() const;

    // The index of a scope; an empty index for an unknown scope.
    std::shared_ptr<const ResultsIndex> index(const QString& scope) const override;

    int revision() const { return revision_; }
    bool compareSheetPresented() const;
    QString compareMessage() const;
    QObject* compareSession() const;

    Q_INVOKABLE QVariantMap actionPanel(const QString& scope, const QString& scopeName) const;
    Q_INVOKABLE QVariantMap resultsPage(const QString& scope, int visibleRowCount, int visibleGroupCount,
                                        int maxRows) const;

    // The panel's buttons: the safe set straight to the executor, the batch set to its confirmation.
    Q_INVOKABLE void cleanSafeItems(const QString& scope, const QString& scopeName);
    Q_INVOKABLE void reviewBatch(const QString& scope, const QString& scopeName);
    // A row's buttons, by the candidate's id; an id no longer listed does nothing.
    Q_INVOKABLE void runPrimaryAction(const QString& scope, const QString& candidateID);
    Q_INVOKABLE void revealCandidate(const QString& scope, const QString& candidateID);
    Q_INVOKABLE void compareCandidate(const QString& scope, const QString& candidateID);
    // The compare sheet closed without confirming; the compare alert's OK.
    Q_INVOKABLE void cancelCompare();
    Q_INVOKABLE void dismissCompareMessage();

signals:
    void vellScanChanged();
    // revisionChanged (ResultsIndexSource): whatever a list or panel shows may have changed.

private:
    struct ReportFacts {
        std::int64_t candidateCount = 0;
        std::int64_t reclaimableBytes = 0;
        std::vector<ScanIssue> issues;
    };

    // The index of the report about to be published, built on the scan's worker: the next report
    // change adopts it instead of building one on the main thread.
    void adoptReportIndex(std::shared_ptr<const ResultsIndex> index);
    void markVellScanStale();
    void reportChanged();
    void flagsMayHaveChanged();
    void bumpRevision();
    const ScanCandidate* candidate(const QString& scope, const QString& candidateID,
                                   std::shared_ptr<const ResultsIndex>& holder) const;

    CorvaneViewModel& viewModel_;
    std::shared_ptr<const ResultsIndex> adoptedReportIndex_;
    mutable std::shared_ptr<const ResultsIndex> reportIndex_;
    mutable std::map<CorvaneModule, std::shared_ptr<const ResultsIndex>> moduleIndices_;
    mutable std::optional<ReportFacts> reportFacts_;
    // What a list shows besides its index: scanning, executing, preparing a compare, compare sheet
    // and message, the locale; and what the module lists follow (the live list's length, an open tool).
    std::string flags_;
    std::string lists_;
    int revision_ = 0;

    mutable bool vellScanStale_ = true;
    CoalescedNotifier vellScanNotifier_;
    mutable VellScanScreenPresentation presentation_;
    mutable QVariantMap value_;
    mutable QPointer<SimilarImageCompareController> compareSession_;
};

} // namespace corvane::app
