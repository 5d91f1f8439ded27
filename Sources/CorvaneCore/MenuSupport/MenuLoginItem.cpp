#include "CorvaneCore/MenuSupport/MenuLoginItem.hpp"

#include <cerrno>
#include <system_error>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/MenuSupport/MenuAutostartEntry.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"
#include "CorvaneCore/Platform/PropertyListWriter.hpp"

namespace corvane {
namespace {

// Each state's sentence names the entry by its word: the launch agent file is a login item, the
// autostart entry (the freedesktop layout's form) a startup entry.
constexpr const char* kMenuLoginNotInstalled = " is not installed.";
constexpr const char* kMenuLoginUndecodable = " exists but could not be decoded.";
constexpr const char* kMenuLoginLabelMismatch = " label does not match the expected Corvane label.";
constexpr const char* kMenuLoginProgramMismatch = " points to a different executable.";
constexpr const char* kMenuLoginNotAtLogin = " exists but does not start at login.";
constexpr const char* kMenuLoginInstalled = " is installed.";

std::string menuLoginText(HomeLayoutKind layout, const char* rest) {
    return "Menu " + std::string(PlatformTerms(layout)[PlatformTerm::loginItem]) + rest;
}

struct MenuLaunchAgentPlist {
    std::string label;
    std::vector<std::string> programArguments;
    bool runAtLoad = false;
    bool keepAlive = false;
    std::string processType;
    std::string standardOutPath;
    std::string standardErrorPath;
};

bool menuLoginEntryExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found && !error;
}

// All seven keys with their types; further keys are ignored.
std::optional<MenuLaunchAgentPlist> menuLaunchAgentDecode(const PropertyListValue& root) {
    if (!root.dictionary()) return std::nullopt;
    const auto text = [&](const char* key) -> const std::string* {
        const auto* member = root.member(key);
        return member ? member->string() : nullptr;
    };
    const auto flag = [&](const char* key) -> const bool* {
        const auto* member = root.member(key);
        return member ? member->boolean() : nullptr;
    };
    const auto* label = text("Label");
    const auto* processType = text("ProcessType");
    const auto* outPath = text("StandardOutPath");
    const auto* errPath = text("StandardErrorPath");
    const auto* runAtLoad = flag("RunAtLoad");
    const auto* keepAlive = flag("KeepAlive");
    const auto* arguments = root.member("ProgramArguments");
    if (!label || !processType || !outPath || !errPath || !runAtLoad || !keepAlive || !arguments || !arguments->array()) {
        return std::nullopt;
    }
    MenuLaunchAgentPlist plist{*label, {}, *runAtLoad, *keepAlive, *processType, *outPath, *errPath};
    for (const auto& argument : *arguments->array()) {
        if (!argument.string()) return std::nullopt;
        plist.programArguments.push_back(*argument.string());
    }
    return plist;
}

// "file:///x" becomes "/x"; any other scheme, or a relative path, is not a local file.
std::filesystem::path menuLoginStandardProgram(const std::string& program) {
    std::string path = program;
    if (path.starts_with("file://")) {
        path = path.substr(7);
    } else if (path.find("://") != std::string::npos) {
        throw MenuLoginItemError::programURLMustBeFileURL();
    }
    if (path.empty() || path.front() != '/') throw MenuLoginItemError::programURLMustBeFileURL();
    auto normal = std::filesystem::path(path).lexically_normal();
    if (normal.string().size() > 1 && normal.string().back() == '/') normal = normal.parent_path();
    return normal;
}

std::string menuLoginStandardPath(const std::filesystem::path& program) {
    auto normal = program.lexically_normal();
    if (normal.string().size() > 1 && normal.string().back() == '/') normal = normal.parent_path();
    return normal.string();
}

} // namespace

void to_json(nlohmann::json& json, const MenuLoginItemState& state) {
    json = nlohmann::json{{"isInstalled", state.isInstalled},
                          {"label", state.label},
                          {"launchAgentPath", state.launchAgentPath},
                          {"runAtLoad", state.runAtLoad},
                          {"keepAlive", state.keepAlive},
                          {"matchesExpectedProgram", state.matchesExpectedProgram},
                          {"message", state.message}};
    if (state.programPath) json["programPath"] = *state.programPath;
}

void from_json(const nlohmann::json& json, MenuLoginItemState& state) {
    state.isInstalled = requireMember<bool>(json, "isInstalled");
    state.label = requireMember<std::string>(json, "label");
    state.launchAgentPath = requireMember<std::string>(json, "launchAgentPath");
    state.programPath = optionalMember<std::string>(json, "programPath");
    state.runAtLoad = requireMember<bool>(json, "runAtLoad");
    state.keepAlive = requireMember<bool>(json, "keepAlive");
    state.matchesExpectedProgram = requireMember<bool>(json, "matchesExpectedProgram");
    state.message = requireMember<std::string>(json, "message");
}

