#include "CorvaneApp/SharedPresentation/ThemeColorTokenVariant.hpp"

#include "CorvaneApp/SharedPresentation/ThemeColorToken.hpp"

namespace corvane::app {

QVariantMap themeColorVariant(const ThemeColorToken& token) {
    return {{"group", QString::fromStdString(token.group)},
            {"name", QString::fromStdString(token.name)},
            {"opacity", token.opacity}};
}

} // namespace corvane::app
