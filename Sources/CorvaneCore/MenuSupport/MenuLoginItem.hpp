#pragma once

// What starts the menu-bar agent at login: the launch agent file (an XML property list with exactly
// Label, ProgramArguments, RunAtLoad, KeepAlive, ProcessType, StandardOutPath, StandardErrorPath)
// and, since this desktop reads no launch agents, an XDG autostart entry beside it. install writes
// both, remove deletes both, status judges both and never throws. No job is loaded or started here:
// the files take effect at the next login.
//
// status, in order: no launch agent file: not installed; a file that cannot be read (over 1 MiB, a
// folder) or decoded: "could not be decoded"; another label; another program (in the file or the
// autostart entry); RunAtLoad false or no enabled autostart entry: "does not start at login";
// otherwise installed, the only state that matches the expected program.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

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
    // The app's manager: "com.corvane.menu", the paths' launch agent, logs folder and autostart entry.
    static MenuLoginItemManager forPaths(const CorvanePaths& paths);

    const std::string& label() const { return label_; }
    const std::filesystem::path& launchAgentURL() const { return launchAgentURL_; }
    const std::filesystem::path& logsDirectory() const { return logsDirectory_; }
    const std::optional<std::filesystem::path>& autostartURL() const { return autostartURL_; }

    // Never throws. Without an expected program the program is not judged.
    MenuLoginItemState status(const std::optional<std::filesystem::path>& expectedProgram = std::nullopt) const;
    // `program` must be an absolute path (or a file:// URL); "." and ".." parts are removed first.
    // Throws MenuLoginItemError or FileOperationError; a failed write leaves the previous files.
    MenuLoginItemState install(const std::string& program) const;
    // Throws FileOperationError when a file cannot be deleted.
    MenuLoginItemState remove() const;

private:
    std::string label_;
    std::filesystem::path launchAgentURL_;
    std::filesystem::path logsDirectory_;
    std::optional<std::filesystem::path> autostartURL_;
};

} // namespace corvane
