#pragma once

// Applications' own images for the applications section: "image://appicon/<root>/<path>" (see
// AppInventoryPresentationVariant.hpp) is read on a worker of the global thread pool under the
// rules of AppIconFile (a regular file of at most 8 MiB below its root, reached without links)
// and decoded straight to the size the item asks for. Anything refused or undecodable gives an
// empty image, no error: the item then shows the "app" symbol. AppIconProviderInstaller, placed
// in the section, adds the provider to the section's engine the first time one is made there.

#include <QtGui/QImage>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickImageProvider>

namespace corvane::app {

class AppIconImageProvider final : public QQuickAsyncImageProvider {
public:
    QQuickImageResponse* requestImageResponse(const QString& id, const QSize& requestedSize) override;

    // The decoding itself, on the calling thread: PNG, SVG (also gzip-compressed), XPM, JPEG and the
    // other formats the image plugins read, fitted to `requestedSize` (when valid, up or down) in
    // premultiplied 8-bit colour, or a null image.
    static QImage decode(const QString& id, const QSize& requestedSize);
};

class AppIconProviderInstaller : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

public:
    using QObject::QObject;
    void classBegin() override;
    void componentComplete() override {}
};

} // namespace corvane::app
