#pragma once

// Hands a worker's result back to a main-thread object that may be gone by then: the owner makes
// one relay, gives copies to its workers and detaches it first thing in its destructor. post()
// queues the call on the owner while holding the relay's lock, so the owner cannot finish its
// destruction in between; a call queued before the owner went is dropped with it (Qt removes the
// posted events of a deleted object). Nothing blocks beyond that one post.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <memory>
#include <mutex>
#include <utility>

namespace corvane::app {

class WorkerResultRelay {
public:
    explicit WorkerResultRelay(QObject* owner) : state_(std::make_shared<State>()) { state_->owner = owner; }

    // The owner's destructor calls this before anything else.
    void detach() const {
        const std::lock_guard guard(state_->lock);
        state_->owner = nullptr;
    }

    // Queues `call` on the owner's thread; does nothing once the owner is gone.
    template <typename Call>
    void post(Call&& call) const {
        const std::lock_guard guard(state_->lock);
        if (state_->owner) QMetaObject::invokeMethod(state_->owner, std::forward<Call>(call), Qt::QueuedConnection);
    }

private:
    struct State {
        std::mutex lock;
        QObject* owner = nullptr;
    };
    std::shared_ptr<State> state_;
};

} // namespace corvane::app
