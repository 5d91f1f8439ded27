#pragma once

// A snapshot run renders and quits; it must leave the home as it found it. Qt would otherwise keep
// compiled QML and shaders under ~/.cache (and Mesa its shader cache there too), so each program's
// entry calls keepSnapshotRunCachesOutOfTheHome() in a snapshot run, before the application object
// is made. What no setting turns off (the graphical effects' shader cache, kept in the program's
// own cache folder) is removed at the end by a SnapshotRunLeftovers over that folder.

#include <filesystem>
#include <vector>

namespace corvane::ui {

void keepSnapshotRunCachesOutOfTheHome();

// Removes, when destroyed, each of the folders that did not exist when it was made.
class SnapshotRunLeftovers {
public:
    explicit SnapshotRunLeftovers(std::vector<std::filesystem::path> folders);
    ~SnapshotRunLeftovers();
    SnapshotRunLeftovers(const SnapshotRunLeftovers&) = delete;
    SnapshotRunLeftovers& operator=(const SnapshotRunLeftovers&) = delete;

private:
    std::vector<std::filesystem::path> absent_;
};

} // namespace corvane::ui
