#pragma once

// The one-line summary that tiles and hints show for a care module ("Caches, logs, trash, mail,
// dev debris."), defined beside the titles in CorvaneModule.cpp. Modules without a summary of their
// own give their title. The guard module reads its privacy variant in an edition without the
// malware scanner. Declared apart from CorvaneModule.hpp, which nearly every source includes, so
// the few readers of a summary are the only ones that depend on it.
//
// Beside it, the texts of a module's care surface (CorvaneModuleSurfaceTexts.cpp): the hero's
// headline, the longer description of what the module reviews, and the empty state's symbol and
// detail. Every module without texts of its own gives its title for the headline and description.
// The guard module's texts follow the edition's malware scanner switch; the forms without a policy
// ask the running edition on every call, so nothing is cached.

#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

// Asks the running program's edition (CorvaneDistributionPolicy::current()) each time.
std::string_view shortSummary(CorvaneModule module);
// The freedesktop layout names only the cloud clients this desktop has (no iCloud client exists
// for it).
std::string_view shortSummary(CorvaneModule module, const CorvaneDistributionPolicy& policy,
                              HomeLayoutKind layout = HomeLayoutKind::macOS);

std::string_view heroHeadline(CorvaneModule module);
// Under the freedesktop layout the texts that speak of the Mac's hardware or tools speak of this
// computer's instead.
std::string_view heroHeadline(CorvaneModule module, const CorvaneDistributionPolicy& policy,
                              HomeLayoutKind layout = HomeLayoutKind::macOS);
std::string_view surfaceSummary(CorvaneModule module);
std::string_view surfaceSummary(CorvaneModule module, const CorvaneDistributionPolicy& policy,
                                HomeLayoutKind layout = HomeLayoutKind::macOS);
// The symbol of the module screen's empty state ("tray" for modules without one of their own).
std::string_view emptyStateIcon(CorvaneModule module);
// The empty state's detail: the active tool's scope text whenever a tool name is given, else the
// "run this scan" text without a report, else the module's own "nothing found" text.
std::string emptyStateDetail(CorvaneModule module, bool hasReport, const std::optional<std::string>& activeToolName);
std::string emptyStateDetail(CorvaneModule module, bool hasReport, const std::optional<std::string>& activeToolName,
                             const CorvaneDistributionPolicy& policy, HomeLayoutKind layout = HomeLayoutKind::macOS);

} // namespace corvane
