#pragma once

// What a screen drew goes when the user has left it. The detail pane keeps one screen, so the
// screen left is destroyed at once, its scene with it; what stays is the freed memory the C
// library keeps in its arenas, which is handed back to the system once the selection has rested,
// so moving through several screens trims once. The trim runs off the main thread and the main
// thread does nothing else for it: a collection of the JavaScript heap, a trim of the component
// cache and a release of the scene graph's caches each stalled it by up to tens of milliseconds on
// the software renderer and gave back nothing the process's resident memory showed (the screens'
// scenes go with them, and the dashboard builds its caches again at once). The view model keeps its
// data, so coming back reads it as before.

#include <QtCore/QTimer>

namespace corvane::app {

class ShellModel;

// Makes the C library return freed memory sooner: a few arenas for the process's many threads
// (one arena a thread keeps most of a short burst's memory unused), and blocks above a fixed
// size mapped on their own, so a freed image or texture leaves at once. Called first thing in main.
void limitAllocatorHoarding();

// Keeps the scene graph's atlas of small images at 512 by 512 pixels (1 MB). Left to itself the
// atlas takes the window's size rounded up to powers of two (2048 by 1024 pixels, 8 MB, at 1440 by
// 900; 16 MB at 1920 by 1200), is made by the first small image a screen shows and stays for the
// window's life, whatever screen is shown; images above 256 pixels then get textures of their own,
// which go with their screen. QSG_ATLAS_WIDTH and QSG_ATLAS_HEIGHT in the environment stand. Called
// before the application is made.
void limitImageAtlas();

class LeftScreenRelease {
public:
    explicit LeftScreenRelease(ShellModel& shell);

    // How long the selection rests before the release runs.
    static constexpr int restMilliseconds = 1500;

private:
    void release();

    // CORVANE_RELEASE_TIMES set: each release writes the main thread's time in it and the trim's
    // time on its worker to stderr (scripts/bench memory reads them).
    bool reportsTimes_;
    QTimer rest_;
};

} // namespace corvane::app
