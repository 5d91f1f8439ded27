#pragma once

// The applications section of the apps module: which applications the list shows and in what
// order, which one is selected by default, and every text, count, tone and enabled state of the
// section (AppInventoryPresentation.hpp). Pure functions of plain inputs.
//
// Search and order. The query is the typed text without its line breaks and other control
// characters (a one-line field shows "gi⏎t" pasted as "git", and finds what it shows), with
// blanks at either end removed;
// an empty query keeps every application, else one stays when its name, or else its publisher, or
// else its bundle identifier contains the query, case-insensitively (Unicode case folding). The
// kept applications are sorted stably: while sizes are still being measured by name (the system
// locale's collation, ignoring case), so names that differ only in case keep the inventory's
// order; once measuring has ended by size, largest first, equal sizes by name.
//
// The search and sort keys are made once per published list (AppInventoryIndex); a query or the
// end of measuring only filters and sorts again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneApp/ModuleScreen/AppInventoryPresentation.hpp"
#include "CorvaneCore/Apps/AppRecord.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

class AppInventoryIndex {
public:
    AppInventoryIndex() = default;
    // `collationLocale`: an ICU identifier ("en_US"); the app passes the system's.
    AppInventoryIndex(const std::vector<AppRecord>& apps, const std::string& collationLocale);

    // Positions in the indexed list of the applications shown, in their shown order.
    std::vector<std::size_t> filteredOrder(std::string_view query, bool enrichmentInProgress) const;
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string foldedName;
        std::optional<std::string> foldedPublisher;
        std::optional<std::string> foldedIdentifier;
        std::string nameKey; // collation key: byte order is the name order
        std::int64_t sizeBytes = 0;
    };
    std::vector<Entry> entries_;
};

struct AppInventoryInput {
    const std::vector<AppRecord>* apps = nullptr;
    const std::set<std::string>* enrichedPaths = nullptr;
    // Positions in `apps` of the listed applications, in order (AppInventoryIndex::filteredOrder).
    std::vector<std::size_t> order;
    bool isScanningAppInventory = false;
    bool appEnrichmentInProgress = false;
    bool isPreparingAppUninstall = false;
    bool isScanning = false;
    bool isExecutingActions = false;
    std::string appInventoryMessage;
    std::string appUninstallMessage;
    std::string query; // as typed
    std::optional<std::string> selectedAppPath;
    // Size texts: the locale the settings prefer, with the system's digits (`formatting`).
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
    // The "Last opened" date: the system's locale.
    std::string dateLocaleIdentifier;
    // Size texts already made for this locale and environment, by byte count; filled as texts are
    // made (a caller that rebuilds the presentation often keeps one). None: each text made afresh.
    std::map<std::int64_t, std::string>* sizeTextCache = nullptr;
    HomeLayoutKind layout = HomeLayoutKind::freedesktop;
};

namespace AppInventoryPresenter {

AppInventoryPresentation present(const AppInventoryInput& input);

// The selection once the default rule has run: `current` while some application has that path,
// else the first listed application's path, or none when nothing is listed.
std::optional<std::string> defaultSelection(const std::vector<AppRecord>& apps, const std::vector<std::size_t>& order,
                                            const std::optional<std::string>& current);

// The application of the detail panel: the first of `apps` (not only of the listed ones) with the
// selected path, so a search that hides it keeps its panel.
const AppRecord* selectedApp(const std::vector<AppRecord>& apps, const std::optional<std::string>& selectedAppPath);

// Where an application's image is read from: inside the application's own folder when the icon
// lies there (a bundle), else from the root of the file system; never through a link.
AppIconSource iconSource(const AppRecord& app);

} // namespace AppInventoryPresenter

} // namespace corvane::app
