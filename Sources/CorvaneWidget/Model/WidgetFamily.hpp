#pragma once

// The widget's two sizes: small (170 x 170) and medium (364 x 170); raw values "small", "medium".

#include <optional>
#include <string_view>

#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane::widget {

enum class WidgetFamily { small, medium };

inline constexpr EnumTable<WidgetFamily, 2> kWidgetFamilyNames{{{
    {WidgetFamily::small, "small"},
    {WidgetFamily::medium, "medium"},
}}};

inline std::string_view toString(WidgetFamily family) { return kWidgetFamilyNames.name(family); }
inline std::optional<WidgetFamily> parseWidgetFamily(std::string_view rawValue) {
    return kWidgetFamilyNames.parse(rawValue);
}

} // namespace corvane::widget
