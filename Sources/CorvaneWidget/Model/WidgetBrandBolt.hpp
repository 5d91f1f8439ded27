#pragma once

// The brand bolt as the widget draws it: the brand mark's six corners mapped into whatever
// rectangle it is given, the axes scaled apart (a frame that is not 15 : 22 stretches it).

#include "CorvaneUI/Geometry/Primitives.hpp"

namespace corvane::widget::WidgetBrandBolt {

// Move to the first corner, lines through the other five, close.
ui::Path path(ui::Rect rect);

} // namespace corvane::widget::WidgetBrandBolt
