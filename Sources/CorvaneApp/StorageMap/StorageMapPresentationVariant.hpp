#pragma once

// The storage map view's presentation as QML reads it: maps of texts, flags and numbers; colours
// as {r, g, b, a} in 0...1 (for Qt.rgba). Rows, the graphic's labels and its centre come apart
// from the rest, since they change only with the folder's graphic.

#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include "CorvaneApp/StorageMap/StorageMapPresentation.hpp"

namespace corvane::app {

// phase ("notBuilt", "building", "built"), legend [{label, color}], legendAccessibilityValue,
// styleTitle, styleOptions [{value, title}], rebuildEnabled, emptyDetail, crumbs [{path, name, current, accessibilityLabel}],
// backEnabled, totalSizeText, totalAccessibilityLabel, hasVisibleChildren, accessibilitySummary,
// listAccessibilityLabel.
QVariantMap storageMapPresentationVariant(const StorageMapPresentation& presentation);
// [{path, name, detail, isDirectory, isAggregate, accessibilityLabel}]
QVariantList storageMapRowsVariant(const std::vector<StorageMapListRow>& rows);
// The items that show text: [{path, name, sizeText, showsSize, x, y, width, tile}]; tiles place
// their column's top-left corner at x, y, slices centre their name there.
QVariantList storageMapLabelsVariant(const StorageMapGraphic& graphic);
// Every tile or slice as a screen reader meets it: [{path, accessibilityLabel, accessibilityHint,
// isDirectory, x, y, width, height}], the rectangle around the drawn shape.
QVariantList storageMapAccessibleItemsVariant(const StorageMapGraphic& graphic);
// {present, path, name, sizeText, x, y, diameter, accessibilityLabel}
QVariantMap storageMapCentreVariant(const StorageMapGraphic& graphic);
QVariantMap storageMapFooterVariant(const StorageMapFooter& footer);

} // namespace corvane::app
