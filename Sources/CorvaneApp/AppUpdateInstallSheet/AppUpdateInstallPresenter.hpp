#pragma once

// Everything the update install sheet shows, from its state and the request: header, package
// pill, versions, the progress section (status line, percent, bar), the four checklist rows, the
// banner, the footer note and which buttons exist and are enabled. Pure: no Qt.

#include <optional>
#include <string>
#include <vector>

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallSheetState.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane::app {

struct AppUpdateRequestFacts {
    std::string appName;
    std::string currentVersion;
    std::string newVersion;
    std::string packageURL;

    static AppUpdateRequestFacts of(const AppUpdateInstallRequest& request);
};

struct AppUpdateChecklistRow {
    std::string title;
    std::string detail;
    std::string word;      // "Waiting", "Checking…", "Passed", "Failed"
    std::string tone;      // theme colour of the word and icon: "quaternary", "secondary", "brand", "danger"
    std::string symbol;    // empty while running (a spinner instead)
    std::string accessibilityLabel;

    bool operator==(const AppUpdateChecklistRow&) const = default;
};

struct AppUpdateBanner {
    std::string symbol;
    std::string title;
    std::string detail;
    std::string tone;      // "danger", "energy", "sky", "brand"

    bool operator==(const AppUpdateBanner&) const = default;
};

struct AppUpdateInstallPresentation {
    std::string accessibilityLabel;
    std::string title;
    std::string subtitle;
    std::string packageKindLabel;
    std::string currentVersion;
    std::string newVersion;
    std::string versionAccessibilityLabel;
    bool showsProgress = false;
    std::string statusLine;
    std::string percentText;       // "<n>%"
    std::string percentSpoken;     // "<n> percent"
    double barFraction = 0;        // 0...1
    bool barComplete = false;      // brand fill (installed) rather than brand mid
    std::vector<AppUpdateChecklistRow> rows;
    std::optional<AppUpdateBanner> banner;
    std::string footerNote;
    bool showsCancel = false;
    bool cancelEnabled = false;
    std::string cancelHint;
    bool showsInstall = false;
    bool installEnabled = false;
    std::string installTitle;
    std::string installHint;
    bool showsClose = false;
    bool showsRelaunch = false;
    std::string relaunchTitle;
    std::string relaunchHint;

    bool operator==(const AppUpdateInstallPresentation&) const = default;
};

struct AppUpdateInstallPresenter {
    static std::string packageKindLabel(std::string_view packageURL);
    // The fraction in whole percent, halves away from zero; NaN counts as 0.
    static int percent(double fraction);
    // `layout` names the machine in the footer ("your Mac") by its words (PlatformTerms).
    static AppUpdateInstallPresentation present(const AppUpdateInstallSheetState& state, const AppUpdateRequestFacts& facts,
                                                HomeLayoutKind layout = HomeLayoutKind::macOS);
};

} // namespace corvane::app
