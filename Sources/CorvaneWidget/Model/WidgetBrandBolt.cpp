#include "CorvaneWidget/Model/WidgetBrandBolt.hpp"

#include "CorvaneUI/Geometry/BrandMark.hpp"

namespace corvane::widget::WidgetBrandBolt {

ui::Path path(ui::Rect rect) { return ui::brandMarkPath(rect); }

} // namespace corvane::widget::WidgetBrandBolt
