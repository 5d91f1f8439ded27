#pragma once

// The widget's own user defaults, in "widget-defaults.json" beside the settings: the family last
// shown, where each family's window was last put, and whether the widgets open at login (off until
// the user turns it on). Reads never fail (a missing or damaged file reads as no choice); writes
// keep every other key and throw as UserDefaultsStore writes do.
//
// Also the widget's XDG autostart entries, one per family
// ($XDG_CONFIG_HOME/autostart/com.corvane.widget.<family>.desktop, by default in ~/.config,
// starting the program with "--family <family>"), so every size on screen comes back at login, each where it was put.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"
#include "CorvaneWidget/Model/WidgetFamily.hpp"

namespace corvane {
class CorvanePaths;
}

namespace corvane::widget {

struct WidgetPosition {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const WidgetPosition&) const = default;
};

class WidgetDefaults {
public:
    static constexpr std::string_view familyKey = "corvane.widget.family";
    static constexpr std::string_view positionXKey = "corvane.widget.x";
    static constexpr std::string_view positionYKey = "corvane.widget.y";
    static constexpr std::string_view openAtLoginKey = "corvane.widget.openAtLogin";

    explicit WidgetDefaults(std::filesystem::path url);
    static std::filesystem::path defaultURL(const CorvanePaths& paths);

    const std::filesystem::path& url() const { return store_.url(); }

    // A stored text that is not a family reads as none.
    std::optional<WidgetFamily> family() const;
    void setFamily(WidgetFamily family) const;
    // Both numbers of the family's own place, else of the one place earlier builds kept for
    // every family, or none.
    std::optional<WidgetPosition> position(WidgetFamily family) const;
    void setPosition(WidgetFamily family, WidgetPosition position) const;
    // Off unless the user turned it on.
    bool opensAtLogin() const;
    void setOpensAtLogin(bool on) const;

private:
    UserDefaultsStore store_;
};

// The family to show: the command line's when it names one, else the last shown, else small.
// `argument` is the value given after "--family", when there was one.
WidgetFamily startFamily(std::optional<std::string_view> argument, const WidgetDefaults& defaults);

namespace WidgetAutostart {

// ~/.config/autostart/com.corvane.widget.<family>.desktop of the given home.
std::filesystem::path entryURL(const std::filesystem::path& home, WidgetFamily family);
// The one entry earlier builds wrote at every start without asking
// (~/.config/autostart/com.corvane.widget.desktop).
std::filesystem::path unaskedEntryURL(const std::filesystem::path& home);
// Writes the family's entry (atomically) starting `program` with that family; throws
// FileOperationError, or CorvaneError for a path no entry line can hold.
void install(const std::filesystem::path& home, const std::filesystem::path& program, WidgetFamily family);
// Deletes an entry; nothing to delete is not an error. Throws FileOperationError.
void remove(const std::filesystem::path& entry);

} // namespace WidgetAutostart
} // namespace corvane::widget
