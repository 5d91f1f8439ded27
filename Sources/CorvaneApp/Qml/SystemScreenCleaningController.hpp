#pragma once

// The Screen Cleaning card's own controller when QML makes it: the default configuration, the
// input lock over the app's windows and their frames as the passthrough region. Settings links
// go through the view model QML hands it.

#include <QtQml/qqml.h>

#include "CorvaneApp/ScreenCleaning/ScreenCleaningController.hpp"

namespace corvane::app {

// Not final: QML makes it through a subclass of its own.
class SystemScreenCleaningController : public ScreenCleaningController {
    Q_OBJECT
    QML_NAMED_ELEMENT(SystemScreenCleaningController)

public:
    explicit SystemScreenCleaningController(QObject* parent = nullptr);
};

} // namespace corvane::app
