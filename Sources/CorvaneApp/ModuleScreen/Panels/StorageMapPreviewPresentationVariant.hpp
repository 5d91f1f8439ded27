#pragma once

// The size preview's presentation as QML reads it; colours as {group, name, opacity}.

#include <QtCore/QVariantMap>

namespace corvane::app {

struct StorageMapPreviewPresentation;

QVariantMap storageMapPreviewPresentationVariant(const StorageMapPreviewPresentation& presentation);

} // namespace corvane::app
