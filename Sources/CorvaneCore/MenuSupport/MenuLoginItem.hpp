#pragma once

// What starts the menu-bar agent at login, in one of two forms chosen by the home layout:
//
// - launch agent (macOS): the launch agent file, an XML property list with exactly Label,
//   ProgramArguments, RunAtLoad, KeepAlive, ProcessType, StandardOutPath, StandardErrorPath.
//   Built with an autostart URL as well, an XDG autostart entry is written and judged beside it.
// - autostart entry (freedesktop): only the XDG autostart entry, since this desktop reads no launch
//   agents; nothing is written under ~/Library, and a launch agent file an older build left there
//   is deleted by install and by remove.
//
// install writes, remove deletes, status judges and never throws. No job is loaded or started here:
// the files take effect at the next login.
//
// status of the launch agent form, in order: no launch agent file: not installed; a file that
// cannot be read (over 1 MiB, a folder) or decoded: "could not be decoded"; another label; another
// program (in the file or the autostart entry); RunAtLoad false or no enabled autostart entry:
// "does not start at login"; otherwise installed, the only state that matches the expected program.
// The autostart entry form judges its entry the same way (no Exec counts as undecodable, it carries
// no label, Hidden or disabled is "does not start at login"); its state names the entry's path.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

class CorvanePaths;

struct MenuLoginItemState {
    bool isInstalled = false;
    std::string label;
    std::string launchAgentPath;
    std::optional<std::string> programPath;
    bool runAtLoad = false;
    bool keepAlive = false;
    bool matchesExpectedProgram = false;
    std::string message;

    bool operator==(const MenuLoginItemState&) const = default;
};

void to_json(nlohmann::json& json, const MenuLoginItemState& state);
void from_json(const nlohmann::json& json, MenuLoginItemState& state);

class MenuLoginItemError : public CorvaneError {
public:
    enum class Kind { programMissing, programNotExecutable, programURLMustBeFileURL, programPathNotWritable };

    static MenuLoginItemError programMissing(const std::string& path);
    static MenuLoginItemError programNotExecutable(const std::string& path);
    static MenuLoginItemError programURLMustBeFileURL();
    // A path with a control character, which no autostart entry line can hold.
    static MenuLoginItemError programPathNotWritable(const std::string& path);

    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }
    // What went wrong as a sentence in the layout's words: what() as named; under the freedesktop
    // layout it names the tray agent's program ("The tray agent's program is not at /x.").
    std::string sentence(HomeLayoutKind layout) const;
    bool operator==(const MenuLoginItemError& other) const { return kind_ == other.kind_ && path_ == other.path_; }

private:
    MenuLoginItemError(Kind kind, std::string path, const std::string& message)
        : CorvaneError(message), kind_(kind), path_(std::move(path)) {}
    Kind kind_;
    std::string path_;
};

class MenuLoginItemManager {
public:
    static constexpr std::int64_t maximumFileBytes = 1 << 20;
    static constexpr const char* defaultLabel = "com.corvane.menu";

    // No autostart entry: only the launch agent file is written and judged.
    MenuLoginItemManager(std::string label, std::filesystem::path launchAgentURL, std::filesystem::path logsDirectory,
                         std::optional<std::filesystem::path> autostartURL = std::nullopt);
    // The autostart entry form: `leftoverLaunchAgentURL` is only ever deleted.
    static MenuLoginItemManager autostartOnly(std::string label, std::filesystem::path autostartURL,
                                              std::filesystem::path leftoverLaunchAgentURL);
    // The app's manager, "com.corvane.menu": under the macOS layout the paths' launch agent file and
    // logs folder; under the freedesktop layout the paths' autostart entry alone.
    static MenuLoginItemManager forPaths(const CorvanePaths& paths, HomeLayoutKind layout);

    const std::string& label() const { return label_; }
    const std::filesystem::path& launchAgentURL() const { return launchAgentURL_; }
    const std::filesystem::path& logsDirectory() const { return logsDirectory_; }
    const std::optional<std::filesystem::path>& autostartURL() const { return autostartURL_; }
    bool writesLaunchAgent() const { return writesLaunchAgent_; }

    // Never throws. Without an expected program the program is not judged.
    MenuLoginItemState status(const std::optional<std::filesystem::path>& expectedProgram = std::nullopt) const;
    // `program` must be an absolute path (or a file:// URL); "." and ".." parts are removed first.
    // Throws MenuLoginItemError or FileOperationError; a failed write leaves the previous files.
    MenuLoginItemState install(const std::string& program) const;
    // Throws FileOperationError when a file cannot be deleted.
    MenuLoginItemState remove() const;

private:
    MenuLoginItemState autostartStatus(const std::optional<std::string>& expected) const;
    // Deletes `path` when something is there; throws FileOperationError when that fails.
    static void removeEntry(const std::filesystem::path& path);

    std::string label_;
    std::filesystem::path launchAgentURL_;
    std::filesystem::path logsDirectory_;
    std::optional<std::filesystem::path> autostartURL_;
    bool writesLaunchAgent_ = true;
};

} // namespace corvane
