#pragma once

// The storage map's size preview: the eight largest findings as one proportional colour bar over a
// colour-keyed list of names and sizes, or an empty state that names the scan which fills it.
//
// Larger sizes first; a finding goes before another only when it is strictly larger, so equal
// sizes keep the order they were given in. The findings are the largest items of one measured
// tree, so a folder and items inside it can both be among them. The bar divides one whole side by
// side, as the map does: the measured folder itself (the finding whose path holds every other
// finding's) is that whole and no segment, and of two findings where one holds the other (paths
// by whole components) only the first, larger, one is kept; findings without a path nest with
// nothing. Position i takes colour i of an eight-colour table, for
// its bar segment and its list swatch alike. A bar weight is the size, or 0 for a size of 0 or
// less (the bar still draws its minimum width); the spoken total adds the sizes as they are,
// saturating instead of overflowing.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane::app {

struct StorageMapPreviewInput {
    // The module whose screen hosts the preview: it picks the empty state's text.
    CorvaneModule module = CorvaneModule::storageMap;
    std::vector<ScanCandidate> candidates;
    std::string preferredLocaleIdentifier;
    FormattingEnvironment formatting;
};

// A theme colour: group ("palette", "ink"), name and opacity.
struct StorageMapPreviewColor {
    std::string group;
    std::string name;
    double opacity = 1;
    bool operator==(const StorageMapPreviewColor&) const = default;
};

struct StorageMapPreviewRow {
    std::string candidateID;
    std::string name;
    std::string sizeText;
    double weight = 0;
    StorageMapPreviewColor color;
    bool showsHairline = false;  // under every row but the last
    bool operator==(const StorageMapPreviewRow&) const = default;
};

struct StorageMapPreviewPresentation {
    std::string eyebrow;
    std::string title;
    bool isEmpty = true;
    std::string emptySymbol;
    std::string emptyTitle;
    std::string emptyDetail;
    std::vector<StorageMapPreviewRow> rows;
    std::string accessibilityLabel;
    std::string accessibilityValue;  // "8 largest items, 12.3 GB"; empty without rows
    bool operator==(const StorageMapPreviewPresentation&) const = default;
};

namespace StorageMapPreviewPresenter {

// The colour of position i (i modulo 8).
StorageMapPreviewColor paletteColor(std::size_t position);
// At most eight findings below the measured folder that do not contain one another, larger first,
// equal sizes in their given order.
std::vector<ScanCandidate> top(const std::vector<ScanCandidate>& candidates);

StorageMapPreviewPresentation present(const StorageMapPreviewInput& input);

} // namespace StorageMapPreviewPresenter

} // namespace corvane::app
