/*
 * Shows a QML scene in a window and gives tests its items, its rendered image and a few colour
 * measures. The constructor does the work in a fixed order: appearance, load, layout, size, show.
 * A scene that fails to load stops there with its messages in errors_, so callers check loaded()
 * before they use the root. A window that is never exposed also adds to errors_, but loaded()
 * stays true.
 */
#include "RenderSupport.hpp"

#include <QtCore/QDir>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickView>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CorvaneUI/Qt/Theme.hpp"

namespace corvane::ui::testing {
namespace {

void polishAll(QQuickItem* item) {
    // Runs the item's pending layout work now instead of waiting for the next frame, parents
    // before their children.
    item->ensurePolished();
    for (QQuickItem* child : item->childItems()) {
        polishAll(child);
    }
}

// Delegates of repeaters are visual children only, so the search follows the item tree.
QQuickItem* findItem(QQuickItem* item, const QString& objectName) {
    // Depth first, the item itself before its children, so the first match wins when a name occurs
    // twice, as in repeated delegates.
    if (item->objectName() == objectName) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

RenderedScene::RenderedScene(const QString& scene, const QString& appearance, const QVariantMap& initialProperties)
    : view_(std::make_unique<QQuickView>()), scene_(scene), appearance_(appearance) {
    // Set before the source is loaded, so the scene's bindings see the requested appearance from
    // their first run.
    Theme::instance()->setAppearance(appearance);
    view_->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view_->setResizeMode(QQuickView::SizeViewToRootObject);
    // Must come before setSource, which creates the root object with these values.
    view_->setInitialProperties(initialProperties);
    view_->setSource(QUrl(QStringLiteral("qrc:/scenes/%1.qml").arg(scene)));
    for (const auto& error : view_->errors()) {
        errors_ += error.toString() + QLatin1Char('\n');
    }
    if (!loaded()) {
        return;
    }
    view_->setColor(Theme::instance()->color(QStringLiteral("surface"), QStringLiteral("canvas")));
    // Lay the scene out first so the window opens at the scene's final size.
    for (int pass = 0; pass < 3; ++pass) {
        // Polishing one item can resize others and queue further events, which the next pass picks
        // up.
        QCoreApplication::processEvents();
        polishAll(view_->rootObject());
    }
    // Rounded up so a fractional size is not cut off: a width of 300.4 gives a window 301 wide.
    view_->resize(static_cast<int>(std::ceil(root()->width())), static_cast<int>(std::ceil(root()->height())));
    view_->show();
    if (!QTest::qWaitForWindowExposed(view_.get())) {
        errors_ += QStringLiteral("window was never exposed\n");
    }
}

RenderedScene::~RenderedScene() = default;

bool RenderedScene::loaded() const { return view_->status() == QQuickView::Ready && view_->rootObject(); }

QQuickItem* RenderedScene::root() const { return view_->rootObject(); }

QQuickItem* RenderedScene::item(const QString& objectName) const {
    return root() ? findItem(root(), objectName) : nullptr;
}

QQuickWindow* RenderedScene::window() const { return view_.get(); }

QImage RenderedScene::grab(bool save, const QString& variant) {
    QImage image = view_->grabWindow();
    const char* output = std::getenv("CORVANE_RENDER_OUTPUT");
    if (save && output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        // Scene "PlainText" in "dark" is saved as PlainText-dark.png; with the variant "open" it
        // becomes PlainText-dark-open.png.
        const QString suffix = variant.isEmpty() ? QString() : QLatin1Char('-') + variant;
        image.save(QStringLiteral("%1/%2-%3%4.png").arg(QString::fromLocal8Bit(output), scene_, appearance_, suffix));
    }
    return image;
}

QColor RenderedScene::pixel(const QImage& image, QPointF scenePoint) const {
    // The image is in device pixels and the point is not: at a ratio of 2, (10.3, 4) reads pixel
    // (20, 8).
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(QPoint(static_cast<int>(scenePoint.x() * ratio), static_cast<int>(scenePoint.y() * ratio)));
}

QPointF RenderedScene::centerOf(const QQuickItem* item) const {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

void RenderedScene::parkPointer() {
    QTest::mouseMove(view_.get(), QPoint(2, 2));
    QCursor::setPos(view_->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::processEvents();
}

int colorDistance(const QColor& a, const QColor& b) {
    // The largest single channel difference counts, not the sum: (10, 20, 30) against (12, 15, 30)
    // gives 5. Alpha is ignored.
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

QColor over(const QColor& top, const QColor& background) {
    // Black at alpha 0.25 over white gives 0 * 0.25 + 1 * 0.75 = 0.75 in each channel. The
    // background's own alpha is not used and the result is opaque.
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + background.redF() * (1 - a), top.greenF() * a + background.greenF() * (1 - a),
                            top.blueF() * a + background.blueF() * (1 - a), 1);
}

} // namespace corvane::ui::testing
