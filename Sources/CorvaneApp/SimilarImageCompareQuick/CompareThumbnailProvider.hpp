#pragma once

// The compare sheet's thumbnails as images: "image://corvanecompare/<token>" turns the decoded
// pixels the sheet's controller stored under <token> into a QImage (once per address: QML caches
// what it gets). An unknown token gives an empty image. CompareThumbnailProviderInstaller, placed
// in the sheet, adds the provider to the sheet's engine the first time one is made there.

#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickImageProvider>

namespace corvane::app {

class CompareThumbnailProvider final : public QQuickImageProvider {
public:
    CompareThumbnailProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;
};

class CompareThumbnailProviderInstaller : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

public:
    using QObject::QObject;
    void classBegin() override;
    void componentComplete() override {}
};

} // namespace corvane::app
