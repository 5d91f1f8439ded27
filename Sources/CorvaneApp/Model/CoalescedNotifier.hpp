#pragma once

// One change notification per turn of the event loop, however many inputs change before it runs:
// a publisher marks its value stale on every view-model signal and posts here, so a burst of
// signals rebuilds and redraws the screen once. The notifier lives inside the object it posts to,
// and Qt drops a queued call whose context object is gone.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <utility>

namespace corvane::app {

class CoalescedNotifier {
public:
    template <class Notify>
    void post(QObject* context, Notify notify) {
        if (queued_) return;
        queued_ = true;
        QMetaObject::invokeMethod(
            context,
            [this, notify = std::move(notify)] {
                queued_ = false;
                notify();
            },
            Qt::QueuedConnection);
    }

private:
    bool queued_ = false;
};

} // namespace corvane::app
