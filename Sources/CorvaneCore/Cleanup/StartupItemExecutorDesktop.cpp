// The startup-item executor's work on a Linux desktop's own startup items: autostart entries are
// switched with Hidden=, the user's systemd units with "systemctl --user", and removal goes
// through the Trash layer like every other removal.

#include <algorithm>
#include <system_error>

#include "CorvaneCore/Cleanup/StartupItemExecutor.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"
#include "CorvaneCore/Platform/DesktopEntry.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {

namespace fs = std::filesystem;
namespace fsu = FileSystemUtilities;
namespace nofollow = NoFollowFileOperations;

namespace {

constexpr std::int64_t kAutostartEntryMaximumBytes = 1'048'576;
constexpr double kSystemctlTimeoutSeconds = 60;

bool isUnitFileName(const std::string& name) {
    if (name.empty() || name.front() == '-' || name.front() == '.') return false;
    const bool allowed = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ':' || c == '_' ||
               c == '.' || c == '@' || c == '-' || c == '\\';
    });
    // Other unit types, such as .socket, are refused here and so never count as a user unit.
    return allowed && (name.ends_with(".service") || name.ends_with(".timer"));
}

// The folder holding `file` is `folder`, both as written and with every link resolved.
bool liesDirectlyIn(const fs::path& file, const fs::path& folder) {
    const fs::path written = fsu::standardizedPath(folder);
    // Only the folder is standardized here, so the caller has to pass a file path that is already
    // standardized. The parent must match exactly, which leaves out files in subfolders.
    if (file.parent_path() != written) return false;
    return nofollow::fullyResolvedPath(file.parent_path()) == nofollow::fullyResolvedPath(written);
}

std::string firstLine(const std::string& text) {
    // With no newline, find returns npos and the minimum falls back to 200 bytes, which also caps
    // a very long line. The cut may fall inside a multi-byte character, so decoding comes after it
    // and replaces the broken tail.
    std::string line = decodeUtf8Replacing(text.substr(0, std::min(text.find('\n'), std::size_t{200})));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    // Empty when the text is empty or its first line is blank; changeUnit then leaves the reason
    // out of its message.
    return line;
}

} // namespace

// Sorts a path into one kind by where it lies, testing the user's own folders first, then the
// system autostart folder, then the other system launch folders. The order matters because the
// later tests are broader, and a path that matches none of them is not a desktop item.
StartupItemExecutor::DesktopItemKind StartupItemExecutor::desktopItemKind(const fs::path& file) const {
    if (!desktopItems_ || !file.is_absolute()) return DesktopItemKind::none;
    const fs::path written = fsu::standardizedPath(file);
    const std::string name = written.filename().string();
    const auto userFolders = desktopItems_->layout.userStartupFolders();
    // Only the parent folder is resolved and the name is put back on, so an item that is itself a
    // link is judged by where it sits, not by what it points to.
    const bool critical =
        fsu::isInSystemCriticalPath(nofollow::fullyResolvedPath(written.parent_path()) / name, homeDirectory_);
    // The size test guards the two fixed indexes below: folder 0 holds the autostart entries and
    // folder 1 the units. A critical path is never taken as the user's own, but it can still match
    // one of the system kinds further down.
    if (userFolders.size() == 2 && !critical) {
        if (written.extension() == ".desktop" && liesDirectlyIn(written, userFolders[0])) {
            return DesktopItemKind::userEntry;
        }
        if (isUnitFileName(name) && liesDirectlyIn(written, userFolders[1])) return DesktopItemKind::userUnit;
    }
    // Only read: the change goes into the user's copy.
    if (written.extension() == ".desktop" && liesDirectlyIn(written, desktopItems_->systemRoot / "etc/xdg/autostart")) {
        return DesktopItemKind::systemEntry;
    }
    // User folders are skipped because they were settled above, and property-list folders because
    // they do not hold Linux desktop items.
    for (const auto& folder : desktopItems_->layout.launchItemFolders(homeDirectory_, desktopItems_->systemRoot, true)) {
        if (folder.scope != LaunchItemScope::user && folder.format != LaunchItemFormat::propertyList &&
            fsu::isContained(written, fsu::standardizedPath(folder.folder))) {
            return DesktopItemKind::systemItem;
        }
    }
    return DesktopItemKind::none;
}

