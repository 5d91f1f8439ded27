/*
 * Collects what Qt prints, from whichever thread, and turns faults into test failures. The handler
 * puts each message in one list and the faults in a second as well; each list is emptied by its
 * own take function, so taking one leaves the other alone. The listener takes the faults at a
 * test's start, to set aside those from outside it, and again at its end, where what is left fails
 * the test.
 */
#include "QmlWarnings.hpp"

#include <QtCore/QtGlobal>

#include <cstdio>
#include <mutex>

namespace corvane::ui::testing {
namespace {

std::mutex recordMutex;
QStringList record; // guarded by recordMutex: the scene graph and image threads print too
QStringList everything; // guarded by recordMutex
QtMessageHandler previousHandler = nullptr;

bool isFault(QtMsgType type, const QMessageLogContext& context) {
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg) {
        return false;
    }
    const QByteArrayView category = context.category ? QByteArrayView(context.category) : QByteArrayView();
    return !category.startsWith("qt.qpa.");
}

void recordingHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
        const std::lock_guard lock(recordMutex);
        if (isFault(type, context)) record.append(message);
        everything.append(message);
    }
    // Passed on after the lock is released, so a slow print does not hold up other threads'
    // messages.
    if (previousHandler) {
        previousHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

} // namespace

void captureQtWarnings() {
    static std::once_flag installed;
    // A second installation would return recordingHandler as the previous handler, and it would
    // then call itself without end.
    std::call_once(installed, [] { previousHandler = qInstallMessageHandler(recordingHandler); });
    takeQtWarnings();
}

QStringList takeQtWarnings() {
    const std::lock_guard lock(recordMutex);
    QStringList taken;
    taken.swap(record);
    return taken;
}

QStringList takeQtMessages() {
    const std::lock_guard lock(recordMutex);
    QStringList taken;
    taken.swap(everything);
    return taken;
}

void QtWarningsFailTests::OnTestStart(const ::testing::TestInfo&) { outsideTests_.append(takeQtWarnings()); }

void QtWarningsFailTests::OnTestEnd(const ::testing::TestInfo&) {
    const QStringList warnings = takeQtWarnings();
    if (!warnings.isEmpty()) {
        ADD_FAILURE() << "Qt printed " << warnings.size() << " warning(s) during this test:\n  "
                      << warnings.join(QStringLiteral("\n  ")).toStdString();
    }
}

} // namespace corvane::ui::testing
