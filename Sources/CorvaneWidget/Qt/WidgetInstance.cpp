#include "CorvaneWidget/Qt/WidgetInstance.hpp"

#include <QtCore/QThread>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"

namespace corvane::widget {
namespace {

QString widgetInstanceName(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The holder takes its lock a moment before it listens: a knock in that moment is tried again.
bool widgetInstanceKnock(const std::filesystem::path& socket) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QLocalSocket knock;
        knock.connectToServer(widgetInstanceName(socket));
        if (knock.waitForConnected(250)) {
            knock.disconnectFromServer();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

} // namespace

WidgetInstance::WidgetInstance(std::filesystem::path folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)) {}

WidgetInstance::~WidgetInstance() {
    if (server_) server_->close();
}

std::filesystem::path WidgetInstance::lockPath(const std::filesystem::path& folder, WidgetFamily family) {
    return folder / ("widget-" + std::string(toString(family)) + ".lock");
}

std::filesystem::path WidgetInstance::socketPath(const std::filesystem::path& folder, WidgetFamily family) {
    return folder / ("widget-" + std::string(toString(family)) + ".sock");
}

WidgetInstance::Claim WidgetInstance::claim(WidgetFamily family) {
    problem_.clear();
    if (family_ == family) return Claim::shown;
    if (auto problem = preparePrivateRuntimeFolder(folder_, "runtime folder")) {
        problem_ = std::move(*problem);
        return Claim::unavailable;
    }
    const auto lockFile = lockPath(folder_, family);
    UniqueFileDescriptor lock(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (!lock.valid()) {
        problem_ = "Could not open " + lockFile.string() + ": " + std::strerror(errno) + ".";
        return Claim::unavailable;
    }
    int result = 0;
    do {
        result = ::flock(lock.get(), LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0 && errno != EWOULDBLOCK) {
        problem_ = "Could not lock " + lockFile.string() + ": " + std::strerror(errno) + ".";
        return Claim::unavailable;
    }
    const auto socket = socketPath(folder_, family);
    if (result != 0) {
        if (widgetInstanceKnock(socket)) return Claim::raisedRunning;
        problem_ = "The " + std::string(toString(family)) + " widget that is shown did not answer at " +
                   socket.string() + ".";
        return Claim::running;
    }

    // Ours now: whatever socket file is there was left by a holder that has ended.
    auto* server = new QLocalServer(this);
    QLocalServer::removeServer(widgetInstanceName(socket));
    if (!server->listen(widgetInstanceName(socket))) {
        // Shown all the same; a later launch then finds the lock and no answer.
        problem_ = "Could not listen at " + socket.string() + ": " + server->errorString().toStdString() + ".";
    }
    connect(server, &QLocalServer::newConnection, this, &WidgetInstance::acceptKnocks);
    if (server_) {
        server_->close();
        server_->deleteLater();
    }
    server_ = server;
    lock_ = std::move(lock);
    family_ = family;
    return Claim::shown;
}

std::vector<WidgetFamily> WidgetInstance::shownFamilies() const {
    std::vector<WidgetFamily> shown;
    for (const WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium}) {
        if (family_ == family) {
            shown.push_back(family);
            continue;
        }
        // A lock file nobody holds, or none at all, is a family not shown.
        const UniqueFileDescriptor lock(::open(lockPath(folder_, family).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        if (!lock.valid()) continue;
        int result = 0;
        do {
            result = ::flock(lock.get(), LOCK_SH | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0 && errno == EWOULDBLOCK) shown.push_back(family);
    }
    return shown;
}

void WidgetInstance::acceptKnocks() {
    bool knocked = false;
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        socket->abort();
        socket->deleteLater();
        knocked = true;
    }
    if (knocked) emit raiseRequested();
}

} // namespace corvane::widget
