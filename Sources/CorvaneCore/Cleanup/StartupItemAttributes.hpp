#pragma once

// The one vocabulary every startup finder of the tune scanner uses to describe an item (launch
// agents and daemons, login items, background items): its name, owner application, publisher,
// launch frequency, running state and path forms, plus the application-bundle look-ups those
// rules need. All attributes are text and travel as candidate metadata:
//   "itemType"            launch-agent, launch-daemon, sm-login-item, browser-native-messaging-host,
//                         safari-extension, privileged-helper-tool
//   "ownerApp"            an application name, "Apple" or an inferred owner
//   "publisher"           Apple, Verified Developer, Unknown Publisher
//   "codeSignStatus"      valid, invalid, unknown
//   "launchFrequency"     keep-alive, at-load, interval, calendar, on-demand (launch property
//                         lists); at-login (login items); browser-launched, daemon-managed
//   "currentRunningState" running, not-running
//   "path", "executablePath", "relatedAppPath", "parentAppPath"   path forms
//
// "Lower-cased" is the Unicode lower-case form; the standardized path of an item has "." and ".."
// resolved textually (symbolic links are not resolved). Nothing here throws.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Platform/PropertyListReader.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane::StartupItemAttributes {

// The pieces of the text between separators, empty pieces dropped ("a,,b," gives a and b).
std::vector<std::string> nonEmptyPieces(std::string_view text, char separator);

// The text after the last "." of the last path component ("" when there is none, or when the
// only "." starts the name); the last component without it.
std::string pathExtension(const std::filesystem::path& url);
std::string lastComponentWithoutExtension(const std::filesystem::path& url);

// The last path component, without ".app" when the extension is exactly "app".
std::string itemName(const std::filesystem::path& url);

// The outermost application bundle on the path, without its ".app" (suffix compared ignoring
// case, name kept in the path's case); none without a URL or without such a component.
std::optional<std::string> appName(const std::optional<std::filesystem::path>& url);

// The last two dot-separated pieces of the name without its extension ("com.example.sync.agent"
// gives "sync.agent"); a name without "." is returned unchanged.
std::string inferredOwner(const std::filesystem::path& url);

// "Apple" for anything under a "/system/" folder or owned by an Apple application, "Verified
// Developer" for a valid signature, otherwise "Unknown Publisher".
std::string publisher(const std::filesystem::path& url, std::string_view ownerApp, std::string_view codeSignStatus);

// How often a launch property list starts its job; presence of "KeepAlive" decides first.
std::string launchFrequency(const PropertyListDictionary& launchItem);

// "running" when one of `userProcesses` (the user's own) runs the program at `executable`: its
// executable is that file, or its first or second argument names it (a script started through
// its interpreter), or, where the kernel gives no executable, its name is the program's file
// name. Links are resolved on both sides. "not-running" without a program.
std::string programRunningState(const std::optional<std::filesystem::path>& executable,
                                const std::vector<RunningProcess>& userProcesses);

// "running" when a running process name equals, contains or is contained in one of the item
// name, the owner and the executable's file name (with and without extension), all lower-cased
// with every ".app" removed; empty names and "unknown" are never compared.
std::string runningState(std::string_view name, std::string_view ownerApp,
                         const std::optional<std::filesystem::path>& executableURL,
                         const std::set<std::string>& runningProcessNames);

// The standardized path lies strictly below the standardized home folder.
bool isBelowHome(const std::filesystem::path& url, const std::filesystem::path& home);

// "~/..." below the home folder, else the path exactly as given.
std::string pathForCandidate(const std::filesystem::path& url, const std::filesystem::path& home);

// The path form of the outermost application bundle on the path, else of the path itself.
std::string relatedAppPath(const std::filesystem::path& url, const std::filesystem::path& home);

// CFBundleIdentifier of the bundle's Contents/Info.plist, only for an "app" bundle; none when the
// bundle can't be read or names none.
std::optional<std::string> bundleIdentifier(const std::filesystem::path& bundle);

// The name without its extension when it has three or more non-empty dot-separated pieces.
std::optional<std::string> inferredBundleIdentifier(const std::filesystem::path& url);

// The entries directly in the folder whose extension is exactly "app" (folders or not, hidden
// names left out), sorted by path in code-point order; empty for a missing or unlistable folder.
std::vector<std::filesystem::path> discoverAppBundles(const std::filesystem::path& folder);

} // namespace corvane::StartupItemAttributes
