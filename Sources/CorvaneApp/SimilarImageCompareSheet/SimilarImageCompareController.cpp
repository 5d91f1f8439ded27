#include "CorvaneApp/SimilarImageCompareSheet/SimilarImageCompareController.hpp"

#include <QtCore/QPointer>

#include "CorvaneApp/SimilarImageCompareSheet/ComparePresentationVariant.hpp"
#include "CorvaneApp/SimilarImageCompareSheet/CompareThumbnailStore.hpp"

namespace corvane::app {

SimilarImageCompareController::SimilarImageCompareController(std::shared_ptr<SimilarImageReviewModel> model,
                                                             CompareFormatting formatting, Confirm onConfirm,
                                                             Cancel onCancel, QObject* parent)
    : QObject(parent),
      model_(std::move(model)),
      formatting_(std::move(formatting)),
      onConfirm_(std::move(onConfirm)),
      onCancel_(std::move(onCancel)),
      tokenPrefix_(CompareThumbnailStore::shared().newSheetPrefix()) {
    storeLoadedThumbnails();
    QPointer<SimilarImageCompareController> self(this);
    model_->setObserver([self](SimilarImageReviewChange) {
        if (!self) return;
        QMetaObject::invokeMethod(
            self.data(), [self] { if (self) self->publish(); }, Qt::QueuedConnection);
    });
}

SimilarImageCompareController::~SimilarImageCompareController() {
    model_->setObserver({});
    model_->cancelAllLoads();
    CompareThumbnailStore::shared().removeSheet(tokenPrefix_);
}

const ComparePresentation& SimilarImageCompareController::current() const {
    if (stale_) {
        presentation_ = ComparePresenter::present(*model_, formatting_);
        stale_ = false;
    }
    return presentation_;
}

QVariantMap SimilarImageCompareController::presentation() const { return comparePresentationVariant(current()); }

void SimilarImageCompareController::publish() {
    storeLoadedThumbnails();
    stale_ = true;
    emit changed();
}

void SimilarImageCompareController::storeLoadedThumbnails() {
    const auto& items = model_->items();
    for (std::size_t index = 0; index < items.size(); ++index) {
        const auto& path = items[index].path;
        if (formatting_.thumbnailSources.contains(path)) continue;
        const auto state = model_->paneState(path);
        if (state.phase != SimilarImagePaneState::Phase::loaded || !state.thumbnail) continue;
        const std::string token = tokenPrefix_ + std::to_string(index);
        CompareThumbnailStore::shared().put(token, std::make_shared<const DecodedThumbnail>(state.thumbnail->image));
        formatting_.thumbnailSources[path] = "image://" + std::string(CompareThumbnailStore::providerName) + "/" + token;
    }
}

void SimilarImageCompareController::keep(const QString& path) { model_->keep(path.toStdString()); }

void SimilarImageCompareController::discard(const QString& path) { model_->discard(path.toStdString()); }

void SimilarImageCompareController::selectNext() { model_->selectNext(); }

void SimilarImageCompareController::selectPrevious() { model_->selectPrevious(); }

bool SimilarImageCompareController::confirm(bool permanently) {
    const auto plan =
        model_->confirmDeletion(permanently ? FileRemovalAction::removePermanently : FileRemovalAction::moveToTrash);
    if (!plan) return false;
    model_->requestRemovalExecution(*plan);
    model_->cancelAllLoads();
    // The model stays alive for the call even when the callback lets go of it.
    const auto model = model_;
    if (onConfirm_) onConfirm_(*plan, *model);
    return true;
}

void SimilarImageCompareController::cancel() {
    model_->cancelAllLoads();
    if (onCancel_) onCancel_();
}

} // namespace corvane::app
