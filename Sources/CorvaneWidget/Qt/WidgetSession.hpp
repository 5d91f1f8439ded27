#pragma once

// What the running widget keeps on disk for the user, in one place: at start the family (the
// command line's, else the last shown, else small) is remembered; a family chosen from the menu
// and each family's last position are remembered. Nothing is enrolled at login unless the user
// turns "Open at Login" on: then every family on screen has its autostart entry, a window that
// changes family moves its entry along, and removing a widget deletes its family's entry; turning
// it off deletes them all. The one entry earlier builds wrote at every start without asking goes
// at start. Every location derives from the given home, so tests use a temporary one.
//
// Failures to write are returned as text for the program's log: the widget still shows.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneWidget/Model/WidgetDefaults.hpp"

namespace corvane::widget {

class WidgetSession {
public:
    WidgetSession(CorvanePaths paths, std::filesystem::path program);

    // Picks and remembers the family (and its entry when the user chose to open at login).
    // Problems are appended to `problems` (one line each).
    WidgetFamily start(std::optional<std::string_view> familyArgument, QStringList* problems = nullptr) const;
    std::optional<WidgetPosition> position(WidgetFamily family) const { return defaults_.position(family); }
    // The window changed from `from` to `to`.
    bool switchFamily(WidgetFamily from, WidgetFamily to, QString* problem = nullptr) const;
    bool rememberPosition(WidgetFamily family, WidgetPosition position, QString* problem = nullptr) const;
    bool opensAtLogin() const { return defaults_.opensAtLogin(); }
    // `shown`: the families on screen now (this window's and any other widget's).
    bool setOpensAtLogin(bool on, const std::vector<WidgetFamily>& shown, QString* problem = nullptr) const;
    // Deletes the family's autostart entry; the program then quits.
    bool remove(WidgetFamily family, QString* problem = nullptr) const;

    const WidgetDefaults& defaults() const { return defaults_; }
    std::filesystem::path autostartURL(WidgetFamily family) const;

private:
    CorvanePaths paths_;
    std::filesystem::path program_;
    WidgetDefaults defaults_;
};

} // namespace corvane::widget
