#include "CorvaneApp/ModuleScreen/AppInventoryPresenter.hpp"

#include <algorithm>
#include <filesystem>

#include <unicode/unistr.h>

#include "CorvaneApp/ModuleScreen/OneLineText.hpp"
#include "CorvaneCore/Apps/DesktopApplications.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane::app {

namespace {

constexpr const char* kInventoryMeasuring = "Measuring\u2026";

std::string inventoryFolded(std::string_view text) {
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase();
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

std::optional<std::string> inventoryFoldedOptional(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return inventoryFolded(*text);
}

} // namespace

AppInventoryIndex::AppInventoryIndex(const std::vector<AppRecord>& apps, const std::string& collationLocale) {
    const LocaleCollator collator(icu::Locale(collationLocale.c_str()), LocaleCollator::Sensitivity::ignoreCase);
    entries_.reserve(apps.size());
    for (const auto& app : apps) {
        entries_.push_back({inventoryFolded(app.name), inventoryFoldedOptional(app.publisher),
                            inventoryFoldedOptional(app.bundleIdentifier), collator.sortKey(app.name), app.sizeBytes});
    }
}

std::vector<std::size_t> AppInventoryIndex::filteredOrder(std::string_view query, bool enrichmentInProgress) const {
    std::string oneLine(query);
    std::erase_if(oneLine, [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    const std::string folded = inventoryFolded(trimmedWhitespaceAndNewlines(oneLine));
    std::vector<std::size_t> order;
    order.reserve(entries_.size());
    for (std::size_t position = 0; position < entries_.size(); ++position) {
        const auto& entry = entries_[position];
        const auto has = [&](const std::optional<std::string>& text) {
            return text && text->find(folded) != std::string::npos;
        };
        if (folded.empty() || entry.foldedName.find(folded) != std::string::npos || has(entry.foldedPublisher) ||
            has(entry.foldedIdentifier)) {
            order.push_back(position);
        }
    }
    if (enrichmentInProgress) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return entries_[a].nameKey < entries_[b].nameKey; });
    } else {
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const auto& left = entries_[a];
            const auto& right = entries_[b];
            if (left.sizeBytes != right.sizeBytes) return left.sizeBytes > right.sizeBytes;
            return left.nameKey < right.nameKey;
        });
    }
    return order;
}

