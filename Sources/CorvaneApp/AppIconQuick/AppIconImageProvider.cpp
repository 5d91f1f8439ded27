#include "AppIconImageProvider.hpp"

#include <QtCore/QBuffer>
#include <QtCore/QRunnable>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>
#include <QtQml/QQmlEngine>

#include "CorvaneApp/ModuleScreen/AppIconFile.hpp"
#include "CorvaneApp/ModuleScreen/AppInventoryPresentationVariant.hpp"

namespace corvane::app {

namespace {

// The decoded image reaches the response by a queued signal, so a response the engine has
// already dropped simply never hears of it.
class AppIconDecodeJob final : public QObject, public QRunnable {
    Q_OBJECT

public:
    AppIconDecodeJob(QString id, QSize requestedSize) : id_(std::move(id)), requestedSize_(requestedSize) {}
    void run() override { emit decoded(AppIconImageProvider::decode(id_, requestedSize_)); }

signals:
    void decoded(QImage image);

private:
    QString id_;
    QSize requestedSize_;
};

class AppIconResponse final : public QQuickImageResponse {
public:
    AppIconResponse(const QString& id, const QSize& requestedSize) {
        auto* job = new AppIconDecodeJob(id, requestedSize);
        connect(job, &AppIconDecodeJob::decoded, this, [this](const QImage& image) {
            image_ = image;
            emit finished();
        }, Qt::QueuedConnection);
        QThreadPool::globalInstance()->start(job);
    }

    QQuickTextureFactory* textureFactory() const override { return QQuickTextureFactory::textureFactoryForImage(image_); }

private:
    QImage image_;
};

} // namespace

QImage AppIconImageProvider::decode(const QString& id, const QSize& requestedSize) {
    const auto bytes = AppIconFile::read(appIconSourceFromID(id));
    if (!bytes) return {};
    QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize natural = reader.size();
    const bool sized = requestedSize.isValid() && !requestedSize.isEmpty();
    // Straight to the tile's size where the format can (SVG, compressed or not, renders at it;
    // JPEG shrinks on load).
    if (sized && natural.isValid() && !natural.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(natural.scaled(requestedSize, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Fitted to the tile in both directions, as the desktop draws a 32-pixel pixmap in a larger
    // tile, and in the 8-bit premultiplied form the scene graph uploads as it is (16-bit PNGs and
    // indexed XPMs arrive in other forms).
    if (sized) {
        const QSize fitted = image.size().scaled(requestedSize, Qt::KeepAspectRatio);
        if (fitted != image.size() && !fitted.isEmpty()) {
            image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QQuickImageResponse* AppIconImageProvider::requestImageResponse(const QString& id, const QSize& requestedSize) {
    return new AppIconResponse(id, requestedSize);
}

void AppIconProviderInstaller::classBegin() {
    QQmlEngine* engine = qmlEngine(this);
    const QString name = QString::fromLatin1(appIconProviderName);
    if (engine && !engine->imageProvider(name)) engine->addImageProvider(name, new AppIconImageProvider);
}

} // namespace corvane::app

#include "AppIconImageProvider.moc"
