// The view model's side of the VellScan screen and the shared review views: the publisher QML
// reaches, and the compare alert's dismissal.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/VellScanScreen/ReviewScreensPublisher.hpp"

namespace corvane::app {

QObject* CorvaneViewModel::reviewsObject() const { return reviews_; }

void CorvaneViewModel::dismissSimilarImageCompareMessage() {
    if (similarImageCompareMessage_.empty()) return;
    similarImageCompareMessage_.clear();
    emit workflowChanged();
}

} // namespace corvane::app
