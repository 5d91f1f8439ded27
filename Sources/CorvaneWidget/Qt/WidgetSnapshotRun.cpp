#include "CorvaneWidget/Qt/WidgetSnapshotRun.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QVariantMap>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cstdio>

#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "CorvaneWidget/Model/WidgetCaptureNames.hpp"
#include "CorvaneWidget/Qt/WidgetModel.hpp"

namespace corvane::widget {

void settleWidgetWindow(QQuickWindow* window) {
    if (!window) return;
    // The window's own "presentation" property: the map its size is bound to.
    const QVariantMap presentation = window->property("presentation").toMap();
    const int width = presentation.value(QStringLiteral("width")).toInt();
    const int height = presentation.value(QStringLiteral("height")).toInt();
    const QDeadlineTimer deadline(2000);
    // A window just shown is drawn only once the display has exposed it; a frame taken before
    // that is the scene at no particular size.
    while (!deadline.hasExpired() &&
           (!window->isExposed() || window->width() != width || window->height() != height)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    window->contentItem()->polish();
    // After a change of size or scheme, a frame read back before the window has drawn one at the
    // new size can come out black on a loaded machine: wait for a drawn frame first.
    bool drawn = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
    window->update();
    const QDeadlineTimer frameDeadline(2000);
    while (!drawn && !frameDeadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(connection);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int runWidgetSnapshots(WidgetModel& model, QQuickWindow* window, WidgetSnapshotRunOptions options) {
    if (!options.log) {
        options.log = [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
    }
    int failures = 0;
    // Made with its missing parents, as the app's and the agent's snapshot modes do; a folder that
    // cannot be made fails each capture below, which the caller reports.
    if (!options.outputFolder.isEmpty()) (void)QDir().mkpath(options.outputFolder);
    const QDir folder(options.outputFolder);
    for (const auto& appearance : options.appearances) {
        for (const WidgetFamily family : CorvaneStatusWidget::supportedFamilies) {
            const auto described = WidgetCaptureNames::describedFileName(family, appearance);
            const auto fileName = WidgetCaptureNames::fileName(family, appearance);
            bool written = false;
            if (fileName && window) {
                model.setFamily(family);
                model.setScheme(WidgetCaptureNames::scheme(appearance));
                settleWidgetWindow(window);
                written = ui::writeScreenCapture(window, folder.filePath(QString::fromStdString(*fileName)));
            }
            if (!written) ++failures;
            options.log((written ? "WidgetSnapshot wrote " : "WidgetSnapshot failed to render ") + described);
        }
    }
    return failures;
}

} // namespace corvane::widget
