#pragma once

// Draws the storage map's graphic for one StorageMapViewController: the tiles or slices as one
// vertex-coloured triangle node, rebuilt only when the controller rebuilt the folder's graphic,
// and the hover highlight and focus ring as a second node, rebuilt alone when the hover or the
// selection moves. Pointer input is hit-tested in C++ against the drawn shapes and handed to the
// controller (a click selects, drills or goes back; moving sets the hovered item). Text is left
// to QML, which places the controller's labels above this item.

#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>
#include <QtQuick/QQuickItem>

#include <cstdint>

#include "CorvaneApp/StorageMap/StorageMapViewController.hpp"

namespace corvane::app {

class StorageMapGraphicView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* controller READ controllerObject WRITE setControllerObject NOTIFY controllerChanged)

public:
    explicit StorageMapGraphicView(QQuickItem* parent = nullptr);

    QObject* controllerObject() const { return controller_.data(); }
    void setControllerObject(QObject* object);

signals:
    void controllerChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hoverEnterEvent(QHoverEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;

private:
    void pushSize();

    QPointer<StorageMapViewController> controller_;
    std::uint64_t drawnRevision_ = 0;
    bool fillsStale_ = true;
    bool marksStale_ = true;
};

// The state object, made in QML by the view that owns it.
struct StorageMapViewControllerForeign {
    Q_GADGET
    QML_FOREIGN(corvane::app::StorageMapViewController)
    QML_NAMED_ELEMENT(StorageMapViewController)
};

} // namespace corvane::app
