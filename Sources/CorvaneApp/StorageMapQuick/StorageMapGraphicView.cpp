/*
 * Draws the controller's folder graphic as two scene graph nodes, fills below and marks above, and
 * sends pointer positions and the item's size back to the controller. Controller signals build no
 * vertices: they set a stale flag and request a repaint, and updatePaintNode does the work when Qt
 * Quick next syncs the scene. Refilling the fills also refills the marks, since both come from the
 * same graphic.
 */
#include "StorageMapGraphicView.hpp"

#include <cstring>

#include <QtGui/QMouseEvent>
#include <QtQuick/QSGGeometryNode>
#include <QtQuick/QSGVertexColorMaterial>

#include "CorvaneApp/StorageMap/StorageMapScene.hpp"

namespace corvane::app {

namespace {

// graphicFillNode copies vertices byte for byte into Qt's buffer. This compares sizes alone, so
// the order and types of the fields must also stay those of ColoredPoint2D.
static_assert(sizeof(StorageMapVertex) == sizeof(QSGGeometry::ColoredPoint2D));

// A triangle-list node whose vertices are replaced by `mesh`.
void graphicFillNode(QSGGeometryNode* node, const StorageMapMesh& mesh) {
    auto* geometry = node->geometry();
    // An empty mesh leaves zero vertices, which erases what the node drew before.
    geometry->allocate(static_cast<int>(mesh.size()));
    if (!mesh.empty()) std::memcpy(geometry->vertexData(), mesh.data(), mesh.size() * sizeof(StorageMapVertex));
    node->markDirty(QSGNode::DirtyGeometry);
}

// The two ownership flags make the node delete its geometry and material, so nothing else may
// delete them.
QSGGeometryNode* graphicNewNode() {
    auto* node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
    // Qt's default mode is a triangle strip, which would join neighbouring shapes; here 6 vertices
    // are two separate triangles.
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

} // namespace

StorageMapGraphicView::StorageMapGraphicView(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag Qt Quick does not call updatePaintNode for the item.
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
}

void StorageMapGraphicView::setControllerObject(QObject* object) {
    // Null or an object of another type casts to null, which detaches the current controller and
    // leaves the graphic empty.
    auto* controller = qobject_cast<StorageMapViewController*>(object);
    if (controller_ == controller) return;
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        connect(controller_, &StorageMapViewController::graphicChanged, this, [this] {
            fillsStale_ = true;
            marksStale_ = true;
            update();
        });
        const auto marks = [this] {
            marksStale_ = true;
            update();
        };
        connect(controller_, &StorageMapViewController::hoverChanged, this, marks);
        connect(controller_, &StorageMapViewController::presentationChanged, this, marks);
    }
    fillsStale_ = true;
    marksStale_ = true;
    // A new controller may not know this item's size yet, and no resize need follow to tell it.
    pushSize();
    update();
    emit controllerChanged();
}

void StorageMapGraphicView::pushSize() {
    if (controller_ && width() > 0 && height() > 0) controller_->setGraphicSize(width(), height());
}

void StorageMapGraphicView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) pushSize();
}

QSGNode* StorageMapGraphicView::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* root = old;
    if (!root) {
        root = new QSGNode;
        // Child order is drawing order: the first child holds the fills, the last the marks over
        // them. The casts below rely on it.
        root->appendChildNode(graphicNewNode());
        root->appendChildNode(graphicNewNode());
        fillsStale_ = true;
        marksStale_ = true;
    }
    auto* fills = static_cast<QSGGeometryNode*>(root->firstChild());
    auto* marks = static_cast<QSGGeometryNode*>(root->lastChild());
    const auto* folder = controller_ ? controller_->folderPresentation() : nullptr;
    const std::uint64_t revision = controller_ ? controller_->graphicRevision() : 0;
    // The revision check also catches a graphic that was rebuilt without the flag being set, such
    // as 5 now against 4 drawn.
    if (fillsStale_ || revision != drawnRevision_) {
        graphicFillNode(fills, folder ? StorageMapScene::fills(folder->graphic) : StorageMapMesh{});
        drawnRevision_ = revision;
        fillsStale_ = false;
        marksStale_ = true;
    }
    if (marksStale_) {
        const auto& selection = controller_ ? controller_->state().selectionState : StorageMapSelectionState{};
        graphicFillNode(marks, folder ? StorageMapScene::marks(folder->graphic, selection.selectedPath,
                                                               selection.hoveredPath)
                                      : StorageMapMesh{});
        marksStale_ = false;
    }
    return root;
}

// Accepting the press makes this item receive the release, even when the pointer has left it by
// then; hence the contains check there.
void StorageMapGraphicView::mousePressEvent(QMouseEvent* event) { event->accept(); }

void StorageMapGraphicView::mouseReleaseEvent(QMouseEvent* event) {
    const auto point = event->position();
    if (controller_ && contains(point)) controller_->tapGraphic(point.x(), point.y());
    event->accept();
}

void StorageMapGraphicView::hoverEnterEvent(QHoverEvent* event) { hoverMoveEvent(event); }

void StorageMapGraphicView::hoverMoveEvent(QHoverEvent* event) {
    if (controller_) controller_->hoverGraphic(std::pair{event->position().x(), event->position().y()});
}

void StorageMapGraphicView::hoverLeaveEvent(QHoverEvent*) {
    if (controller_) controller_->hoverGraphic(std::nullopt);
}

} // namespace corvane::app
