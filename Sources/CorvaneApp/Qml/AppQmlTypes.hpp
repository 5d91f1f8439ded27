#pragma once

// The app's C++ types that QML creates itself: the live monitor's engine, made with its screen
// (it reads the running system), the health chart's geometry, and the shredder's and tools
// pages' models.

#include <QtQml/qqml.h>

#include "CorvaneApp/ActivityScreen/HealthTrendChartGeometry.hpp"
#include "CorvaneApp/MonitorScreen/MonitorScreenEngine.hpp"
#include "CorvaneApp/SettingsScreen/SettingsEntryListModel.hpp"
#include "CorvaneApp/ShredderScreen/ShredderScreenModel.hpp"
#include "CorvaneApp/SiliconHealthExtras/SiliconHealthExtrasModel.hpp"
#include "CorvaneApp/ToolsScreen/ToolsScreenModel.hpp"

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

// The activity screen's chart makes its own, over the readings and the size it was given.
struct HealthTrendChartGeometryForeign {
    Q_GADGET
    QML_FOREIGN(corvane::app::HealthTrendChartGeometry)
    QML_NAMED_ELEMENT(HealthTrendChartGeometry)
};

// The shredder page's state, made with its page (the running edition, the user's home and
// activity log); the tools page's bridge to the view model, made with its page.
struct ShredderScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(corvane::app::ShredderScreenModel)
    QML_NAMED_ELEMENT(ShredderScreenModel)
};
struct ToolsScreenModelForeign {
    Q_GADGET
    QML_FOREIGN(corvane::app::ToolsScreenModel)
    QML_NAMED_ELEMENT(ToolsScreenModel)
};

// A settings list editor's rows, made with its editor and following the editor's entries.
struct SettingsEntryListModelForeign {
    Q_GADGET
    QML_FOREIGN(corvane::app::SettingsEntryListModel)
    QML_NAMED_ELEMENT(SettingsEntryListModel)
};

} // namespace corvane::app
