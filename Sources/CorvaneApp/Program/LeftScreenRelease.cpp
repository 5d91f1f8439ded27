#include "LeftScreenRelease.hpp"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThreadPool>

#include <cstdio>

#include <malloc.h>

#include "CorvaneApp/Shell/ShellModel.hpp"

namespace corvane::app {

void limitAllocatorHoarding() {
    // The environment's own MALLOC_* settings stand; these are the app's defaults.
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, 2);
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

void limitImageAtlas() {
    for (const char* side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(side)) qputenv(side, "512");
    }
}

LeftScreenRelease::LeftScreenRelease(ShellModel& shell)
    : reportsTimes_(qEnvironmentVariableIsSet("CORVANE_RELEASE_TIMES")) {
    rest_.setSingleShot(true);
    rest_.setInterval(restMilliseconds);
    QObject::connect(&rest_, &QTimer::timeout, &rest_, [this] { release(); });
    QObject::connect(&shell, &ShellModel::selectionChanged, &rest_, qOverload<>(&QTimer::start));
}

void LeftScreenRelease::release() {
    QElapsedTimer mainThread;
    mainThread.start();
    const bool reports = reportsTimes_;
    // Trimming walks every arena; the main thread never waits for it.
    QThreadPool::globalInstance()->start([reports] {
        QElapsedTimer trim;
        trim.start();
        malloc_trim(0);
        if (reports) std::fprintf(stderr, "left-screen release: trim %.1f ms off the main thread\n", double(trim.nsecsElapsed()) / 1e6);
    });
    if (reports) std::fprintf(stderr, "left-screen release: main thread %.1f ms\n", double(mainThread.nsecsElapsed()) / 1e6);
}

} // namespace corvane::app
