#pragma once

// What the agent's snapshot mode is asked to do, read from the process environment:
//
//   CORVANE_SNAPSHOT_DIR          the output folder; unset: no snapshot run
//   CORVANE_SNAPSHOT_APPEARANCES  names split at ","; empty pieces dropped; nothing trimmed or
//                                 folded; unset: "light", "dark". Exactly "dark" is drawn dark,
//                                 every other name light
//   CORVANE_MENU_SNAPSHOT_TICKS   refreshes before the first image: a decimal integer with an
//                                 optional leading "+" or "-" and nothing else; anything that does
//                                 not parse, overflows or is below 2 gives 1
//
// Each name is written as "menupopover-<name>.png" (and its ".json"). A name holding "/" (it would
// leave the folder) or NUL (it would cut the name short) makes no file: that image is reported
// failed under the name as written.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::menu {

struct MenuSnapshotSettings {
    // Looks one variable up; none when it is not set.
    using Environment = std::function<std::optional<std::string>(std::string_view name)>;

    std::string outputFolder;
    std::vector<std::string> appearances;
    int ticks = 1;

    // None when CORVANE_SNAPSHOT_DIR is not set.
    static std::optional<MenuSnapshotSettings> read(const Environment& environment);
    // The running process's own environment.
    static Environment processEnvironment();

    static std::vector<std::string> parseAppearances(const std::optional<std::string>& value);
    static int parseTicks(const std::optional<std::string>& value);
    static bool isDark(std::string_view appearance) { return appearance == "dark"; }
    // "menupopover-<name>.png", usable or not, for the log line.
    static std::string describedFileName(std::string_view appearance);
    static std::optional<std::string> fileName(std::string_view appearance);
};

} // namespace corvane::menu
