#pragma once

// Where pointer input still reaches the app while Screen Cleaning locks input: the frames of the
// app's own visible, unminimised windows (so the card's Stop button stays usable). The main
// thread replaces the list; the input thread tests points against it. Frames are in global
// screen coordinates with a top-left origin, as the window system reports them (no flip).

#include <mutex>
#include <vector>

#include "CorvaneCore/Maintenance/ScreenCleaningSessionState.hpp"

namespace corvane::app {

struct ScreenCleaningRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // Minimum edges inside, maximum edges outside.
    bool contains(const ScreenCleaningPoint& point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    bool operator==(const ScreenCleaningRect&) const = default;
};

class WindowPassthroughRegion final : public ScreenCleaningPassthroughRegionProviding {
public:
    void replaceFrames(std::vector<ScreenCleaningRect> frames) {
        const std::lock_guard guard(lock_);
        frames_ = std::move(frames);
    }
    std::vector<ScreenCleaningRect> frames() const {
        const std::lock_guard guard(lock_);
        return frames_;
    }
    bool containsPassthroughPoint(const ScreenCleaningPoint& point) const override {
        for (const auto& frame : frames()) {
            if (frame.contains(point)) return true;
        }
        return false;
    }

private:
    mutable std::mutex lock_;
    std::vector<ScreenCleaningRect> frames_;
};

} // namespace corvane::app
