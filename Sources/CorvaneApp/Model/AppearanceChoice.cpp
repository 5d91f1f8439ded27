/*
 * Tries the forced value first, then the stored one.
 */
#include "CorvaneApp/Model/AppearanceChoice.hpp"

namespace corvane::app {

ui::CorvaneAppearance resolveAppearance(std::optional<std::string_view> forcedAppearance, std::string_view storedAppearance) {
    if (forcedAppearance) {
        // With "Dark" forced and "light" stored, the parse fails and light wins.
        if (auto forced = ui::parseCorvaneAppearance(*forcedAppearance)) return *forced;
    }
    return ui::parseCorvaneAppearance(storedAppearance).value_or(ui::CorvaneAppearance::system);
}

} // namespace corvane::app
