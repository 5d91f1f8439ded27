#pragma once

// When programs last opened a file, from the desktop's recently-used list
// ($XDG_DATA_HOME/recently-used.xbel, the bookmark file GLib and GTK keep): each bookmark lists
// the applications that opened it, each with its name, the command it was registered with and
// when it last did ("modified", or the older "timestamp" in seconds). That is the one signal of
// "last opened" a Linux desktop keeps for applications; an application no entry names has none.
//
// Keys are the application's name and the file name of its command's program ("'gedit %u'"
// gives "gedit"), both as written; each maps to the latest moment either was seen.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane::RecentlyUsedApplications {

using LastUses = std::map<std::string, Date, std::less<>>;

LastUses parse(std::string_view xbel);

// The list in `file` (at most 16 MiB, read without changing its access time where the system
// allows); empty when it is missing or unreadable. Read once per version of the file (size and
// modification time), however many applications ask.
LastUses read(const std::filesystem::path& file);

// The latest use under any of the names.
std::optional<Date> lastUse(const LastUses& uses, std::initializer_list<std::string_view> names);

} // namespace corvane::RecentlyUsedApplications
