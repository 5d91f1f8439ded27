#pragma once

// What the applications section of the apps module shows, ready to bind: the section's state,
// its header and Refresh button, the loading panel, the empty and no-match states, the search
// row, one tile per listed application and the detail panel of the selected one. Every text is
// final; QML only lays these out.

#include <optional>
#include <string>
#include <vector>

namespace corvane::app {

// Exactly one of these shows under the header, tested in this order.
enum class AppInventoryState {
    loading,  // the inventory is being read
    empty,    // nothing was read (or nothing yet)
    noMatch,  // applications exist, but the search hides them all
    browsing, // the search row, the tiles and the selected application's panel
};

// Where an application's own image is read from: a file inside `root`, reached without any link
// from there. Both empty: the "app" symbol stands in.
struct AppIconSource {
    std::string root;
    std::string path;

    bool present() const { return !path.empty(); }
    bool operator==(const AppIconSource&) const = default;
};

struct AppInventoryTile {
    std::string path; // identifies the tile
    std::string name; // one line: line breaks of outside text read as blanks
    std::string sizeText;
    bool selected = false;
    AppIconSource icon;
    std::string accessibilityValue; // size text (or "Measuring size"), then ", selected"
};

struct AppInventoryPill {
    std::string text;
    std::string tone; // "neutral", "brand", "energy"

    bool operator==(const AppInventoryPill&) const = default;
};

struct AppInventoryDetailRow {
    std::string label;
    std::string value;
};

struct AppInventoryPanel {
    std::string path;
    std::string name;
    std::string versionText; // empty: no version line
    std::string publisherText;
    AppIconSource icon;
    std::vector<AppInventoryPill> pills;
    std::vector<AppInventoryDetailRow> rows; // size on disk, last opened, location
    std::string note;
    std::string uninstallTitle;
    bool uninstallEnabled = false;
    std::string uninstallAccessibilityLabel;
    std::string uninstallAccessibilityHint;
    std::string accessibilityLabel;
};

struct AppInventoryPresentation {
    AppInventoryState state = AppInventoryState::empty;

    std::string eyebrow;
    std::string title;
    std::string refreshTitle;
    bool refreshEnabled = false;
    std::string refreshAccessibilityLabel;

    std::string loadingText;
    std::string loadingAccessibilityLabel;

    // The sentence of the last uninstall (what moved, what could not), or of the review being
    // prepared; empty: no line.
    std::string uninstallStatusText;

    // The empty state or the no-match state, whichever shows.
    std::string emptySymbol;
    std::string emptyTitle;
    std::string emptyDetail;
    std::string emptyActionTitle;

    std::string searchPlaceholder;
    bool showsClearButton = false;
    std::string clearAccessibilityLabel;
    std::string countText;
    bool showsMeasuring = false;
    std::string measuringText;
    std::string measuringAccessibilityLabel;

    std::string listAccessibilityLabel;
    std::string tileAccessibilityHint;
    std::vector<AppInventoryTile> tiles;
    std::optional<AppInventoryPanel> panel;
};

} // namespace corvane::app
