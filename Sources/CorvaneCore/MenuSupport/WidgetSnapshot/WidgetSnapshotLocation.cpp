#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotLocation.hpp"

#include <system_error>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"

namespace corvane::WidgetSnapshotLocation {

std::filesystem::path defaultApplicationSupportDirectory(const std::filesystem::path& home, const HomeLayout& layout) {
    return CorvanePaths(home, layout).applicationSupportDirectory();
}

std::optional<std::filesystem::path> groupContainerURL(const std::filesystem::path& home) {
    const auto folder = home / "Library" / "Group Containers" / std::string(appGroupIdentifier);
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder;
    return std::nullopt;
}

std::filesystem::path resolveDirectory(const std::optional<std::filesystem::path>& groupContainer,
                                       const std::filesystem::path& applicationSupportDirectory) {
    return groupContainer ? *groupContainer : applicationSupportDirectory;
}

std::filesystem::path directory(const std::filesystem::path& home, const HomeLayout& layout) {
    return resolveDirectory(groupContainerURL(home), defaultApplicationSupportDirectory(home, layout));
}

std::filesystem::path currentUserDirectory() {
    const auto home = CorvanePaths::currentHomeDirectory();
    return directory(home, HomeLayout::fromProcessEnvironment(home));
}

std::filesystem::path snapshotURL(const std::filesystem::path& directory) {
    return directory / std::string(snapshotFileName);
}

} // namespace corvane::WidgetSnapshotLocation
