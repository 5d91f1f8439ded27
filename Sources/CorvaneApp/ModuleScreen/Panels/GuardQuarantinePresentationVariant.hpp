#pragma once

// Guard's quarantine list as QML reads it.

#include <QtCore/QVariantMap>

namespace corvane::app {

struct GuardQuarantinePresentation;

QVariantMap guardQuarantinePresentationVariant(const GuardQuarantinePresentation& presentation);

} // namespace corvane::app
