#pragma once

// The widget's snapshot mode: draws the model's entry in both families for every appearance and
// writes "widget-<family>-<appearance>.png" and its ".json" into the output folder (made first,
// with its missing parents) through the shared capture writer, logging "WidgetSnapshot wrote
// <file>" or "WidgetSnapshot failed to render <file>" for each. The entry is read once by the
// caller; nothing here reads or writes defaults.

#include <QtCore/QString>

#include <functional>
#include <string>
#include <vector>

class QQuickWindow;

namespace corvane::widget {

class WidgetModel;

struct WidgetSnapshotRunOptions {
    QString outputFolder;
    std::vector<std::string> appearances;
    std::function<void(const std::string& line)> log;  // default: standard error
};

// Returns the number of captures that failed; the program ends with a failure status when any did.
int runWidgetSnapshots(WidgetModel& model, QQuickWindow* window, WidgetSnapshotRunOptions options);

// Lets the window be exposed, take the presentation's size and draw it (a resize on a real display
// is answered by the window manager; this waits up to two seconds for both).
void settleWidgetWindow(QQuickWindow* window);

} // namespace corvane::widget
