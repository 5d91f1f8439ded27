#include "CorvaneWidget/Model/WidgetCaptureNames.hpp"

#include "CorvaneUI/Snapshot/SnapshotLists.hpp"

namespace corvane::widget::WidgetCaptureNames {

std::vector<std::string> appearances(const std::optional<std::string>& value) {
    return ui::snapshotAppearances(value);
}

ColorScheme scheme(std::string_view appearance) {
    return appearance == "dark" ? ColorScheme::dark : ColorScheme::light;
}

std::string describedFileName(WidgetFamily family, std::string_view appearance) {
    return "widget-" + std::string(toString(family)) + "-" + std::string(appearance) + ".png";
}

std::optional<std::string> fileName(WidgetFamily family, std::string_view appearance) {
    // Inside "widget-<family>-...png" a "." or ".." is harmless; a "/" would leave the folder and
    // a NUL would cut the name short.
    if (appearance.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return std::nullopt;
    return describedFileName(family, appearance);
}

} // namespace corvane::widget::WidgetCaptureNames
