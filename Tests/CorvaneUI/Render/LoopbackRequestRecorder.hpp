#pragma once

// A tiny HTTP server on 127.0.0.1 (port 0) that records the path of every request it receives and
// answers each with the same small body, for scenes that must not fetch anything they show. It runs
// on its own thread from construction until the object goes away.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace corvane::ui::testing {

class LoopbackRequestRecorder {
public:
    // `body` is sent with status 200 and `contentType` to every request.
    LoopbackRequestRecorder(QByteArray body, QByteArray contentType);
    ~LoopbackRequestRecorder();
    LoopbackRequestRecorder(const LoopbackRequestRecorder&) = delete;
    LoopbackRequestRecorder& operator=(const LoopbackRequestRecorder&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port><path>"
    QString url(const QString& path) const;
    // The request paths received so far, in the order they arrived.
    QStringList paths() const;

private:
    void serve();
    void answer(int connection);

    QByteArray response_;
    int listener_ = -1;
    int stopPipe_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    QStringList paths_;
    std::thread thread_;
};

} // namespace corvane::ui::testing
