#include "CorvaneCore/MenuSupport/WidgetSnapshotWriter.hpp"

#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/MenuSupport/WidgetSnapshot/WidgetSnapshotLocation.hpp"

namespace corvane {

WidgetSnapshotWriter::WidgetSnapshotWriter(std::optional<std::filesystem::path> directory, Serializer serializer)
    : directory_(directory ? std::move(*directory) : WidgetSnapshotLocation::currentUserDirectory()),
      serializer_(serializer ? std::move(serializer) : Serializer(&WidgetSnapshot::encodeJSON)) {}

std::filesystem::path WidgetSnapshotWriter::snapshotURL() const { return WidgetSnapshotLocation::snapshotURL(directory_); }

std::filesystem::path WidgetSnapshotWriter::write(const WidgetSnapshot& snapshot) const {
    const auto target = snapshotURL();
    const std::string bytes = serializer_(snapshot);
    // Creates the folder, writes a private temporary beside the target, flushes and renames it over
    // the target; the temporary is removed on any failure.
    StoreFile::writeAtomically(target, bytes);
    return target;
}

} // namespace corvane
