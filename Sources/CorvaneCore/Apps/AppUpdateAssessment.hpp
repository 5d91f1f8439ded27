#pragma once

// Where an installed application's updates come from, how far that source is trusted, and which
// hand-off fits it. AppUpdateRiskAssessor decides from the record alone (no network, no file, no
// process); the Applications scan turns each assessment into an "update check" finding whose
// metadata (AppUpdateAssessment::metadata) carries it to the update executor.
//
// Source order, first match wins: install source "Homebrew Cask", "Mac App Store", "System"; then
// the Info.plist facts "corvaneUpdateCatalogID", "sparkleFeedURL", "vendorUpdateURL"; then
// "Direct"; otherwise unknown. System, direct and unknown sources give no assessment.
//
// The installed copy's signature sets the base risk: "valid" (any letter case) is low and
// trusted, "unknown" medium and trusted with a warning to verify the download, anything else high
// and untrusted with a warning that repeats the status as stored.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

enum class AppUpdateSourceKind {
    homebrewCask,
    macAppStore,
    sparkle,
    vendorCatalog,
    corvaneCatalog,
    systemSettings,
    direct,
    unknown,
};

inline constexpr EnumTable<AppUpdateSourceKind, 8> kAppUpdateSourceKindNames{{{
    {AppUpdateSourceKind::homebrewCask, "homebrew-cask"},
    {AppUpdateSourceKind::macAppStore, "mac-app-store"},
    {AppUpdateSourceKind::sparkle, "sparkle"},
    {AppUpdateSourceKind::vendorCatalog, "vendor-catalog"},
    {AppUpdateSourceKind::corvaneCatalog, "corvane-catalog"},
    {AppUpdateSourceKind::systemSettings, "system-settings"},
    {AppUpdateSourceKind::direct, "direct"},
    {AppUpdateSourceKind::unknown, "unknown"},
}}};

enum class AppUpdateRiskCategory { low, medium, high, blocked };

inline constexpr EnumTable<AppUpdateRiskCategory, 4> kAppUpdateRiskCategoryNames{{{
    {AppUpdateRiskCategory::low, "low"},
    {AppUpdateRiskCategory::medium, "medium"},
    {AppUpdateRiskCategory::high, "high"},
    {AppUpdateRiskCategory::blocked, "blocked"},
}}};

std::string_view toString(AppUpdateSourceKind kind);
std::optional<AppUpdateSourceKind> parseAppUpdateSourceKind(std::string_view rawValue);
std::string_view toString(AppUpdateRiskCategory category);
std::optional<AppUpdateRiskCategory> parseAppUpdateRiskCategory(std::string_view rawValue);

CORVANE_JSON_ENUM(AppUpdateSourceKind, kAppUpdateSourceKindNames)
CORVANE_JSON_ENUM(AppUpdateRiskCategory, kAppUpdateRiskCategoryNames)

struct AppUpdateAssessment {
    AppUpdateSourceKind sourceKind = AppUpdateSourceKind::unknown;
    // The installed version, "unknown" when the record has none.
    std::string currentVersion;
    // The next step to take ("Check with Homebrew"), not a version number.
    std::string latestVersion;
    std::optional<std::string> releaseNotesURL;
    AppUpdateRiskCategory riskCategory = AppUpdateRiskCategory::medium;
    bool trustedUpdateSource = false;
    // The record's signature status, unchanged.
    std::string signatureStatus;
    std::optional<std::string> warning;
    std::optional<std::string> caskToken;
    // Source-specific facts for the update executor.
    std::map<std::string, std::string> extraMetadata;

    bool operator==(const AppUpdateAssessment&) const = default;

    // The flat form findings carry: "currentVersion", "latestVersion", "updateSource",
    // "riskCategory", "trustedUpdateSource", "signatureStatus", "requiresSignatureVerification"
    // ("true"), then "releaseNotesURL", "updateWarning" and "caskToken" when present, then every
    // extra pair (an extra key replaces an earlier one of the same name).
    std::map<std::string, std::string> metadata() const;
};

// Keys are the field names; releaseNotesURL, warning and caskToken are left out when absent and
// may be missing or null when read; every other key is required (CorvaneError otherwise).
void to_json(Json& json, const AppUpdateAssessment& assessment);
void from_json(const Json& json, AppUpdateAssessment& assessment);

class AppUpdateRiskAssessor {
public:
    static constexpr std::string_view appStoreUpdatesURL = "macappstore://showUpdatesPage";
    static constexpr std::string_view softwareUpdateSettingsURL =
        "x-apple.systempreferences:com.apple.Software-Update-Settings.extension";

    // Host of the public cask web site; release notes of a cask are https://<host>/cask/<token>.
    std::string homebrewCaskSiteHost = "formulae.brew.sh";

    // None for the source kinds systemSettings, direct and unknown.
    std::optional<AppUpdateAssessment> assessment(const AppRecord& record) const;
    static AppUpdateSourceKind sourceKind(const AppRecord& record);
    // True for "Homebrew Cask" and "Mac App Store", or when the metadata names a catalogue entry,
    // a Sparkle feed or a vendor update address (whatever the install source).
    static bool canAssess(std::string_view installSource, const std::map<std::string, std::string>& metadata);
    // The fixed hand-off to the operating system's own updater.
    // Under the freedesktop layout there is no settings pane to hand off to: the latest version
    // names the system's software updater and no hand-off link is given.
    static AppUpdateAssessment macOSSoftwareUpdateAssessment(const std::string& currentVersion,
                                                             HomeLayoutKind layout = HomeLayoutKind::macOS);
    // The path component after the first "Caskroom" component, trimmed and lower-cased; none when
    // there is no such component or nothing follows it.
    static std::optional<std::string> homebrewCaskToken(std::string_view path);
};

} // namespace corvane
