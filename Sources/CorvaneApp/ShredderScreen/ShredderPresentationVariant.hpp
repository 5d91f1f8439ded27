#pragma once

// The shredder page's presentation as QML reads it: a map of texts, flags and numbers; colours are
// {group, name} theme token pairs; rows a list of maps keyed by the item's id.

#include <QtCore/QVariantMap>

#include "CorvaneApp/ShredderScreen/ShredderPresenter.hpp"

namespace corvane::app {

QVariantMap shredderPresentationVariant(const ShredderPresentation& presentation);

} // namespace corvane::app
