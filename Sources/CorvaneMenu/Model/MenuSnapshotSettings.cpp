/*
 * Reads the settings of a snapshot run from environment variables and names its image files. The
 * folder variable alone decides whether there is a run; a missing or unusable tick count becomes
 * 1. Variables are looked up through a function passed in, so read() does not depend on the real
 * environment, which processEnvironment() supplies.
 */
#include "CorvaneMenu/Model/MenuSnapshotSettings.hpp"

#include <charconv>
#include <cstdlib>

#include "CorvaneUI/Snapshot/SnapshotLists.hpp"

namespace corvane::menu {

std::optional<MenuSnapshotSettings> MenuSnapshotSettings::read(const Environment& environment) {
    auto folder = environment("CORVANE_SNAPSHOT_DIR");
    if (!folder) return std::nullopt;
    MenuSnapshotSettings settings;
    settings.outputFolder = std::move(*folder);
    settings.appearances = parseAppearances(environment("CORVANE_SNAPSHOT_APPEARANCES"));
    settings.ticks = parseTicks(environment("CORVANE_MENU_SNAPSHOT_TICKS"));
    return settings;
}

MenuSnapshotSettings::Environment MenuSnapshotSettings::processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // The name is copied because getenv needs a terminating NUL, which a string_view does not
        // promise.
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

std::vector<std::string> MenuSnapshotSettings::parseAppearances(const std::optional<std::string>& value) {
    return ui::snapshotAppearances(value);
}

// "5" and "+5" give 5, while "0", "-3", "5x", "+-5" and a number too large for int give 1.
int MenuSnapshotSettings::parseTicks(const std::optional<std::string>& value) {
    if (!value) return 1;
    std::string_view digits(*value);
    // from_chars takes a "-" itself but no "+"; a sign must be followed by a digit either way.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || digits.front() == '+' || (digits.front() == '-' && value->front() == '+')) return 1;
    int ticks = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), ticks);
    if (error != std::errc() || end != digits.data() + digits.size()) return 1;
    return ticks < 2 ? 1 : ticks;
}

// Does not check the appearance; fileName() is the checked form.
std::string MenuSnapshotSettings::describedFileName(std::string_view appearance) {
    return "menupopover-" + std::string(appearance) + ".png";
}

// The length 2 is spelled out because a plain literal would end at its NUL, leaving only the slash
// tested.
std::optional<std::string> MenuSnapshotSettings::fileName(std::string_view appearance) {
    // Inside "menupopover-...png" a "." or ".." is harmless; a "/" would leave the folder and a NUL
    // would cut the name short.
    if (appearance.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return std::nullopt;
    return describedFileName(appearance);
}

} // namespace corvane::menu
