#pragma once

// The uninstall review sheet's presentation as the QVariantMap its QML binds.

#include <QtCore/QVariantMap>

#include "CorvaneApp/ModuleScreen/UninstallReviewPresentation.hpp"

namespace corvane::app {

QVariantMap uninstallReviewVariant(const UninstallReviewPresentation& presentation);

} // namespace corvane::app
