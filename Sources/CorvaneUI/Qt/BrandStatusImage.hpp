#pragma once

// The brand mark as a one-colour image for the tray: the bolt filled and stroked (round joins and
// caps) in one colour on transparency, 0.7 times as wide as high. The tray tints nothing itself
// here, so the caller picks the colour that suits the panel (black on light, white on dark).

#include <QtGui/QColor>
#include <QtGui/QImage>

namespace corvane::ui {

// `height` in points; the image has height × devicePixelRatio pixels and carries that ratio, and
// the text "Description" = "Corvane" for assistive technologies.
QImage brandStatusItemImage(qreal height, qreal devicePixelRatio = 1.0, const QColor& color = Qt::black);

} // namespace corvane::ui
