#pragma once

// What acting on a finding does; the action executor dispatches on it. Raw values are the case
// names. There is deliberately no list of all cases. Functions follow CorvaneModule.hpp's naming.

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class RemovalBehavior {
    moveToTrash,      // move the item to the Trash
    removePermanently,// delete it without the Trash
    quarantine,       // move it into the product's quarantine folder, restorable
    revokePermission, // withdraw a permission granted to an application
    disable,          // switch a startup item off
    update,           // update the application
    providerCommand,  // run the owning provider's own removal command
    terminateProcess, // end a running process
    revealOnly,       // only show the item
    unsupported,      // no action is available
};

inline constexpr EnumTable<RemovalBehavior, 10> kRemovalBehaviorNames{{{
    {RemovalBehavior::moveToTrash, "moveToTrash"},
    {RemovalBehavior::removePermanently, "removePermanently"},
    {RemovalBehavior::quarantine, "quarantine"},
    {RemovalBehavior::revokePermission, "revokePermission"},
    {RemovalBehavior::disable, "disable"},
    {RemovalBehavior::update, "update"},
    {RemovalBehavior::providerCommand, "providerCommand"},
    {RemovalBehavior::terminateProcess, "terminateProcess"},
    {RemovalBehavior::revealOnly, "revealOnly"},
    {RemovalBehavior::unsupported, "unsupported"},
}}};

std::string_view toString(RemovalBehavior behavior);
std::optional<RemovalBehavior> parseRemovalBehavior(std::string_view rawValue);
// The behaviours whose sizes count towards a report's reclaimable bytes:
// moveToTrash, removePermanently, quarantine and providerCommand.
bool countsTowardsReclaimableBytes(RemovalBehavior behavior);

CORVANE_JSON_ENUM(RemovalBehavior, kRemovalBehaviorNames)

} // namespace corvane
