#pragma once

// What a snapshot run is asked to do, read from the process environment: the output folder, the
// screens, the appearance passes, the onboarding switch and step, the window's content size and
// the scroll positions; and the names of the files it writes. Nothing is trimmed and every
// comparison is exact. Lists split at ","; empty pieces are dropped.
//
// Numbers are read like strtod in the C locale, but the whole text must be the number and it must
// not start with white space. Width and height that are missing, do not parse, or are 0, negative
// or not finite give 1440 and 900. A scroll piece that does not parse, is not finite or lies
// beyond 2^53 in size is 0 (its file name needs the position as a whole number).
//
// A name part that would leave the output folder or cut the name short (it holds "/" or NUL, or is
// "." or "..") makes no file name: that capture is reported as failed and nothing is written.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneUI/Snapshot/SnapshotLists.hpp"

namespace corvane::app {

// Looks one variable up; none when it is not set (set but empty is "").
using SnapshotEnvironment = std::function<std::optional<std::string>(std::string_view name)>;
// The running process's own environment.
SnapshotEnvironment processSnapshotEnvironment();

struct SnapshotConfiguration {
    std::string outputFolder;
    std::vector<CorvaneModule> modules;
    std::vector<std::string> appearances;
    bool onboarding = false;
    std::string onboardingStep = "welcome";
    double width = 1440;
    double height = 900;
    // CORVANE_FORCE_APPEARANCE present: the stored appearance choice is left alone.
    bool forceAppearance = false;

    // None when CORVANE_SNAPSHOT_DIR is not set.
    static std::optional<SnapshotConfiguration> read(const SnapshotEnvironment& environment);
};

// The 16 screens of a run without a module list, in capture order.
const std::vector<CorvaneModule>& defaultSnapshotModules();

using ui::splitSnapshotList;
std::optional<double> parseSnapshotNumber(std::string_view text);
std::vector<CorvaneModule> snapshotModules(const std::optional<std::string>& value);
using ui::snapshotAppearances;
double snapshotDimension(const std::optional<std::string>& value, double fallback);
// CORVANE_SNAPSHOT_SCROLL_Y: missing gives {0}; present gives one position per piece.
std::vector<double> snapshotScrollPositions(const std::optional<std::string>& value);

// "<module>[-scroll<whole position>]-<appearance>.png"
std::optional<std::string> moduleCaptureFileName(CorvaneModule module, double position, std::string_view appearance);
// "apps-pending-<appearance>.png"
std::optional<std::string> pendingAppsCaptureFileName(std::string_view appearance);
// "onboarding-<step>-<appearance>.png"
std::optional<std::string> onboardingCaptureFileName(std::string_view step, std::string_view appearance);
// The same names, usable or not, for the log line of a capture that could not be made.
std::string describedCaptureFileName(std::string_view prefix, std::string_view middle, std::string_view appearance);
bool isSafeSnapshotNamePart(std::string_view part);

} // namespace corvane::app
