#pragma once

// Where the app writes and the widget reads "widget-snapshot.json". Both sides resolve the folder
// once, from the same home and the same layout choice as the app's paths (CORVANE_HOME_LAYOUT), so
// they always meet in one folder:
//
//  1. a shared application-group container: this platform has none, so this step finds nothing;
//  2. <home>/Library/Group Containers/group.com.brellix.shared when it exists as a folder;
//  3. our support folder: <home>/Library/Application Support/Corvane under the macOS layout,
//     $XDG_DATA_HOME/Corvane (~/.local/share/Corvane) under the freedesktop layout (the default).
//
// Nothing is created here.

#include <filesystem>
#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane::WidgetSnapshotLocation {

inline constexpr std::string_view appGroupIdentifier = "group.com.brellix.shared";
inline constexpr std::string_view snapshotFileName = "widget-snapshot.json";

// Step 3 for the given home and layout.
std::filesystem::path defaultApplicationSupportDirectory(const std::filesystem::path& home, const HomeLayout& layout);
// Steps 1 and 2: the group folder when it exists as a folder.
std::optional<std::filesystem::path> groupContainerURL(const std::filesystem::path& home);
std::filesystem::path resolveDirectory(const std::optional<std::filesystem::path>& groupContainer,
                                       const std::filesystem::path& applicationSupportDirectory);
// The whole rule for one home and layout.
std::filesystem::path directory(const std::filesystem::path& home, const HomeLayout& layout);
// The whole rule for this process's user: the home and layout the app's paths use.
std::filesystem::path currentUserDirectory();
std::filesystem::path snapshotURL(const std::filesystem::path& directory);

} // namespace corvane::WidgetSnapshotLocation
