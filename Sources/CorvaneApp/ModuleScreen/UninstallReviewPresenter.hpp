#pragma once

// The uninstall review sheet's presentation, from the pending review, whether an action batch or
// an uninstall is running, and the locale of sizes. Pure: no Qt, no file system.
//
// The sheet lists what the plan moves to the Trash: the application bundle (always, even when it
// is protected: the view model then refuses the confirm) and the removable related files in plan
// order. The header total counts removable items only; the "App bundle" tile shows the recorded
// application size. "Move to Trash" is enabled only when the application is not running and
// nothing else is executing.

#include <optional>
#include <string>
#include <string_view>

#include "CorvaneApp/Model/PendingAppUninstallAction.hpp"
#include "CorvaneApp/ModuleScreen/UninstallReviewPresentation.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

struct UninstallReviewInput {
    const PendingAppUninstallAction* review = nullptr; // none: nothing presented
    bool isExecutingActions = false;
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
    // The words for what an uninstall removes (PlatformTerms): an app bundle, or an application.
    HomeLayoutKind layout = HomeLayoutKind::macOS;
};

struct UninstallReviewPresenter {
    static UninstallReviewPresentation present(const UninstallReviewInput& input);
    // The file list's row of `source` (an entry of the presentation's `rowSources`).
    static UninstallReviewRow row(const PendingAppUninstallAction& review, std::size_t source,
                                  const LocaleFormatters& formatters, HomeLayoutKind layout);
    // Every row of the file list, in order.
    static std::vector<UninstallReviewRow> rows(const UninstallReviewInput& input);

    // A related file's role as read aloud: its "uninstallRole" with every "-" as a blank, or
    // "Support file" without one. Under the freedesktop layout the roles named for the Mac's
    // Application Support folder read as the data folder they stand for.
    static std::string role(const ScanCandidate& candidate, HomeLayoutKind layout);
    // Each blank-separated word with its first letter in capitals and the rest in lower case
    // (ASCII letters; other characters stay as they are).
    static std::string titleCased(std::string_view text);
};

} // namespace corvane::app
