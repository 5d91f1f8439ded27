#include "ScreenCapture.hpp"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRectF>
#include <QtCore/QSaveFile>
#include <QtGui/QAccessible>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

namespace corvane::ui {
namespace {

bool captureIsTextItem(const QQuickItem* item) {
    for (const QMetaObject* type = item->metaObject(); type; type = type->superClass()) {
        const QByteArray name(type->className());
        if (name == "QQuickText" || name == "QQuickTextEdit" || name == "QQuickTextInput") return true;
    }
    return false;
}

// A field that holds a secret: a text input that hides what it shows, or any item that says it
// edits a password. Its text is the secret, so it is left out with everything inside it.
bool captureIsMasked(QQuickItem* item) {
    const QVariant echoMode = item->property("echoMode");
    if (echoMode.isValid() && echoMode.toInt() != 0) return true; // anything but TextInput.Normal
    const QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
    return accessible && accessible->state().passwordEdit;
}

void captureCollect(QQuickItem* item, const QRectF& visibleArea, QJsonArray& texts) {
    if (!item->isVisible() || item->opacity() <= 0 || captureIsMasked(item)) return;
    const QRectF bounds = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const bool shown = bounds.intersects(visibleArea) || (bounds.isEmpty() && visibleArea.contains(bounds.topLeft()));
    if (captureIsTextItem(item)) {
        const QString text = item->property("text").toString();
        if (shown && !text.isEmpty()) texts.append(QJsonObject{{QStringLiteral("text"), text}});
    } else if (shown) {
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item)) {
            const QString name = accessible->text(QAccessible::Name);
            const QString value = accessible->text(QAccessible::Value);
            if (!name.isEmpty() || !value.isEmpty()) {
                texts.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
            }
        }
    }
    const QRectF childArea = item->clip() ? visibleArea.intersected(bounds) : visibleArea;
    for (QQuickItem* child : item->childItems()) captureCollect(child, childArea, texts);
}

bool captureFail(QString* error, const QString& reason) {
    if (error) *error = reason;
    return false;
}

} // namespace

QJsonArray visibleTexts(QQuickItem* root) {
    QJsonArray texts;
    if (!root) return texts;
    const QQuickWindow* window = root->window();
    const QRectF area = window ? QRectF(0, 0, window->width(), window->height())
                               : root->mapRectToScene(QRectF(0, 0, root->width(), root->height()));
    captureCollect(root, area, texts);
    return texts;
}

bool writeScreenCapture(QQuickWindow* window, const QString& pngPath, QString* error) {
    if (!window || !window->contentItem()) return captureFail(error, QStringLiteral("the window has no content"));
    if (window->width() <= 0) return captureFail(error, QStringLiteral("the window has no width"));
    const QImage image = window->grabWindow();
    if (image.isNull()) return captureFail(error, QStringLiteral("the window rendered nothing"));

    QSaveFile png(pngPath);
    if (!png.open(QIODevice::WriteOnly) || !image.save(&png, "PNG") || !png.commit()) {
        return captureFail(error, png.errorString());
    }
    QString jsonPath = pngPath;
    if (jsonPath.endsWith(QStringLiteral(".png"))) jsonPath.chop(4);
    jsonPath += QStringLiteral(".json");
    QSaveFile json(jsonPath);
    const QByteArray bytes = QJsonDocument(visibleTexts(window->contentItem())).toJson(QJsonDocument::Indented);
    if (!json.open(QIODevice::WriteOnly) || json.write(bytes) != bytes.size() || !json.commit()) {
        return captureFail(error, json.errorString());
    }
    return true;
}

} // namespace corvane::ui
