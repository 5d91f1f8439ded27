#pragma once

// The app's side of the widget snapshot: puts one snapshot in place as a whole (temporary file in
// the same folder, flushed, renamed over the old one). The rename is the widget's signal to reload;
// a reader sees the previous file or the new one, never part of one.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshot.hpp"

namespace corvane {

class WidgetSnapshotWriter {
public:
    using Serializer = std::function<std::string(const WidgetSnapshot&)>;

    // The kind under which the widget registers and whose timelines the app asks to reload.
    static constexpr std::string_view widgetKind = "CorvaneStatusWidget";

    // No folder: the widget's location rule for this process's user, fixed here. The serializer
    // defaults to WidgetSnapshot::encodeJSON.
    explicit WidgetSnapshotWriter(std::optional<std::filesystem::path> directory = std::nullopt,
                                  Serializer serializer = {});

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path snapshotURL() const;

    // Serialises first (a failure there touches nothing on disk), then creates the folder and
    // replaces the file. Returns the file's path; throws the serializer's error or a
    // FileOperationError, after removing its temporary file.
    std::filesystem::path write(const WidgetSnapshot& snapshot) const;

private:
    std::filesystem::path directory_;
    Serializer serializer_;
};

} // namespace corvane