MenuLoginItemError MenuLoginItemError::programMissing(const std::string& path) {
    return {Kind::programMissing, path, "Menu executable does not exist at " + path + "."};
}
MenuLoginItemError MenuLoginItemError::programNotExecutable(const std::string& path) {
    return {Kind::programNotExecutable, path, "Menu executable is not executable at " + path + "."};
}
MenuLoginItemError MenuLoginItemError::programURLMustBeFileURL() {
    return {Kind::programURLMustBeFileURL, {}, "Menu login item requires a local executable file URL."};
}
MenuLoginItemError MenuLoginItemError::programPathNotWritable(const std::string& path) {
    return {Kind::programPathNotWritable, path, "Menu executable path cannot be written to a login item: " + path + "."};
}

std::string MenuLoginItemError::sentence(HomeLayoutKind layout) const {
    if (layout != HomeLayoutKind::freedesktop) return what();
    switch (kind_) {
    case Kind::programMissing: return "The tray agent's program is not at " + path_ + ".";
    case Kind::programNotExecutable: return "The tray agent's program at " + path_ + " cannot be run.";
    case Kind::programURLMustBeFileURL: return "The tray agent's program is not a file on this computer.";
    case Kind::programPathNotWritable:
        return "The tray agent's path " + path_ + " holds a character a startup entry cannot hold.";
    }
    return what();
}

MenuLoginItemManager::MenuLoginItemManager(std::string label, std::filesystem::path launchAgentURL,
                                           std::filesystem::path logsDirectory,
                                           std::optional<std::filesystem::path> autostartURL)
    : label_(std::move(label)), launchAgentURL_(std::move(launchAgentURL)), logsDirectory_(std::move(logsDirectory)),
      autostartURL_(std::move(autostartURL)) {}

MenuLoginItemManager MenuLoginItemManager::autostartOnly(std::string label, std::filesystem::path autostartURL,
                                                         std::filesystem::path leftoverLaunchAgentURL) {
    MenuLoginItemManager manager(std::move(label), std::move(leftoverLaunchAgentURL), {}, std::move(autostartURL));
    manager.writesLaunchAgent_ = false;
    return manager;
}

MenuLoginItemManager MenuLoginItemManager::forPaths(const CorvanePaths& paths, HomeLayoutKind layout) {
    if (layout == HomeLayoutKind::freedesktop) {
        return autostartOnly(defaultLabel, paths.defaultMenuAutostartURL(), paths.defaultMenuLaunchAgentURL());
    }
    return MenuLoginItemManager(defaultLabel, paths.defaultMenuLaunchAgentURL(), paths.defaultMenuLogsDirectory());
}

MenuLoginItemState MenuLoginItemManager::autostartStatus(const std::optional<std::string>& expected) const {
    MenuLoginItemState state;
    state.label = label_;
    state.launchAgentPath = autostartURL_->string();
    if (!menuLoginEntryExists(*autostartURL_)) {
        state.message = menuLoginText(HomeLayoutKind::freedesktop, kMenuLoginNotInstalled);
        return state;
    }
    state.isInstalled = true;
    MenuAutostartEntry::Reading entry;
    try {
        entry = MenuAutostartEntry::read(BoundedDataReader::read(*autostartURL_, maximumFileBytes));
    } catch (const std::exception&) {
        entry = {};
    }
    if (!entry.program) {
        state.message = menuLoginText(HomeLayoutKind::freedesktop, kMenuLoginUndecodable);
        return state;
    }
    state.programPath = entry.program;
    state.runAtLoad = entry.enabled;
    if (expected && *entry.program != *expected) {
        state.message = menuLoginText(HomeLayoutKind::freedesktop, kMenuLoginProgramMismatch);
    } else if (!entry.enabled) {
        state.message = menuLoginText(HomeLayoutKind::freedesktop, kMenuLoginNotAtLogin);
    } else {
        state.message = menuLoginText(HomeLayoutKind::freedesktop, kMenuLoginInstalled);
        state.matchesExpectedProgram = true;
    }
    return state;
}

void MenuLoginItemManager::removeEntry(const std::filesystem::path& path) {
    if (!menuLoginEntryExists(path)) return;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw FileOperationError("remove", path, errno);
}

