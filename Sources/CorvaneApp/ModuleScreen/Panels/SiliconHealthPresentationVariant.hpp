#pragma once

// The swap-write monitor's presentation as QML reads it: maps and lists of texts, tones and flags.

#include <QtCore/QVariantMap>

namespace corvane::app {

struct SiliconHealthPresentation;

QVariantMap siliconHealthPresentationVariant(const SiliconHealthPresentation& presentation);

} // namespace corvane::app
