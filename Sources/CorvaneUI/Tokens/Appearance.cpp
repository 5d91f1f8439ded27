#include "CorvaneUI/Tokens/Appearance.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"

#include <string>

namespace corvane::ui {

std::string_view toString(CorvaneAppearance appearance) {
    switch (appearance) {
    case CorvaneAppearance::system: return "system";
    case CorvaneAppearance::light: return "light";
    case CorvaneAppearance::dark: return "dark";
    }
    return {};
}

std::optional<CorvaneAppearance> parseCorvaneAppearance(std::string_view rawValue) {
    for (auto appearance : allCorvaneAppearances()) {
        if (toString(appearance) == rawValue) {
            return appearance;
        }
    }
    return std::nullopt;
}

std::string_view title(CorvaneAppearance appearance) {
    switch (appearance) {
    case CorvaneAppearance::system: return "Auto";
    case CorvaneAppearance::light: return "Light";
    case CorvaneAppearance::dark: return "Dark";
    }
    return {};
}

std::string_view symbol(CorvaneAppearance appearance) {
    switch (appearance) {
    case CorvaneAppearance::system: return "circle.lefthalf.filled";
    case CorvaneAppearance::light: return "sun.max";
    case CorvaneAppearance::dark: return "moon";
    }
    return {};
}

std::optional<ColorScheme> colorScheme(CorvaneAppearance appearance) {
    switch (appearance) {
    case CorvaneAppearance::system: return std::nullopt;
    case CorvaneAppearance::light: return ColorScheme::light;
    case CorvaneAppearance::dark: return ColorScheme::dark;
    }
    return std::nullopt;
}

const std::array<CorvaneAppearance, 3>& allCorvaneAppearances() {
    static constexpr std::array<CorvaneAppearance, 3> cases{CorvaneAppearance::system, CorvaneAppearance::light,
                                                            CorvaneAppearance::dark};
    return cases;
}

ColorScheme effectiveColorScheme(CorvaneAppearance appearance, std::optional<ColorScheme> desktopPreference) {
    return colorScheme(appearance).value_or(desktopPreference.value_or(ColorScheme::light));
}

std::optional<ColorScheme> colorSchemeFromPortal(std::uint32_t value) {
    switch (value) {
    case 1: return ColorScheme::dark;
    case 2: return ColorScheme::light;
    default: return std::nullopt;
    }
}

std::optional<bool> parseSwitchOverride(const char* environmentValue) {
    if (environmentValue == nullptr) {
        return std::nullopt;
    }
    const std::string text = asciiLowercased(environmentValue);
    if (text == "1" || text == "true" || text == "yes" || text == "on") {
        return true;
    }
    if (text == "0" || text == "false" || text == "no" || text == "off") {
        return false;
    }
    return std::nullopt;
}

bool reduceMotionInEffect(std::optional<bool> environmentOverride, std::optional<bool> desktopAnimationsEnabled) {
    if (environmentOverride) {
        return *environmentOverride;
    }
    return desktopAnimationsEnabled.has_value() && !*desktopAnimationsEnabled;
}

} // namespace corvane::ui
