#pragma once

// Runs the similar-image compare model on the app's main thread: posted work is queued to the
// view model's thread (and dropped once the view model is gone), background work goes to Qt's
// global thread pool.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include "CorvaneCore/Review/SimilarImageCompareScheduling.hpp"

namespace corvane::app {

class ViewModelCompareScheduler final : public SimilarImageCompareScheduling {
public:
    explicit ViewModelCompareScheduler(QObject* context) : context_(context) {}

    void post(std::function<void()> work) override;
    void runInBackground(std::function<void()> work) override;

private:
    QPointer<QObject> context_;
};

} // namespace corvane::app
