#pragma once

// Loads a QML scene from the test's resources into a window under the virtual display, in a given
// appearance, renders one frame and hands back the image (also written to CORVANE_RENDER_OUTPUT).

#include <QtCore/QString>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>
#include <QtQuick/QQuickItem>

#include <memory>

class QQuickView;
class QQuickWindow;

namespace corvane::ui::testing {

class RenderedScene {
public:
    // `initialProperties` are set on the scene's root before its bindings first run.
    RenderedScene(const QString& scene, const QString& appearance, const QVariantMap& initialProperties = {});
    ~RenderedScene();
    RenderedScene(const RenderedScene&) = delete;
    RenderedScene& operator=(const RenderedScene&) = delete;

    bool loaded() const;
    QString errors() const { return errors_; }
    QQuickItem* root() const;
    // The named item of the scene (its objectName), or null.
    QQuickItem* item(const QString& objectName) const;
    // Renders a frame and returns it; saves it as <output>/<scene>-<appearance>.png when asked to.
    QImage grab(bool save = true, const QString& variant = QString());
    QQuickWindow* window() const;
    // The colour at a point of the scene (in points), from the last grab.
    QColor pixel(const QImage& image, QPointF scenePoint) const;
    // Centre of an item in scene coordinates.
    QPointF centerOf(const QQuickItem* item) const;
    // Moves the pointer to the scene's top-left corner, on the page margin where nothing reacts to
    // it, so no hover state shows in a capture.
    void parkPointer();

private:
    std::unique_ptr<QQuickView> view_;
    QString scene_;
    QString appearance_;
    QString errors_;
};

// How near two colours are, in 8-bit steps per channel.
int colorDistance(const QColor& a, const QColor& b);
// A colour composited over an opaque background (what a translucent token looks like on screen).
QColor over(const QColor& top, const QColor& background);

} // namespace corvane::ui::testing
