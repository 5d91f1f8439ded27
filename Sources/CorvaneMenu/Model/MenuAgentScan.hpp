#pragma once

// The menu-bar agent's own one-pass scan: the same engine as the app, over the user's home with
// the saved settings as loaded (the edition narrows only the malware matching), the built-in
// safety rules, no selection plan and no progress. The report serves the agent's own display;
// the one lasting trace is the "completed" event its owner records.
//
// Each run unpacks archives in a folder of its own (mkdtemp, 0700) that goes when the run ends,
// so a run started after a cancelled one never shares its unpacking folder with the one still
// working. The malware database is the verified file under the configured key, else the built-in
// one, as in the app.

#include <functional>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::menu {

// Runs one scan on the calling thread and returns its report; never throws.
using MenuAgentScanRunner = std::function<ScanReport(const ScanContext& context, const CorvaneSettings& settings)>;

namespace MenuAgentScan {

// Home and layout of `paths`, the root "/", no system paths, depth 12 (the engine narrows it to the
// settings' one-pass depth), the settings' large-file threshold, started at `now`, no token.
ScanContext context(const CorvanePaths& paths, const CorvaneSettings& settings, Date now);

// The real scan for the user of `paths`.
ScanReport run(const CorvanePaths& paths, const ScanContext& context, const CorvaneSettings& settings);
MenuAgentScanRunner runner(CorvanePaths paths);

} // namespace MenuAgentScan

} // namespace corvane::menu
