#pragma once

// What to do about a folder or item the user cannot read or change. The Mac grants reading of
// protected places through one privacy switch; this desktop has none, so there it is a matter of
// the item's file permissions, and the sentence says so.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

struct ScanIssue;
namespace FileSystemUtilities {
class UnreadableTally;
} // namespace FileSystemUtilities

// "Grant Full Disk Access or choose a folder you can read." / "You don't have permission to read
// this folder; choose a folder you can read."
std::string_view unreadableFolderRecovery(HomeLayoutKind layout);

// The notice of a scan that met folders or files below its starting points that it may not read:
// "<scan> could not read 2 folder(s) or file(s), the first being /home/ana/Private; sizes there
// are not counted."
std::string unreadableItemsMessage(std::string_view scan, std::int64_t count, std::string_view firstPath);
// The recovery of that notice: what may be done about it.
std::string unreadableItemsRecovery(HomeLayoutKind layout);
// Appends that notice, with its recovery, to `issues` when `unreadable` noted anything.
void appendUnreadableItemsIssue(std::vector<ScanIssue>& issues, CorvaneModule module, std::string_view scan,
                                const FileSystemUtilities::UnreadableTally& unreadable, HomeLayoutKind layout);

// The sentence after a denied file action on the item `name`.
std::string deniedItemMessage(HomeLayoutKind layout, const std::string& name);

} // namespace corvane
