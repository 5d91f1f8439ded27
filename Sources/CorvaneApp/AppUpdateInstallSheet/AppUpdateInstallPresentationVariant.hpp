#pragma once

// The update sheet's presentation as QML reads it: one map of texts and flags, `rows` a list of
// maps, `banner` a map (empty without one, `hasBanner` false).

#include <QtCore/QVariantMap>

#include "CorvaneApp/AppUpdateInstallSheet/AppUpdateInstallPresenter.hpp"

namespace corvane::app {

QVariantMap appUpdateInstallPresentationVariant(const AppUpdateInstallPresentation& presentation);

} // namespace corvane::app
