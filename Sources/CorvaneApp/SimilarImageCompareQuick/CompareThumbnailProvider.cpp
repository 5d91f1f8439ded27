/*
 * Serves stored compare thumbnails to QML as images, scaled to the requested size, and registers
 * the provider once per engine.
 */
#include "CompareThumbnailProvider.hpp"

#include <QtQml/QQmlEngine>

#include "CorvaneApp/SimilarImageCompareSheet/CompareThumbnailStore.hpp"

namespace corvane::app {

QImage CompareThumbnailProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const auto thumbnail = CompareThumbnailStore::shared().find(id.toStdString());
    QImage image;
    if (thumbnail && thumbnail->width > 0 && thumbnail->height > 0 &&
        thumbnail->rgb.size() >= static_cast<std::size_t>(thumbnail->width) * static_cast<std::size_t>(thumbnail->height) * 3) {
        // The rows are tightly packed, so the stride is given: width 5 means 15 bytes, not an
        // aligned 16. This QImage only borrows the pixels; copy() gives it its own.
        image = QImage(thumbnail->rgb.data(), thumbnail->width, thumbnail->height, thumbnail->width * 3,
                       QImage::Format_RGB888)
                    .copy();
        if (requestedSize.isValid() && !requestedSize.isEmpty()) {
            image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (size) *size = image.size();
    return image;
}

void CompareThumbnailProviderInstaller::classBegin() {
    QQmlEngine* engine = qmlEngine(this);
    const QString name = QString::fromLatin1(CompareThumbnailStore::providerName);
    // The engine takes ownership of the provider, so it is never deleted here.
    if (engine && !engine->imageProvider(name)) engine->addImageProvider(name, new CompareThumbnailProvider);
}

} // namespace corvane::app
