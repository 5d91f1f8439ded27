#include "CorvaneApp/Model/ViewModelCompareScheduler.hpp"

#include <QtCore/QThreadPool>

namespace corvane::app {

void ViewModelCompareScheduler::post(std::function<void()> work) {
    QObject* context = context_.data();
    if (!context) return;
    QMetaObject::invokeMethod(context, [work = std::move(work)] { work(); }, Qt::QueuedConnection);
}

void ViewModelCompareScheduler::runInBackground(std::function<void()> work) {
    QThreadPool::globalInstance()->start([work = std::move(work)] { work(); });
}

} // namespace corvane::app
