#pragma once

// Turns a record of facts about the machine into the ordered permission checklist. evaluate()
// reads only its arguments; current() gathers the facts on the spot (cloud roots, protected-data
// access, the helper tool, the Endpoint Security variable) and then evaluates.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CloudRoot.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Maintenance/PermissionReadiness.hpp"

namespace corvane {

struct PermissionReadinessInput {
    CorvaneSettings settings;
    bool fullDiskAccessGranted = false;
    bool notificationsAuthorized = false;
    bool menuBarLoginItemEnabled = false;
    bool privilegedHelperInstalled = false;
    bool endpointSecurityEntitled = false;
    std::vector<CloudRoot> cloudRoots;
    // Where the app runs: under the freedesktop layout nothing needs the privileged helper, and
    // the texts name this desktop's places (PlatformTerms).
    HomeLayoutKind layout = HomeLayoutKind::macOS;
    // The configuration and data folders the freedesktop check reads, as shown ("~/.config"), where
    // the home layout puts them.
    std::vector<std::string> folderAccessPlaces{"~/.config", "~/.local/share"};

    bool operator==(const PermissionReadinessInput&) const = default;
};

class PermissionReadinessEvaluator {
public:
    static constexpr std::string_view fullDiskAccessSettingsURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles";
    static constexpr std::string_view notificationsSettingsURL =
        "x-apple.systempreferences:com.apple.preference.notifications";
    static constexpr std::string_view loginItemsSettingsURL =
        "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
    // Below the context's system root.
    static constexpr std::string_view helperToolRelativePath = "Library/PrivilegedHelperTools/com.brellix.helper";
    static constexpr std::string_view endpointSecurityVariable = "BRLX_ENDPOINT_SECURITY_ENTITLED";

    explicit PermissionReadinessEvaluator(CorvaneDistributionPolicy distributionPolicy)
        : distributionPolicy_(std::move(distributionPolicy)) {}

    const CorvaneDistributionPolicy& distributionPolicy() const { return distributionPolicy_; }

    PermissionReadinessReport evaluate(const PermissionReadinessInput& input, Date now) const;

    // Gathers the facts from the machine; the environment is the process's own.
    PermissionReadinessReport current(const CorvaneSettings& settings, const ScanContext& context) const;
    // The same with the environment given (tests).
    PermissionReadinessReport current(const CorvaneSettings& settings, const ScanContext& context,
                                      const std::map<std::string, std::string>& environment) const;

    // The facts the machine answers for (cloud roots, protected-data access, the helper tool, the
    // Endpoint Security variable of `environment`); notifications and the login item stay false,
    // as only the running app knows them.
    static PermissionReadinessInput gatheredInput(const CorvaneSettings& settings, const ScanContext& context,
                                                  const std::map<std::string, std::string>& environment);

    // True when the scanners' protected data under the home can be read: the Mac mail, messages and
    // browser history places, then the configuration and data folders where the layout puts them
    // (which a sandbox without home access fails). A folder counts when it can be listed, a file
    // when it is readable.
    static bool inferFullDiskAccess(const std::filesystem::path& homeDirectory, const HomeLayout& layout);

private:
    CorvaneDistributionPolicy distributionPolicy_;
};

} // namespace corvane
