#pragma once

// The scene-graph node that shows a ContinuousShape. A plain shape (solid fills and an outline) is
// the same along its straight edges, so it is drawn as nine patches of one small texture: its four
// corners at their size and the middle row and column stretched. Shapes with the same look share
// that texture, so a page of identical cards holds one corner image instead of a full-size image
// and texture per card. A shape that is not the same along its edges (gradients, an ellipse, one too
// small to stretch) gets a texture of its whole size, made from the painted image, which goes once
// uploaded. Made, changed and destroyed on the render thread only, as every scene-graph node.

#include <QtCore/QByteArray>
#include <QtCore/QSize>
#include <QtCore/QSizeF>
#include <QtQuick/QSGGeometryNode>
#include <QtQuick/QSGTextureMaterial>

#include <functional>

class QImage;
class QQuickWindow;

namespace corvane::ui {

class ShapeTextureNode : public QSGGeometryNode {
public:
    ShapeTextureNode();
    ~ShapeTextureNode() override;

    // The texture's look: `key` names what it shows (the same key, the same image); a `shared`
    // texture serves every node of the window with that key, any other is this node's own.
    // `texturePixels` is the texture's size, and `stretchX`/`stretchY` say whether that axis is
    // stretched from its middle texel (else the texture spans the item on that axis). `paint` draws
    // the texture's image when the texture has to be made.
    struct Look {
        QByteArray key;
        bool shared = false;
        QSize texturePixels;
        bool stretchX = false;
        bool stretchY = false;
    };
    // Shows `look` over an item of `size` points at `pixelRatio` device pixels a point.
    void show(QQuickWindow& window, const Look& look, QSizeF size, qreal pixelRatio,
              const std::function<QImage()>& paint);

private:
    void releaseTexture();
    void layOut(QSizeF size, qreal pixelRatio);

    QSGGeometry geometry_;
    QSGTextureMaterial material_;
    Look look_;
    QQuickWindow* window_ = nullptr;
    QSGTexture* ownTexture_ = nullptr;
};

} // namespace corvane::ui
