#pragma once

// The popover's presentation as QML reads it: one map of texts, flags and numbers with lists of
// maps for the rows and buttons. Colours are theme tokens {group, name}; actions are their raw
// values ("reviewMalware"), footer actions "openMainApp", "refresh" or "quit"; optional blocks
// carry `shown` so the view never reads a missing member; graph paths are lists of points.

#include <QtCore/QVariantMap>

#include "CorvaneMenu/Model/MenuPopoverPresentation.hpp"

namespace corvane::menu {

QVariantMap menuPopoverPresentationVariant(const MenuPopoverPresentation& presentation);

} // namespace corvane::menu
