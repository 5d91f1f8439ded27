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
    // Straight to the tile's size where the format can (SVG renders at it, JPEG shrinks on load).
    if (requestedSize.isValid() && !requestedSize.isEmpty() && natural.isValid() && !natural.isEmpty() &&
        reader.supportsOption(QImageIOHandler::ScaledSize)) {
        reader.setScaledSize(natural.scaled(requestedSize, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    if (requestedSize.isValid() && !requestedSize.isEmpty() &&
        (image.width() > requestedSize.width() || image.height() > requestedSize.height())) {
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return image;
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
