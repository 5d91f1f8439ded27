#pragma once

// A colour a presentation names for its screen to resolve against the current theme, so a
// presenter stays free of Qt and of the appearance.

#include <string>

namespace corvane::app {

// A theme colour by group and name ("palette" "brand", "ink" "quaternary") at an opacity.
struct ThemeColorToken {
    std::string group;
    std::string name;
    double opacity = 1.0;

    bool operator==(const ThemeColorToken&) const = default;
};

} // namespace corvane::app
