#pragma once

// Carries out one user decision on one startup-item finding (a launch agent the tune scanner
// reported, or a broken launch item the cleanup scanner reported): disable it, enable it again,
// or remove it. It only moves the user's own launch property list:
//  - disable: from ~/Library/LaunchAgents into ~/Library/<disabledDirectoryName> (created when
//    missing), under its own name or "<base> 2.<ext>", "<base> 3.<ext>", ... when that is taken;
//  - enable: back into ~/Library/LaunchAgents under its name (the copy in the disabled folder when
//    there is one, else the candidate's own file), never replacing an item already there;
//  - remove: to the Trash.
// It never loads or unloads a job, runs no tool and writes no audit or activity record; a job
// that is running keeps running until the next login. Every call that passes the guards changes
// the disk; nothing done before a failure is undone.
//
// Guards, in order (the first that fails gives a "skipped" result with its sentence):
//  1. the kind is brokenLoginItem, loginItem or backgroundItem;
//  2. a confirmation token that validates now for this candidate and this action: the token's
//     behaviour must be the action's confirmationBehavior(), so a token confirming one action never
//     admits another. Issue it for confirmationSubject(candidate, action). Tokens are single-use:
//     the token is redeemed immediately before the file moves;
//  3. the candidate has a path ("~", "~/..." or absolute);
//  4. isSupportedUserStartupItem() holds for the file.
// Operating-system failures give "failed" with a sentence naming the failure.
//
// No symbolic link in a folder path is followed: folders are resolved once, checked against the
// resolved agents and disabled folders, then opened one component at a time without following
// links, and the item is renamed by name inside them (it may itself be a link: the link moves).
//
// On a Linux desktop (handleDesktopItems), the same decisions reach the desktop's startup items,
// after the same guards:
//  - the user's autostart entry (~/.config/autostart/<id>.desktop): disable writes Hidden=true
//    into it, enable Hidden=false (and X-GNOME-Autostart-enabled=true where it said false),
//    remove moves it to the Trash;
//  - a system autostart entry (<root>/etc/xdg/autostart): disable writes the user's copy with
//    Hidden=true (or edits the copy already there), as desktops do; enable edits that copy;
//    remove is refused, the system's file is not the user's;
//  - the user's systemd unit (~/.config/systemd/user/*.service|*.timer): disable and enable run
//    "systemctl --user disable|enable <unit>" through the process runner (no shell, the unit's
//    name its only free argument); remove disables it first and then moves the file to the Trash;
//  - any other unit is the system's: refused with the system-tools sentence, nothing changes.
// With an audit store (recordTo), every decision of execute() appends one audit event.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Actions/ActionAuditStore.hpp"
#include "CorvaneCore/Foundation/ActionExecution.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Platform/TrashMoving.hpp"

namespace corvane {

enum class StartupItemAction { disable, enable, remove };

inline constexpr EnumTable<StartupItemAction, 3> kStartupItemActionNames{{{
    {StartupItemAction::disable, "disable"},
    {StartupItemAction::enable, "enable"},
    {StartupItemAction::remove, "remove"},
}}};

std::string_view toString(StartupItemAction action);
std::optional<StartupItemAction> parseStartupItemAction(std::string_view rawValue);

CORVANE_JSON_ENUM(StartupItemAction, kStartupItemActionNames)

struct StartupItemExecutionResult {
    ScanCandidate candidate;  // as passed in: its path still names the old place
    StartupItemAction action = StartupItemAction::disable;
    ActionExecutionStatus status = ActionExecutionStatus::skipped;
    std::string message;

    bool operator==(const StartupItemExecutionResult&) const = default;
};

// Keys "candidate", "action", "status", "message", all required when reading.
void to_json(Json& json, const StartupItemExecutionResult& result);
void from_json(const Json& json, StartupItemExecutionResult& result);

class StartupItemExecutor {
public:
    static constexpr const char* unsupportedItemMessage = "Skipped because this is not a supported startup item.";
    static constexpr const char* tokenRequiredMessage =
        "Skipped because startup item changes require a fresh confirmation token.";
    static constexpr const char* missingPathMessage = "Skipped because the startup item has no file path.";
    static constexpr const char* notUserOwnedMessage =
        "Skipped because only user-owned LaunchAgents can be changed directly.";
    static constexpr const char* removedMessage = "Moved startup item to Trash.";
    static constexpr const char* systemToolsMessage =
        "Skipped because system startup items can only be changed with the system's own tools, as an "
        "administrator.";

