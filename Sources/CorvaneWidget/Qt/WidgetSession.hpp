#pragma once

// What the running widget keeps on disk for the user, in one place: at start the family (the
// command line's, else the last shown, else small) is remembered and the autostart entry naming
// this program is written, so the widget comes back at the next login until it is removed; a
// family chosen from the menu and the window's last position are remembered; removing deletes the
// autostart entry. Every location derives from the given home, so tests use a temporary one.
//
// Failures to write are returned as text for the program's log: the widget still shows.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <filesystem>
#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneWidget/Model/WidgetDefaults.hpp"

namespace corvane::widget {

class WidgetSession {
public:
    WidgetSession(CorvanePaths paths, std::filesystem::path program);

    // Picks and remembers the family and writes the autostart entry. Problems are appended to
    // `problems` (one line each).
    WidgetFamily start(std::optional<std::string_view> familyArgument, QStringList* problems = nullptr) const;
    std::optional<WidgetPosition> position() const { return defaults_.position(); }
    bool rememberFamily(WidgetFamily family, QString* problem = nullptr) const;
    bool rememberPosition(WidgetPosition position, QString* problem = nullptr) const;
    // Deletes the autostart entry; the program then quits.
    bool remove(QString* problem = nullptr) const;

    const WidgetDefaults& defaults() const { return defaults_; }
    std::filesystem::path autostartURL() const;

private:
    CorvanePaths paths_;
    std::filesystem::path program_;
    WidgetDefaults defaults_;
};

} // namespace corvane::widget
