#pragma once

// The tour's presentation as QML reads it: one map of texts and flags, lists of maps for the
// indicator, headers, rows, tiles and items; colours are theme tokens {group, name}.

#include <QtCore/QVariantMap>

#include "CorvaneApp/OnboardingScreen/OnboardingPresentation.hpp"

namespace corvane::app {

QVariantMap onboardingPresentationVariant(const OnboardingPresentation& presentation);

} // namespace corvane::app
