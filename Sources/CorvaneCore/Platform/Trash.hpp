#pragma once

// The desktop's Trash (freedesktop.org Trash layout) for one home folder.
//
// An item is moved by rename into the bin of its own mount, never copied:
// - on the home Trash's mount: <data home>/Trash, the home layout's home Trash ($XDG_DATA_HOME/Trash,
//   where the desktop looks);
// - on another mount with top folder T: T/.Trash/<uid> when T/.Trash is a sticky folder and not a
//   link, else T/.Trash-<uid>; both must be folders owned by this user (made 0700 when missing);
// - otherwise TrashError, and the item stays where it is.
// The record info/<name>.trashinfo is created first (O_EXCL), then the item is renamed to
// files/<name> without replacing anything; a name in use gets ".2", ".3", ... before its
// extension, so both items are kept. A symbolic link is moved as the link; its target is untouched.
// No symbolic link in the item's folder path is followed: such a path is refused.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Platform/TrashMoving.hpp"

namespace corvane {

struct MountEntry {
    std::filesystem::path mountPoint;
    std::string fileSystemType;

    bool operator==(const MountEntry&) const = default;
};

// The mounts listed in /proc/<pid>/mountinfo text (mount points unescaped), in file order.
std::vector<MountEntry> parseMountInfo(std::string_view text);
// This process's mounts, from /proc/self/mountinfo; empty when it can't be read.
std::vector<MountEntry> currentMounts();

class Trash final : public TrashMoving {
public:
    struct Environment {
        std::function<std::vector<MountEntry>()> mounts = currentMounts; // read on every call
        std::function<Date()> now = [] { return std::chrono::system_clock::now(); };
        uid_t userID;

        Environment();
    };

    // The home Trash where the home layout of this process's environment puts it.
    explicit Trash(std::filesystem::path homeDirectory);
    Trash(std::filesystem::path homeDirectory, const HomeLayout& layout);
    Trash(std::filesystem::path homeDirectory, std::filesystem::path dataHome, Environment environment);

    TrashedItem moveToTrash(const std::filesystem::path& item) override;
    TrashedItem moveEntryToTrash(int folder, const std::filesystem::path& item) override;
    std::vector<DesktopTrashBin> trashBins() const override;

    // <data home>/Trash, whether or not it exists yet.
    std::filesystem::path homeTrashRoot() const { return dataHome_ / "Trash"; }

    // Path text as a .trashinfo "Path=" value: bytes other than letters, digits, "-._~" and "/"
    // become %XX.
    static std::string percentEncodedPath(std::string_view path);
    // "2026-12-16T21:35:00" in local time, the "DeletionDate=" form.
    static std::string deletionDateText(Date date);
    // The "DeletionDate=" value of a .trashinfo record's text, read in local time; nothing when
    // the record has none in that form.
    static std::optional<Date> recordDeletionDate(std::string_view recordText);

private:
    std::filesystem::path homeDirectory_;
    std::filesystem::path dataHome_;
    Environment environment_;
};

} // namespace corvane
