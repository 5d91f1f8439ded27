#pragma once

// The app's C++ types that QML creates itself: the live monitor's engine, made with its screen
// (it reads the running system).

#include <QtQml/qqml.h>

#include "CorvaneApp/MonitorScreen/MonitorScreenEngine.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"

namespace corvane::app {

struct MonitorScreenEngineForeign {
    Q_GADGET
    QML_FOREIGN(corvane::app::MonitorScreenEngine)
    QML_NAMED_ELEMENT(MonitorScreenEngine)
};

// Made by the view model for a card block (with the finding it shows); QML only reads it.
struct SiliconHealthExtrasModelForeign {
    Q_GADGET
    QML_FOREIGN(corvane::app::SiliconHealthExtrasModel)
    QML_NAMED_ELEMENT(SiliconHealthExtrasModel)
    QML_UNCREATABLE("Made by the view model.")
};

} // namespace corvane::app
