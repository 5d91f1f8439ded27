#pragma once

// What a screen drew goes when the user has left it. The detail pane keeps one screen, so the
// screen left is destroyed at once; what it leaves behind is what the engine and the allocator
// keep for a return: the JavaScript objects it made (collected), the scene graph's glyph caches and
// textures (released), and the freed memory the C library holds in its arenas (handed back to the
// system, off the main thread). Done once the selection has rested, so moving through several
// screens releases once; the view model keeps its data, so coming back reads it as before.

#include <QtCore/QTimer>

class QQmlEngine;
class QQuickWindow;

namespace corvane::app {

class ShellModel;

// Makes the C library return freed memory sooner: a few arenas for the process's many threads
// (one arena a thread keeps most of a short burst's memory unused), and blocks above a fixed
// size mapped on their own, so a freed image or texture leaves at once. Called first thing in main.
void limitAllocatorHoarding();

class LeftScreenRelease {
public:
    LeftScreenRelease(ShellModel& shell, QQmlEngine& engine, QQuickWindow& window);

    // How long the selection rests before the release runs.
    static constexpr int restMilliseconds = 1500;

private:
    void release();

    QQmlEngine& engine_;
    QQuickWindow& window_;
    QTimer rest_;
};

} // namespace corvane::app
