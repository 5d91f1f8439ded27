#include "CorvaneDesktop/TerminationSignals.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace corvane::desktop {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends: written by the handler, read by the event loop. Made once per process.
int signalPipe[2] = {-1, -1};

void restoreDefaultActions() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signal : kTerminationSignals) ::sigaction(signal, &action, nullptr);
}

// Async-signal-safe only: write() and sigaction().
extern "C" void terminationSignalHandler(int signal) {
    const int saved = errno;
    restoreDefaultActions();
    const char byte = static_cast<char>(signal);
    (void)!::write(signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

void quitOnTerminationSignals() {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;

    // One reader per application object.
    static QPointer<QSocketNotifier> reader;
    if (!reader || reader->parent() != application) {
        delete reader.data();
        reader = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, application);
        QObject::connect(reader.data(), &QSocketNotifier::activated, application, [] {
            char bytes[16];
            while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
            }
            QCoreApplication::quit();
        });
    }

    struct sigaction action {};
    action.sa_handler = terminationSignalHandler;
    sigemptyset(&action.sa_mask);
    for (const int signal : kTerminationSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    for (const int signal : kTerminationSignals) ::sigaction(signal, &action, nullptr);
}

} // namespace corvane::desktop
