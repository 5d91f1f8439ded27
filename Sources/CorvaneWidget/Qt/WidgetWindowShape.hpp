#pragma once

// The widget's rounded card on a desktop without a compositor. There the X server has no one to
// blend the window's transparent pixels with what lies below, and draws them black: the card's
// rounded corners would be black squares. So, while no compositor runs, the window is shaped to
// the card's rounded outline (a mask: the desktop shows through the corners, with an edge that is
// not smoothed, which is all such a desktop offers); with one, and on Wayland, which always
// composites, the window keeps its see-through corners and no mask.
//
// Whether a compositor runs is asked when the window is shown or changes size, and whenever a
// compositor starts or stops while it is on screen: on X11 a compositing manager owns the
// selection "_NET_WM_CM_S<screen>" for as long as it runs, and the X server tells its clients
// (XFixes selection events) each time that selection changes hands, so nothing is polled and an
// idle widget does no work.

#include <QtCore/QObject>
#include <QtGui/QRegion>

#include <functional>
#include <memory>

class QWindow;

namespace corvane::widget {

class WidgetCompositorWatch;

// True when something blends the window's transparency: an owner of "_NET_WM_CM_S<n>" on X11, or
// any platform other than X11 (Wayland composites; an offscreen platform draws no desktop).
bool widgetCompositorRunning();

// The card's outline at `size` with corners of `radius`, as a region of whole pixels.
QRegion widgetRoundedRegion(const QSize& size, qreal radius);

class WidgetWindowShape final : public QObject {
    Q_OBJECT

public:
    // Shapes `window` from now on; `compositing` answers whether a compositor runs.
    WidgetWindowShape(QWindow& window, qreal radius, std::function<bool()> compositing = widgetCompositorRunning);
    ~WidgetWindowShape() override;

    // Sets the mask the window needs now (none while a compositor runs).
    void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWindow& window_;
    qreal radius_;
    std::function<bool()> compositing_;
    std::unique_ptr<WidgetCompositorWatch> watch_; // none off X11 or without XFixes
};

} // namespace corvane::widget
