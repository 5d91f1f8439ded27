#include "CorvaneApp/Model/LinkChannel.hpp"

#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"

namespace corvane::app {

namespace {

// The peer of an accepted connection runs as our own user.
bool linkPeerIsOurUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return length == sizeof credentials && credentials.uid == ::getuid();
}

// A connected socket to the path, or an invalid descriptor when nobody answers there.
UniqueFileDescriptor linkConnect(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.string();
    if (path.size() >= sizeof address.sun_path) return {};
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    UniqueFileDescriptor descriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!descriptor.valid()) return {};
    if (::connect(descriptor.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return {};
    return descriptor;
}

} // namespace

LinkChannel::LinkChannel(QObject* parent) : QObject(parent) {}

LinkChannel::~LinkChannel() {
    if (server_) server_->close();
}

std::filesystem::path LinkChannel::socketFolder(const std::map<std::string, std::string>& environment) {
    return privateRuntimeFolder(environment);
}

std::filesystem::path LinkChannel::socketPath(const std::map<std::string, std::string>& environment) {
    return socketFolder(environment) / "app.sock";
}

std::optional<std::string> LinkChannel::prepareFolder(const std::filesystem::path& folder) {
    return preparePrivateRuntimeFolder(folder, "link folder");
}

LinkChannel::SendResult LinkChannel::sendToRunningInstance(const std::filesystem::path& socket, const QString& line) {
    if (prepareFolder(socket.parent_path())) return {};
    const UniqueFileDescriptor descriptor = linkConnect(socket);
    if (!descriptor.valid()) return {};
    // Someone answers: from here on the launch either hands its line over or ends.
    const auto refused = [](const std::string& why) {
        return SendResult{Delivery::refused, "Corvane is already running and cannot take this link: " + why};
    };
    const QByteArray bytes = line.toUtf8() + '\n';
    if (line.contains(QLatin1Char('\n'))) {
        return refused("it holds a line break.");
    }
    if (bytes.size() > maximumLineBytes) {
        return refused("it is " + std::to_string(bytes.size() - 1) + " bytes long, and at most " +
                       std::to_string(maximumLineBytes - 1) + " are accepted.");
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const auto result = ::send(descriptor.get(), bytes.constData() + written,
                                   static_cast<std::size_t>(bytes.size() - written), MSG_NOSIGNAL);
        if (result < 0 && errno == EINTR) continue;
        if (result <= 0) {
            return refused(std::string("the connection ended (") + (result < 0 ? std::strerror(errno) : "closed") +
                           ").");
        }
        written += result;
    }
    return {Delivery::delivered, {}};
}

bool LinkChannel::listen(const std::filesystem::path& socket) {
    lastError_.reset();
    if (auto problem = prepareFolder(socket.parent_path())) {
        lastError_ = std::move(problem);
        return false;
    }
    // One instance answers at a time: a socket someone answers on is theirs; one nobody answers
    // on was left by an instance that died, and is replaced. The folder is ours alone (checked
    // above), so nobody else can have put anything there.
    if (linkConnect(socket).valid()) {
        lastError_ = "Another instance is already listening.";
        return false;
    }
    const QString name = QString::fromStdString(socket.string());
    QLocalServer::removeServer(name);
    if (server_) server_->close();
    delete server_;
    server_ = new QLocalServer(this);
    if (!server_->listen(name)) {
        lastError_ = "Could not listen for links: " + server_->errorString().toStdString() + ".";
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &LinkChannel::acceptPending);
    return true;
}

void LinkChannel::acceptPending() {
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* socket = server_->nextPendingConnection();
        if (openConnections_ >= maximumOpenConnections || !linkPeerIsOurUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++openConnections_;
        connect(socket, &QObject::destroyed, this, [this] { --openConnections_; });
        // A sender that stays silent, or never ends its line, is cut off.
        QTimer::singleShot(readTimeout_, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->setReadBufferSize(maximumLineBytes + 1);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        readFrom(socket);
    }
}

void LinkChannel::readFrom(QLocalSocket* socket) {
    const QByteArray buffered = socket->peek(maximumLineBytes + 1);
    const auto end = buffered.indexOf('\n');
    if (end < 0) {
        if (buffered.size() > maximumLineBytes) socket->abort();  // no line end within the limit
        return;
    }
    const QByteArray line = socket->read(end + 1).chopped(1);
    socket->disconnectFromServer();
    emit lineReceived(QString::fromUtf8(line));
}

} // namespace corvane::app
