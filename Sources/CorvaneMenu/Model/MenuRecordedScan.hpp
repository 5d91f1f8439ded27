#pragma once

// The newest scan on record in the shared activity log, whoever ran it: the agent keeps its own
// report in memory only, so a scan the app ran (or one the agent ran before it was restarted) is
// known to it only through its event. The popover uses it to say whose scan a figure describes
// instead of saying that nothing was scanned, and to count the threats the newest scan found.
//
// A module's own scan (its event is that module's, not vellScan's) is never the computer's scan:
// it counts only where its module is asked for (`covering`), and it has no health score.

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "CorvaneCore/Foundation/ActivityEvent.hpp"

namespace corvane::menu {

struct MenuRecordedScan {
    enum class By { app, menu, unknown };  // unknown: an event of an earlier build

    Date date{};
    By by = By::unknown;
    std::optional<std::int64_t> healthScore;  // the one-pass scan's; none for a module's own scan
    std::int64_t threatCount = 0;
    std::set<CorvaneModule> modules;  // empty when the event does not say

    bool covers(CorvaneModule module) const { return modules.contains(module); }
    bool operator==(const MenuRecordedScan&) const = default;

    // The first completed one-pass scan of `newestFirst` (as ActivityStore::load gives them) with
    // a score; cancelled scans, module scans and events of other kinds are passed over. With
    // `covering`, the first one known to have covered that module: a one-pass scan that lists it,
    // or that module's own scan recorded by a program (background scans have their own record).
    static std::optional<MenuRecordedScan> latest(const std::vector<ActivityEvent>& newestFirst,
                                                  std::optional<CorvaneModule> covering = std::nullopt);
};

} // namespace corvane::menu