namespace AppInventoryPresenter {

const AppRecord* selectedApp(const std::vector<AppRecord>& apps, const std::optional<std::string>& selectedAppPath) {
    if (!selectedAppPath) return nullptr;
    const auto found =
        std::find_if(apps.begin(), apps.end(), [&](const AppRecord& app) { return app.path == *selectedAppPath; });
    return found == apps.end() ? nullptr : &*found;
}

std::optional<std::string> defaultSelection(const std::vector<AppRecord>& apps, const std::vector<std::size_t>& order,
                                            const std::optional<std::string>& current) {
    if (selectedApp(apps, current)) return current;
    if (order.empty() || order.front() >= apps.size()) return std::nullopt;
    return apps[order.front()].path;
}

AppIconSource iconSource(const AppRecord& app) {
    if (!app.iconPath || app.iconPath->empty()) return {};
    const std::filesystem::path icon(*app.iconPath);
    // Only a plain absolute path: no "." or ".." to lead the read elsewhere.
    if (!icon.is_absolute() || icon.lexically_normal() != icon || !icon.has_filename()) return {};
    const std::filesystem::path bundle(app.path);
    if (bundle.is_absolute() && FileSystemUtilities::isContained(icon, bundle) && icon != bundle) return {bundle.string(), icon.string()};
    return {"/", icon.string()};
}

AppInventoryPresentation present(const AppInventoryInput& input) {
    static const std::vector<AppRecord> noApps;
    static const std::set<std::string> noPaths;
    const auto& apps = input.apps ? *input.apps : noApps;
    const auto& enriched = input.enrichedPaths ? *input.enrichedPaths : noPaths;
    const LocaleFormatters formatters(input.preferredLocaleIdentifier, input.formatting);
    const auto measured = [&](const AppRecord& app) { return enriched.contains(app.path); };
    const auto sizeText = [&](const AppRecord& app) -> std::string {
        if (!measured(app)) return kInventoryMeasuring;
        if (!input.sizeTextCache) return formatters.fileSize(app.sizeBytes);
        auto [found, added] = input.sizeTextCache->try_emplace(app.sizeBytes);
        if (added) found->second = formatters.fileSize(app.sizeBytes);
        return found->second;
    };

    AppInventoryPresentation out;
    out.eyebrow = "Uninstaller";
    out.title = "Applications on " + std::string(PlatformTerms(input.layout)[PlatformTerm::thisMac]);
    out.refreshTitle = input.isScanningAppInventory ? "Loading\u2026" : "Refresh";
    out.refreshEnabled = !input.isScanningAppInventory && !input.isExecutingActions;
    out.refreshAccessibilityLabel = "Refresh installed applications";
    out.loadingText = "Reading applications and measuring disk usage\u2026";
    out.loadingAccessibilityLabel = "Loading installed applications";
    out.uninstallStatusText = input.appUninstallMessage;
    out.searchPlaceholder = "Search applications";
    out.showsClearButton = !input.query.empty();
    out.clearAccessibilityLabel = "Clear application search";
    out.countText = std::to_string(input.order.size()) + " of " + std::to_string(apps.size()) + " apps";
    out.showsMeasuring = input.appEnrichmentInProgress;
    out.measuringText = "Measuring sizes\u2026";
    out.measuringAccessibilityLabel = "Measuring application sizes in the background";
    out.listAccessibilityLabel = "Installed applications";
    out.tileAccessibilityHint = "Selects this application for uninstall review.";

    if (input.isScanningAppInventory) {
        out.state = AppInventoryState::loading;
    } else if (apps.empty()) {
        out.state = AppInventoryState::empty;
        out.emptySymbol = "square.grid.2x2";
        out.emptyTitle = "No applications loaded";
        out.emptyDetail = !input.appInventoryMessage.empty()
                              ? input.appInventoryMessage
                              : "Corvane can list removable applications, measure their size, and review related "
                                "support files before uninstalling.";
        out.emptyActionTitle = "Load applications";
    } else if (input.order.empty()) {
        out.state = AppInventoryState::noMatch;
        out.emptySymbol = "magnifyingglass";
        out.emptyTitle = "No matching applications";
        out.emptyDetail = "Try a different application name, publisher, or " +
                          std::string(PlatformTerms(input.layout)[PlatformTerm::bundleIdentifier]) + ".";
        out.emptyActionTitle = "Clear search";
    } else {
        out.state = AppInventoryState::browsing;
    }
    if (out.state != AppInventoryState::browsing) return out;

    out.tiles.reserve(input.order.size());
    for (const std::size_t position : input.order) {
        if (position >= apps.size()) continue;
        const auto& app = apps[position];
        AppInventoryTile tile;
        tile.path = app.path;
        tile.name = oneLineText(app.name);
        tile.sizeText = sizeText(app);
        tile.selected = input.selectedAppPath && *input.selectedAppPath == app.path;
        tile.icon = iconSource(app);
        tile.accessibilityValue = (measured(app) ? tile.sizeText : std::string("Measuring size")) +
                                  (tile.selected ? ", selected" : "");
        out.tiles.push_back(std::move(tile));
    }

    const AppRecord* app = selectedApp(apps, input.selectedAppPath);
    if (!app) return out;
    AppInventoryPanel panel;
    panel.path = app->path;
    panel.name = app->name; // up to two lines: its own breaks may show
    if (app->version) panel.versionText = "Version " + oneLineText(*app->version);
    panel.publisherText = app->publisher ? *app->publisher : app->bundleIdentifier ? *app->bundleIdentifier : "Unknown publisher";
    panel.icon = iconSource(*app);
    const bool isMeasured = measured(*app);
    if (DesktopApplications::isDesktopRecord(*app)) {
        // A desktop application has no code signature to check (its package manager verifies
        // packages), so no signature pill says anything about it.
    } else if (!isMeasured) {
        panel.pills.push_back({"Checking signature", "neutral"});
    } else if (app->signatureStatus == "valid") {
        panel.pills.push_back({"Signed", "brand"});
    } else {
        panel.pills.push_back({"Unsigned", "energy"});
    }
    if (app->architecture != "unknown") panel.pills.push_back({oneLineText(app->architecture), "neutral"});
    panel.pills.push_back({oneLineText(app->installSource), "neutral"});
    std::string lastOpened = kInventoryMeasuring;
    if (isMeasured) {
        lastOpened = app->lastOpenedAt
                         ? LocaleFormatters(input.dateLocaleIdentifier, input.formatting).dateOnly(*app->lastOpenedAt)
                         : "Not recorded";
    }
    panel.rows = {{"Size on disk", sizeText(*app)},
                  {"Last opened", lastOpened},
                  {"Location", oneLineText(std::filesystem::path(app->path).parent_path().string())}};
    panel.note = std::string("Uninstall reviews the ") +
                 (input.layout == HomeLayoutKind::freedesktop ? "app" : "app bundle") +
                 " and its related support files first. Nothing moves to Trash until you confirm the list.";
    panel.uninstallTitle = input.isPreparingAppUninstall ? "Reviewing\u2026" : "Review uninstall";
    panel.uninstallEnabled = !input.isPreparingAppUninstall && !input.isScanning && !input.isExecutingActions;
    panel.uninstallAccessibilityLabel = "Review uninstall for " + app->name;
    panel.uninstallAccessibilityHint =
        "Builds a plan for the app and its related support files before anything is removed.";
    panel.accessibilityLabel = app->name + " uninstall review";
    out.panel = std::move(panel);
    return out;
}

} // namespace AppInventoryPresenter

} // namespace corvane::app
