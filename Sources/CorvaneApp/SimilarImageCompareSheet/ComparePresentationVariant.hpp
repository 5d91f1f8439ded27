#pragma once

// The compare sheet's presentation as QML reads it: one map of texts and flags, with `panes` a
// list of maps (absent optional texts are empty strings).

#include <QtCore/QVariantMap>

#include "CorvaneApp/SimilarImageCompareSheet/ComparePresenter.hpp"

namespace corvane::app {

QVariantMap comparePresentationVariant(const ComparePresentation& presentation);

} // namespace corvane::app