// Removal moves the entry itself to the Trash. Enabling and disabling instead edit the text in
// memory and write it back as the last step, so a failure before that leaves the entry's content
// as it was.
StartupItemExecutionResult StartupItemExecutor::changeEntry(const ScanCandidate& candidate, StartupItemAction action,
                                                            const fs::path& file, DesktopItemKind kind) const {
    const auto failed = [&](std::string message) {
        return StartupItemExecutionResult{candidate, action, ActionExecutionStatus::failed, std::move(message)};
    };
    const auto completed = [&](std::string message) {
        return StartupItemExecutionResult{candidate, action, ActionExecutionStatus::completed, std::move(message)};
    };
    if (action == StartupItemAction::remove) {
        try {
            trash_->moveToTrash(nofollow::resolvingParentFolders(file));
        } catch (const std::exception& error) {
            return failed(error.what());
        }
        return completed(removedMessage);
    }

    // A system entry is switched through the user's copy of the same id, which the desktop reads
    // in its place.
    const fs::path userCopy = kind == DesktopItemKind::systemEntry
                                  ? desktopItems_->layout.userStartupFolders().front() / file.filename()
                                  : file;
    const bool hasUserCopy = nofollow::entryExists(userCopy);
    // With no user copy there is nothing that overrides the system entry, so enabling reports
    // success without reading or writing a file.
    if (action == StartupItemAction::enable && !hasUserCopy) return completed("Enabled at " + file.string() + ".");

    std::string text;
    try {
        // An existing user copy is the starting point, which keeps the user's other changes. The
        // system entry's text is used only when its first copy is about to be made.
        text = BoundedDataReader::read(hasUserCopy ? userCopy : file, kAutostartEntryMaximumBytes);
    } catch (const std::exception&) {
        return failed("Could not read " + (hasUserCopy ? userCopy : file).string() + ".");
    }
    const bool disabling = action == StartupItemAction::disable;
    // Enabling writes Hidden=false rather than deleting the key or the user's copy.
    auto changed = DesktopEntry::withValue(text, DesktopEntry::mainGroup, "Hidden", disabling ? "true" : "false");
    if (changed && !disabling) {
        const auto entry = DesktopEntry::parse(*changed);
        // GNOME keeps an entry off while this key is false, even with Hidden=false, so enabling
        // has to turn it on too. Disabling skips this because Hidden=true is enough by itself.
        if (entry.boolean(DesktopEntry::mainGroup, "X-GNOME-Autostart-enabled") == false) {
            changed = DesktopEntry::withValue(*changed, DesktopEntry::mainGroup, "X-GNOME-Autostart-enabled", "true");
        }
    }
    // Catches a failure of either edit above, before anything has been created on disk.
    if (!changed) return failed("Could not change " + file.string() + ": it is not a desktop entry.");

    std::error_code created;
    // The user may have no autostart folder yet when a system entry is first disabled. A folder
    // that already exists is not an error here.
    fs::create_directories(userCopy.parent_path(), created);
    if (created) return failed("Could not create the folder " + userCopy.parent_path().string() + ".");
    try {
        StoreFile::writeAtomically(nofollow::resolvingParentFolders(userCopy), *changed);
    } catch (const std::exception&) {
        return failed("Could not write " + userCopy.string() + ".");
    }
    return completed(disabling ? "Disabled by writing Hidden=true into " + userCopy.string() + "."
                               : "Enabled at " + userCopy.string() + ".");
}

// Runs systemctl first and touches the unit file only for a removal. The file name should be one
// that isUnitFileName accepts, since it goes to systemctl unchanged.
StartupItemExecutionResult StartupItemExecutor::changeUnit(const ScanCandidate& candidate, StartupItemAction action,
                                                           const fs::path& file) const {
    const std::string unit = file.filename().string();
    // Removal also maps to "disable": systemctl drops the links that start the unit while the file
    // still exists, so none are left pointing at a file in the Trash.
    const std::string verb = action == StartupItemAction::enable ? "enable" : "disable";
    const auto output =
        desktopItems_->processRunner->run(desktopItems_->systemctlPath, {"--user", verb, unit}, kSystemctlTimeoutSeconds);
    // A failed disable ends a removal here with the file still in place. The first line of the
    // error output, if there is one, is added to the message, as in "systemctl could not disable
    // x.timer: <reason>."
    if (output.terminationStatus != 0) {
        std::string message = "systemctl could not " + verb + " " + unit;
        if (const auto why = firstLine(output.standardError); !why.empty()) message += ": " + why;
        return {candidate, action, ActionExecutionStatus::failed, message + "."};
    }
    if (action != StartupItemAction::remove) {
        return {candidate, action, ActionExecutionStatus::completed,
                (action == StartupItemAction::enable ? "Enabled with systemctl --user enable "
                                                     : "Disabled with systemctl --user disable ") +
                    unit + "."};
    }
    // The unit is already disabled at this point. If the move fails, the result is "failed" and
    // the unit stays disabled with its file where it was.
    try {
        trash_->moveToTrash(nofollow::resolvingParentFolders(file));
    } catch (const std::exception& error) {
        return {candidate, action, ActionExecutionStatus::failed, error.what()};
    }
    return {candidate, action, ActionExecutionStatus::completed, removedMessage};
}

} // namespace corvane
