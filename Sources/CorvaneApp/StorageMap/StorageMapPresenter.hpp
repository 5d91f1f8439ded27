#pragma once

// Builds what the storage map view shows from its state: the folder's graphic, list and summary
// (StorageMapFolderPresentation, rebuilt only when the folder, the area's size, the style, the
// colour scheme or the locale changes) and the rest of the screen (phase, legend, breadcrumbs,
// footer), which is cheap and follows every state change. Pure; sizes come from one
// StorageMapSizeTexts per tree and locale, so each byte count is formatted once.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CorvaneApp/StorageMap/StorageMapPresentation.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"

namespace corvane::app {

// Size texts of one locale, each made once.
class StorageMapSizeTexts {
public:
    explicit StorageMapSizeTexts(std::string_view localeIdentifier, FormattingEnvironment environment = {});
    const std::string& operator()(std::int64_t bytes);
    const std::string& localeIdentifier() const { return localeIdentifier_; }

private:
    std::string localeIdentifier_;
    LocaleFormatters formatters_;
    std::unordered_map<std::int64_t, std::string> texts_;
};

struct StorageMapScreenInput {
    std::string moduleRawValue = "storageMap";
    std::string moduleTitle = "Storage Map";
    bool dark = false;
    // Picks the word for the file manager ("Finder" as named).
    HomeLayoutKind layout = HomeLayoutKind::macOS;
    // The folders no action takes whole (the home and the folders the desktop keeps for itself,
    // HomeLayout::keptFolders), in standardized form: the footer offers no removal for them.
    std::vector<std::string> keptFolders;
};

class StorageMapPresenter {
public:
    static StorageMapPalette palette(std::string_view moduleRawValue, bool dark);
    // The folder's graphic in an area of width by height points (each at least 1), its list rows
    // and the accessibility summary.
    static StorageMapFolderPresentation folder(const StorageNode& node, StorageMapGraphicStyle style, double width,
                                               double height, const StorageMapPalette& palette, bool dark,
                                               StorageMapSizeTexts& sizes);
    // The whole screen; `folder` is the current folder's presentation when a tree exists.
    static StorageMapPresentation present(const StorageMapViewState& state, const StorageMapFolderPresentation* folder,
                                          const StorageMapScreenInput& input, StorageMapSizeTexts& sizes);
    static StorageMapFooter footer(const StorageMapViewState& state, const StorageMapScreenInput& input,
                                   StorageMapSizeTexts& sizes);
};

// A share as whole percent, halves away from zero; not a number counts as 0.
long long storageMapPercent(double fraction);
// A tile shows its name from 52 by 26 points and its size too from 64 by 42.
struct StorageMapTileText {
    bool name = false;
    bool size = false;
    bool operator==(const StorageMapTileText&) const = default;
};
StorageMapTileText storageMapTileText(double width, double height);
// A ring slice shows its name when it sweeps more than 0.22 radians in a ring more than 22 points
// thick (radius fractions of a square of `side`).
bool storageMapSliceShowsName(int depth, double sweep, double innerFraction, double outerFraction, double side);
// The tint of deeper rings fades: 1 in ring 1, 0.82 in ring 2, never below 0.65.
double storageMapDepthFade(int depth);

} // namespace corvane::app
