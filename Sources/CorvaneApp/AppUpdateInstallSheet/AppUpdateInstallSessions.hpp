#pragma once

// The update install sheet's session for the view model's pending request: one per request, made
// when the sheet first reads it and let go when the request is cleared or replaced, or when the
// view model has no installer. Every session's passes run on threads kept here (made with the
// first session), so a closed sheet's pass goes on, and this object going away (the app quitting,
// before the view model) asks every pass still running to stop and waits for it once the last
// session is gone too.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>
#include <string>

namespace corvane::app {

class AppUpdateInstallSession;
class AppUpdatePassThreads;
class CorvaneViewModel;

class AppUpdateInstallSessions final : public QObject {
    Q_OBJECT

public:
    // Sessions are children of this object; it must not outlive `model`.
    explicit AppUpdateInstallSessions(CorvaneViewModel& model, QObject* parent = nullptr);
    ~AppUpdateInstallSessions() override;

    // The pending request's session, or null without a request or an installer. A session left
    // behind by another request is deleted later, since QML may still hold it.
    AppUpdateInstallSession* current();

private:
    CorvaneViewModel& model_;
    QPointer<AppUpdateInstallSession> session_;
    std::string sessionID_;
    std::shared_ptr<AppUpdatePassThreads> passes_;
};

} // namespace corvane::app
