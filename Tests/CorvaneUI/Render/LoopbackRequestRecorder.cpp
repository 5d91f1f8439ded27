/*
 * Answers HTTP requests on a loopback port with one prepared reply, from a background thread, and
 * keeps the path of each request. The constructor builds the reply, opens the listening socket and
 * a stop pipe, and only then starts the thread, which takes connections one at a time. While the
 * thread runs, paths_ is the only member that changes, so it alone is guarded by the mutex. The
 * destructor wakes the thread through the pipe and joins it before closing the descriptors it
 * polls.
 */
#include "LoopbackRequestRecorder.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace corvane::ui::testing {
namespace {

// Reads the request head (up to its blank line, 16 KiB, or a second of silence) and returns its path.
QString requestPath(int connection) {
    QByteArray head;
    char buffer[4096];
    // The blank line can arrive split over two reads, so the whole head is searched again each
    // time. The second of waiting applies to each read, not to the request as a whole.
    while (!head.contains("\r\n\r\n") && head.size() < 16 * 1024) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) break;
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) break;
        head.append(buffer, static_cast<qsizetype>(got));
    }
    // "GET /x HTTP/1.1" splits into three parts, of which the second is "/x"; a connection that
    // sent nothing gives one empty part and so the placeholder.
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    return requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QStringLiteral("<unreadable request>");
}

} // namespace

LoopbackRequestRecorder::LoopbackRequestRecorder(QByteArray body, QByteArray contentType) {
    response_ = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        if (listener_ >= 0) ::close(listener_);
        throw std::runtime_error("the loopback request recorder could not listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

LoopbackRequestRecorder::~LoopbackRequestRecorder() {
    const char stop = 's';
    [[maybe_unused]] const ssize_t written = ::write(stopPipe_[1], &stop, 1);
    thread_.join();
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
    ::close(listener_);
}

QString LoopbackRequestRecorder::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QStringList LoopbackRequestRecorder::paths() const {
    const std::lock_guard lock(mutex_);
    return paths_;
}

void LoopbackRequestRecorder::serve() {
    for (;;) {
        pollfd watched[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) continue;
        // Checked before the listener, so a stop request wins over connections still waiting.
        if (watched[1].revents != 0) return;
        if ((watched[0].revents & POLLIN) == 0) continue;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        answer(connection);
        ::close(connection);
    }
}

void LoopbackRequestRecorder::answer(int connection) {
    const QString path = requestPath(connection);
    {
        // Recorded before the reply goes out, so a client that has its answer finds its path in
        // paths().
        const std::lock_guard lock(mutex_);
        paths_.append(path);
    }
    qsizetype sent = 0;
    while (sent < response_.size()) {
        const ssize_t wrote = ::send(connection, response_.constData() + sent, static_cast<size_t>(response_.size() - sent), MSG_NOSIGNAL);
        if (wrote <= 0) break;
        sent += wrote;
    }
}

} // namespace corvane::ui::testing
