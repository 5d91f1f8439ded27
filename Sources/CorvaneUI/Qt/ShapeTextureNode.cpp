#include "CorvaneUI/Qt/ShapeTextureNode.hpp"

#include <QtGui/QImage>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGTexture>

#include <map>
#include <mutex>
#include <utility>

namespace corvane::ui {
namespace {

// The shared textures of every window, with how many nodes show each. Nodes live on their
// window's render thread; the lock covers windows that render on threads of their own.
struct SharedTexture {
    QSGTexture* texture = nullptr;
    int users = 0;
};
std::mutex sharedMutex;
std::map<std::pair<QQuickWindow*, QByteArray>, SharedTexture>& sharedTextures() {
    static std::map<std::pair<QQuickWindow*, QByteArray>, SharedTexture> textures;
    return textures;
}

QSGTexture* makeTexture(QQuickWindow& window, const QImage& image) {
    QSGTexture* texture = window.createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel);
    if (texture) texture->setFiltering(QSGTexture::Linear);
    return texture;
}

// Where the grid's four lines fall along one axis, in points and in texture coordinates: a
// stretched axis keeps its first and last `edge` texels at their size and stretches the middle one.
void axisLines(qreal size, int texels, bool stretched, qreal pixelRatio, qreal (&at)[4], qreal (&unit)[4]) {
    if (!stretched || texels < 3) {
        for (int i = 0; i < 4; ++i) {
            at[i] = size * i / 3;
            unit[i] = qreal(i) / 3;
        }
        return;
    }
    const int edge = (texels - 1) / 2;
    const qreal edgePoints = edge / pixelRatio;
    at[0] = 0;
    at[1] = edgePoints;
    at[2] = size - edgePoints;
    at[3] = size;
    unit[0] = 0;
    unit[1] = qreal(edge) / texels;
    unit[2] = qreal(edge + 1) / texels;
    unit[3] = 1;
}

} // namespace

ShapeTextureNode::ShapeTextureNode()
    : geometry_(QSGGeometry::defaultAttributes_TexturedPoint2D(), 16, 54, QSGGeometry::UnsignedShortType) {
    geometry_.setDrawingMode(QSGGeometry::DrawTriangles);
    quint16* index = geometry_.indexDataAsUShort();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const auto corner = quint16(row * 4 + column);
            const quint16 quad[6] = {corner, quint16(corner + 1), quint16(corner + 4),
                                     quint16(corner + 1), quint16(corner + 5), quint16(corner + 4)};
            for (quint16 value : quad) *index++ = value;
        }
    }
    setGeometry(&geometry_);
    setMaterial(&material_);
    setFlag(QSGNode::OwnsGeometry, false);
    setFlag(QSGNode::OwnsMaterial, false);
}

ShapeTextureNode::~ShapeTextureNode() { releaseTexture(); }

void ShapeTextureNode::releaseTexture() {
    material_.setTexture(nullptr);
    delete ownTexture_;
    ownTexture_ = nullptr;
    if (look_.shared && window_) {
        const std::lock_guard lock(sharedMutex);
        auto& textures = sharedTextures();
        const auto found = textures.find({window_, look_.key});
        if (found != textures.end() && --found->second.users == 0) {
            delete found->second.texture;
            textures.erase(found);
        }
    }
    look_ = {};
    window_ = nullptr;
}

void ShapeTextureNode::show(QQuickWindow& window, const Look& look, QSizeF size, qreal pixelRatio,
                            const std::function<QImage()>& paint) {
    const bool same = window_ == &window && look_.key == look.key && look_.shared == look.shared &&
                      look_.texturePixels == look.texturePixels;
    if (!same) {
        releaseTexture();
        window_ = &window;
        look_ = look;
        QSGTexture* texture = nullptr;
        if (look.shared) {
            const std::lock_guard lock(sharedMutex);
            SharedTexture& entry = sharedTextures()[{&window, look.key}];
            if (!entry.texture) entry.texture = makeTexture(window, paint());
            ++entry.users;
            texture = entry.texture;
        } else {
            ownTexture_ = makeTexture(window, paint());
            texture = ownTexture_;
        }
        material_.setTexture(texture);
        markDirty(QSGNode::DirtyMaterial);
    }
    layOut(size, pixelRatio);
}

void ShapeTextureNode::layOut(QSizeF size, qreal pixelRatio) {
    qreal x[4], u[4], y[4], v[4];
    axisLines(size.width(), look_.texturePixels.width(), look_.stretchX, pixelRatio, x, u);
    axisLines(size.height(), look_.texturePixels.height(), look_.stretchY, pixelRatio, y, v);
    QSGGeometry::TexturedPoint2D* vertex = geometry_.vertexDataAsTexturedPoint2D();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            vertex[row * 4 + column].set(float(x[column]), float(y[row]), float(u[column]), float(v[row]));
        }
    }
    markDirty(QSGNode::DirtyGeometry);
}

} // namespace corvane::ui
