#pragma once

// The shredder page's state and operations: the queue (ShredQueue, keyed by item id), the pass
// plan, the run flags, the latest progress report, the completion texts, the last add's message
// and the drop and alert flags. QML calls the operations and binds the presentation, which is
// rebuilt once per change.
//
// A run goes to one worker thread: a ShredderExecutor built for it alone (1 MiB chunks, the
// activity log, the built-in safety rules, the allowed roots) shreds the run's requests in order.
// Progress reports are coalesced: the worker keeps only the newest and asks the main thread to
// apply it when no request is pending, so a large file costs one update per turn of the event
// loop, not one per chunk. The batch result is posted after the last report, so it is applied
// after every report. Both reach items by request index -> item id, never by position. A result
// that arrives after the model is gone is dropped; the shred itself runs to its end.
//
// A shred an earlier run began and never ended (UnfinishedShredStore beside the activity log) whose
// file is still in place comes back as a queued row saying its content is already overwritten:
// shredding it finishes it; removing the row forgets the record and leaves the file.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/Model/WorkerResultRelay.hpp"
#include "CorvaneApp/ShredderScreen/ShredderPresenter.hpp"
#include "CorvaneApp/ShredderScreen/ShredderRowsModel.hpp"

class QThreadPool;

namespace corvane::app {

class CorvaneViewModel;

// Not final: QML makes it through a subclass of its own.
class ShredderScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentationValue NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY changed)
    // The queue's rows (ShredderRowsModel), updated in place while their items stay the same.
    Q_PROPERTY(QObject* rows READ rowsObject CONSTANT)
    // The view model whose settings' locale the size texts are formatted for, following its
    // changes; none: en_US.
    Q_PROPERTY(QObject* viewModel READ viewModelObject WRITE setViewModel NOTIFY viewModelChanged)

public:
    struct Dependencies {
        bool directEdition = true;
        std::filesystem::path homeDirectory;
        std::optional<std::filesystem::path> activityURL;  // none: no activity events
        std::optional<std::vector<std::filesystem::path>> allowedRoots;  // none: the executor's defaults
        std::function<Date()> clock;  // issues the confirmation tokens; none: the system clock
        FormattingEnvironment formatting;
        std::int64_t chunkBytes = 1'048'576;
        QThreadPool* pool = nullptr;  // none: the global pool
    };
    // The running edition, the user's home and activity log, the system clock and locale.
    static Dependencies systemDependencies();

    explicit ShredderScreenModel(QObject* parent = nullptr);
    explicit ShredderScreenModel(Dependencies dependencies, QObject* parent = nullptr);
    ~ShredderScreenModel() override;

    // Local file URLs only ("file:"); anything else is skipped without being counted.
    Q_INVOKABLE void addUrls(const QVariantList& urls);
    void addFiles(const std::vector<std::filesystem::path>& files);
    Q_INVOKABLE void confirmItem(const QString& id);
    Q_INVOKABLE void unconfirmItem(const QString& id);
    Q_INVOKABLE void removeItem(const QString& id);
    Q_INVOKABLE void clearQueue();
    // 0: one random pass; 1: three passes. Ignored while running.
    Q_INVOKABLE void setPassPlanIndex(int index);
    Q_INVOKABLE void setDropTargeted(bool targeted);
    // The shred button: opens the confirmation alert (only while it is enabled).
    Q_INVOKABLE void requestShred();
    Q_INVOKABLE void dismissShredAlert();
    // The alert's destructive button: closes it and runs the confirmed files.
    Q_INVOKABLE void startShred();
    Q_INVOKABLE double fillWidth(double fraction, double width) const { return ShredderPresenter::fillWidth(fraction, width); }

    const ShredQueue& queue() const { return queue_; }
    const ShredPassPlan& passPlan() const { return passPlan_; }
    bool isRunning() const { return isRunning_; }
    const std::optional<ShredProgress>& overallProgress() const { return overallProgress_; }
    const std::optional<std::string>& summaryText() const { return summaryText_; }
    const std::optional<std::string>& summaryCaveat() const { return summaryCaveat_; }
    const std::optional<std::string>& queueMessage() const { return queueMessage_; }
    bool pendingShredAlert() const { return pendingShredAlert_; }
    const ShredderPresentation& presentation() const { return presentation_; }
    QVariantMap presentationValue() const { return presentationValue_; }
    static QVariantMap texts();
    QObject* rowsObject() { return &rows_; }
    QObject* viewModelObject() const;
    void setViewModel(QObject* viewModel);
    const LocaleFormatters& formatters() const { return formatters_; }

signals:
    void changed();
    // A run's result was applied (tests wait for it).
    void runFinished();
    void viewModelChanged();

private:
    struct ProgressSlot;

    void applyLatestProgress();
    void applyResult(const ShredBatchResult& batch);
    void publish();
    // Formatters for the view model's settings' locale, when it is another than the current one.
    void followLocale();

    Dependencies dependencies_;
    QPointer<CorvaneViewModel> viewModel_;
    QMetaObject::Connection settingsFollowed_;
    WorkerResultRelay relay_;
    ShredQueue queue_;
    ShredPassPlan passPlan_ = ShredPassPlan::singleRandom();
    bool isRunning_ = false;
    std::optional<ShredProgress> overallProgress_;
    std::optional<std::string> summaryText_;
    std::optional<std::string> summaryCaveat_;
    bool isDropTargeted_ = false;
    std::optional<std::string> queueMessage_;
    bool pendingShredAlert_ = false;
    std::optional<ShredQueue::Run> run_;
    // Rows of shreds cut short: item id -> the record's id.
    std::map<std::string, std::string> cutShortRecords_;
    void forgetCutShort(const std::string& itemID);
    std::shared_ptr<ProgressSlot> progress_;
    LocaleFormatters formatters_;
    ShredderRowTexts sizeTexts_{formatters_};
    ShredderPresentation presentation_;
    QVariantMap presentationValue_;
    ShredderRowsModel rows_;
};

} // namespace corvane::app
