#pragma once

// How a later launch of the app reaches the running one: the first instance listens on a local
// socket of its own ("app.sock" in "$XDG_RUNTIME_DIR/corvane", or, without that variable, in a
// folder "corvane-<uid>" of the temporary folder); a later launch hands it the link it was opened
// with (an empty line: just show the window) and exits. A link the running instance cannot take
// (too long, several lines, or a connection it closed) ends that launch with a sentence: a second
// full app beside the running one would be worse than a refused link.
//
// The socket is outside input and is treated so: the folder must be a real folder (not a link),
// owned by us and open to no one else (nothing wider than 0700), else nothing listens or sends;
// a connection is accepted only from a process of our own user (SO_PEERCRED); it carries one line
// of at most 4 KiB, and anything longer is dropped unread. A connection that has not delivered its
// line within the read time-out (2 s) is closed, and at most four are held at once (others are
// closed as they arrive), so a stuck or hostile sender cannot tie the channel up.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace corvane::app {

class LinkChannel final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype maximumLineBytes = 4096;
    static constexpr std::chrono::milliseconds standardReadTimeout{2000};
    static constexpr int maximumOpenConnections = 4;

    explicit LinkChannel(QObject* parent = nullptr);
    ~LinkChannel() override;

    // The socket's folder for an environment (XDG_RUNTIME_DIR when absolute, else the temporary
    // folder, TMPDIR or /tmp).
    static std::filesystem::path socketFolder(const std::map<std::string, std::string>& environment);
    static std::filesystem::path socketPath(const std::map<std::string, std::string>& environment);

    // Makes the folder (0700) when missing; a sentence when it is a link, not a folder, not ours,
    // or open to group or others; nothing when it is fit for use.
    static std::optional<std::string> prepareFolder(const std::filesystem::path& folder);

    enum class Delivery {
        delivered,          // the running instance has the line
        noRunningInstance,  // nobody answers at the path (or its folder is not fit): start the app
        refused,            // an instance answers but cannot take this line: say why and stop
    };
    struct SendResult {
        Delivery delivery = Delivery::noRunningInstance;
        std::string message;  // the sentence of a refusal, else empty
        explicit operator bool() const { return delivery == Delivery::delivered; }
    };

    // Sends one line to the instance listening at the path. Needs no event loop.
    static SendResult sendToRunningInstance(const std::filesystem::path& socket, const QString& line);

    // Listens at the path, replacing a stale socket nobody answers on. False when the folder is
    // not fit or another instance answers there.
    bool listen(const std::filesystem::path& socket);
    std::optional<std::string> lastError() const { return lastError_; }

    // How long a connection may take to deliver its line (standardReadTimeout unless set).
    void setReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }
    // Connections accepted and not yet closed.
    int openConnectionCount() const { return openConnections_; }

signals:
    // One accepted line, without its line end: a link, or empty to show the window.
    void lineReceived(const QString& line);

private:
    void acceptPending();
    void readFrom(QLocalSocket* socket);

    QLocalServer* server_ = nullptr;
    std::optional<std::string> lastError_;
    std::chrono::milliseconds readTimeout_ = standardReadTimeout;
    int openConnections_ = 0;
};

} // namespace corvane::app
