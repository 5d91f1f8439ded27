#pragma once

// The shredder page's presentation as QML reads it: a map of texts, flags and numbers; colours are
// {group, name} theme token pairs. The rows go to QML through ShredderRowsModel.

#include <QtCore/QVariantMap>

#include "CorvaneApp/ShredderScreen/ShredderPresenter.hpp"

namespace corvane::app {

QVariantMap shredderPresentationVariant(const ShredderPresentation& presentation);

} // namespace corvane::app