    // Where the desktop's startup items live and how units are switched.
    struct DesktopItems {
        HomeLayout layout = HomeLayout::macOS(); // its userStartupFolders(): autostart, systemd/user
        std::filesystem::path systemRoot = "/";  // <root>/etc/xdg/autostart holds the system entries
        std::shared_ptr<const ProcessRunning> processRunner; // empty: the real process runner
        std::string systemctlPath = "/usr/bin/systemctl";
    };

    // The folder name the app uses for disabled items.
    static constexpr const char* standardDisabledDirectoryName = "LaunchAgentsDisabled";

    // disabledDirectoryName is one folder name directly in ~/Library: not empty, ".", "..",
    // "LaunchAgents", nor holding "/" (CorvaneError otherwise). `trash` moves removed items; when
    // empty, the platform's Trash of the home folder.
    StartupItemExecutor(std::filesystem::path homeDirectory, std::string disabledDirectoryName,
                        std::shared_ptr<TrashMoving> trash = nullptr);

    // Lets execute() change autostart entries and systemd user units as well (see above).
    void handleDesktopItems(DesktopItems items);
    // Every decision of execute() is appended to this audit log from now on.
    void recordTo(ActionAuditStore auditStore);

    const std::filesystem::path& homeDirectory() const { return homeDirectory_; }
    const std::string& disabledDirectoryName() const { return disabledDirectoryName_; }
    // ~/Library/LaunchAgents and ~/Library/<disabledDirectoryName>.
    std::filesystem::path agentsDirectory() const;
    std::filesystem::path disabledDirectory() const;

    // The behaviour a confirmation of the action carries: disable -> disable, remove ->
    // moveToTrash, enable -> update (no startup finding carries update, so only a confirmation
    // issued for enabling admits it).
    static RemovalBehavior confirmationBehavior(StartupItemAction action);
    // The finding as a confirmation of the action is issued for: the same candidate (same id and
    // stable key) with the action's behaviour. Issue with ActionConfirmationToken::issue(...).
    static ScanCandidate confirmationSubject(const ScanCandidate& candidate, StartupItemAction action);

    // One decision on one finding. Never throws.
    StartupItemExecutionResult execute(const ScanCandidate& candidate, StartupItemAction action,
                                       const std::optional<ActionConfirmationToken>& confirmationToken) const;

    // Whether the executor may touch the file: below the agents or the disabled folder (at any
    // depth, the folders themselves excluded; compared on the standardized path and again with
    // the folders resolved), extension exactly "plist", not in a system-critical location.
    // With desktop items handled, also the user's own autostart entries and units (directly in
    // their folders, extension .desktop, .service or .timer, folders not reached through a link).
    bool isSupportedUserStartupItem(const std::filesystem::path& file) const;

private:
    enum class DesktopItemKind { none, userEntry, systemEntry, userUnit, systemItem };
    DesktopItemKind desktopItemKind(const std::filesystem::path& file) const;
    StartupItemExecutionResult decide(const ScanCandidate& candidate, StartupItemAction action,
                                      const std::optional<ActionConfirmationToken>& confirmationToken) const;
    StartupItemExecutionResult changeEntry(const ScanCandidate& candidate, StartupItemAction action,
                                           const std::filesystem::path& file, DesktopItemKind kind) const;
    StartupItemExecutionResult changeUnit(const ScanCandidate& candidate, StartupItemAction action,
                                          const std::filesystem::path& file) const;

    StartupItemExecutionResult disable(const ScanCandidate& candidate, const std::filesystem::path& file) const;
    StartupItemExecutionResult enable(const ScanCandidate& candidate, const std::filesystem::path& file) const;
    StartupItemExecutionResult remove(const ScanCandidate& candidate, const std::filesystem::path& file) const;

    std::filesystem::path homeDirectory_;
    std::string disabledDirectoryName_;
    std::shared_ptr<TrashMoving> trash_;
    std::optional<DesktopItems> desktopItems_;
    std::optional<ActionAuditStore> auditStore_;
};

} // namespace corvane
