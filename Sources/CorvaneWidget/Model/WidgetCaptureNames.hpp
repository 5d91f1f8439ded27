#pragma once

// The widget's snapshot mode (CORVANE_SNAPSHOT_DIR set): which appearances it renders and the
// files it writes, "widget-<family>-<appearance>.png" (and the capture's ".json" beside it).
//
// CORVANE_SNAPSHOT_APPEARANCES is split at ","; empty pieces are dropped; unset gives "light,dark".
// "dark" is drawn dark, every other name light. A name that would leave the output folder ("/") or
// cut the file name short (NUL) makes no file name: that capture is reported failed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneWidget/Model/WidgetFamily.hpp"
#include "CorvaneWidget/Model/WidgetTheme.hpp"

namespace corvane::widget::WidgetCaptureNames {

std::vector<std::string> appearances(const std::optional<std::string>& value);
ColorScheme scheme(std::string_view appearance);
// The name as written, usable or not, for the log line.
std::string describedFileName(WidgetFamily family, std::string_view appearance);
std::optional<std::string> fileName(WidgetFamily family, std::string_view appearance);

} // namespace corvane::widget::WidgetCaptureNames