MenuLoginItemState MenuLoginItemManager::status(const std::optional<std::filesystem::path>& expectedProgram) const {
    if (!writesLaunchAgent_) {
        return autostartStatus(expectedProgram ? std::optional(menuLoginStandardPath(*expectedProgram)) : std::nullopt);
    }
    MenuLoginItemState state;
    state.label = label_;
    state.launchAgentPath = launchAgentURL_.string();
    if (!menuLoginEntryExists(launchAgentURL_)) {
        state.message = menuLoginText(HomeLayoutKind::macOS, kMenuLoginNotInstalled);
        return state;
    }
    state.isInstalled = true;
    std::optional<MenuLaunchAgentPlist> plist;
    try {
        const auto bytes = BoundedDataReader::read(launchAgentURL_, maximumFileBytes);
        if (const auto root = PropertyListReader::parse(bytes)) plist = menuLaunchAgentDecode(*root);
    } catch (const std::exception&) {
        plist.reset();
    }
    if (!plist) {
        state.message = menuLoginText(HomeLayoutKind::macOS, kMenuLoginUndecodable);
        return state;
    }
    state.label = plist->label;
    if (!plist->programArguments.empty()) state.programPath = plist->programArguments.front();
    state.runAtLoad = plist->runAtLoad;
    state.keepAlive = plist->keepAlive;

    MenuAutostartEntry::Reading autostart;
    if (autostartURL_) {
        try {
            autostart = MenuAutostartEntry::read(BoundedDataReader::read(*autostartURL_, maximumFileBytes));
        } catch (const std::exception&) {
            autostart = {};  // missing or unreadable: no enabled entry
        }
    }
    const auto expected = expectedProgram ? std::optional(menuLoginStandardPath(*expectedProgram)) : std::nullopt;
    const bool programMatches = !expected || (state.programPath && *state.programPath == *expected);
    // The entry must start the same program as the file; unjudged only when there is none to compare.
    const bool autostartProgramMatches = !autostartURL_ || !autostart.program ||
                                         autostart.program == (expected ? expected : state.programPath);
    if (plist->label != label_) {
        state.message = menuLoginText(HomeLayoutKind::macOS, kMenuLoginLabelMismatch);
    } else if (!programMatches || !autostartProgramMatches) {
        state.message = menuLoginText(HomeLayoutKind::macOS, kMenuLoginProgramMismatch);
    } else if (!plist->runAtLoad || (autostartURL_ && !autostart.enabled)) {
        state.message = menuLoginText(HomeLayoutKind::macOS, kMenuLoginNotAtLogin);
    } else {
        state.message = menuLoginText(HomeLayoutKind::macOS, kMenuLoginInstalled);
        state.matchesExpectedProgram = true;
    }
    return state;
}

MenuLoginItemState MenuLoginItemManager::install(const std::string& program) const {
    const auto standard = menuLoginStandardProgram(program);
    const std::string path = standard.string();
    std::error_code error;
    if (!std::filesystem::exists(standard, error)) throw MenuLoginItemError::programMissing(path);
    if (!std::filesystem::is_regular_file(standard, error) || ::access(path.c_str(), X_OK) != 0) {
        throw MenuLoginItemError::programNotExecutable(path);
    }
    std::optional<std::string> entry;
    if (autostartURL_) {
        entry = MenuAutostartEntry::text(standard);
        if (!entry) throw MenuLoginItemError::programPathNotWritable(path);
    }
    if (!writesLaunchAgent_) {
        StoreFile::writeAtomically(*autostartURL_, *entry);
        // A launch agent file an older build wrote here starts nothing on this desktop.
        removeEntry(launchAgentURL_);
        return status(standard);
    }
    std::filesystem::create_directories(logsDirectory_, error);
    if (error) throw FileOperationError("create", logsDirectory_, error.value());

    const OrderedPropertyListDictionary record{
        {"Label", label_},
        {"ProgramArguments", OrderedPropertyListArray{path}},
        {"RunAtLoad", true},
        {"KeepAlive", false},
        {"ProcessType", "Interactive"},
        {"StandardOutPath", (logsDirectory_ / "CorvaneMenu.out.log").string()},
        {"StandardErrorPath", (logsDirectory_ / "CorvaneMenu.err.log").string()},
    };
    const auto xml = PropertyListWriter::xml(record);
    if (!xml) throw MenuLoginItemError::programPathNotWritable(path);
    // Both writes create their folder and replace the file in one step.
    StoreFile::writeAtomically(launchAgentURL_, *xml);
    if (entry) StoreFile::writeAtomically(*autostartURL_, *entry);
    return status(standard);
}

MenuLoginItemState MenuLoginItemManager::remove() const {
    removeEntry(launchAgentURL_);
    if (autostartURL_) removeEntry(*autostartURL_);
    return status();
}

} // namespace corvane
