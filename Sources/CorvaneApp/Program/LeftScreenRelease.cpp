#include "LeftScreenRelease.hpp"

#include <QtCore/QThreadPool>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#include <malloc.h>

#include "CorvaneApp/Shell/ShellModel.hpp"

namespace corvane::app {

void limitAllocatorHoarding() {
    // The environment's own MALLOC_* settings stand; these are the app's defaults.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

LeftScreenRelease::LeftScreenRelease(ShellModel& shell, QQmlEngine& engine, QQuickWindow& window)
    : engine_(engine), window_(window) {
    rest_.setSingleShot(true);
    rest_.setInterval(restMilliseconds);
    QObject::connect(&rest_, &QTimer::timeout, &rest_, [this] { release(); });
    QObject::connect(&shell, &ShellModel::selectionChanged, &rest_, qOverload<>(&QTimer::start));
}

void LeftScreenRelease::release() {
    engine_.collectGarbage();
    engine_.trimComponentCache();
    window_.releaseResources();
    // Trimming walks every arena; the main thread never waits for it.
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
}

} // namespace corvane::app
