#pragma once

// The compare sheet's object over one similar-image review model. It becomes the model's observer:
// each announcement is posted to Qt's event loop (the model announces before it stores) and then
// emitted as one `changed()`, after which `presentation` is rebuilt on its next read. Loaded
// thumbnails go to the compare thumbnail store once each, under this sheet's own tokens.
//
// The sheet's buttons call in here. Confirming asks the model for a plan (none: nothing happens
// and false is returned), has the model run its removal executor, if any, cancels the loads and
// hands the plan to `onConfirm`; cancelling cancels the loads and calls `onCancel`. The callbacks
// may delete this object later (deleteLater), never while they run. Ending cancels every load.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "CorvaneApp/SimilarImageCompareSheet/ComparePresenter.hpp"

namespace corvane::app {

class SimilarImageCompareController final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY changed)

public:
    using Confirm = std::function<void(const SimilarImageRemovalPlan&, const SimilarImageReviewModel&)>;
    using Cancel = std::function<void()>;

    SimilarImageCompareController(std::shared_ptr<SimilarImageReviewModel> model, CompareFormatting formatting,
                                  Confirm onConfirm, Cancel onCancel, QObject* parent = nullptr);
    ~SimilarImageCompareController() override;

    const std::shared_ptr<SimilarImageReviewModel>& model() const { return model_; }
    const ComparePresentation& current() const;
    QVariantMap presentation() const;

    Q_INVOKABLE void keep(const QString& path);
    Q_INVOKABLE void discard(const QString& path);
    Q_INVOKABLE void selectNext();
    Q_INVOKABLE void selectPrevious();
    // True when a plan was handed over.
    Q_INVOKABLE bool confirm(bool permanently);
    Q_INVOKABLE void cancel();

signals:
    void changed();

private:
    void publish();
    void storeLoadedThumbnails();

    std::shared_ptr<SimilarImageReviewModel> model_;
    CompareFormatting formatting_;
    Confirm onConfirm_;
    Cancel onCancel_;
    std::string tokenPrefix_;
    mutable bool stale_ = true;
    mutable ComparePresentation presentation_;
};

} // namespace corvane::app
