#pragma once

// Which appearance the main window takes: CORVANE_FORCE_APPEARANCE when it holds exactly
// "system", "light" or "dark" (any other value is ignored: "Dark" does not count), otherwise the
// stored choice ("light", "dark"; any other text, a damaged one included, reads as system).

#include <optional>
#include <string_view>

#include "CorvaneUI/Tokens/Appearance.hpp"

namespace corvane::app {

ui::CorvaneAppearance resolveAppearance(std::optional<std::string_view> forcedAppearance, std::string_view storedAppearance);

} // namespace corvane::app
