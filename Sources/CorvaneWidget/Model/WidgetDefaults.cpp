#include "CorvaneWidget/Model/WidgetDefaults.hpp"

#include <string>
#include <system_error>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/MenuSupport/MenuAutostartEntry.hpp"
#include "CorvaneWidget/Model/CorvaneWidgetTimeline.hpp"

namespace corvane::widget {

WidgetDefaults::WidgetDefaults(std::filesystem::path url) : store_(std::move(url)) {}

std::filesystem::path WidgetDefaults::defaultURL(const CorvanePaths& paths) {
    return paths.applicationSupportDirectory() / "widget-defaults.json";
}

std::optional<WidgetFamily> WidgetDefaults::family() const {
    const auto text = store_.string(familyKey);
    return text ? parseWidgetFamily(*text) : std::nullopt;
}

void WidgetDefaults::setFamily(WidgetFamily family) const { store_.setString(familyKey, toString(family)); }

std::optional<WidgetPosition> WidgetDefaults::position() const {
    const auto x = store_.integer(positionXKey);
    const auto y = store_.integer(positionYKey);
    if (!x || !y) return std::nullopt;
    return WidgetPosition{*x, *y};
}

void WidgetDefaults::setPosition(WidgetPosition position) const {
    store_.setInteger(positionXKey, position.x);
    store_.setInteger(positionYKey, position.y);
}

WidgetFamily startFamily(std::optional<std::string_view> argument, const WidgetDefaults& defaults) {
    if (argument) {
        if (const auto family = parseWidgetFamily(*argument)) return *family;
    }
    return defaults.family().value_or(WidgetFamily::small);
}

namespace WidgetAutostart {

std::filesystem::path entryURL(const std::filesystem::path& home) {
    return home / ".config" / "autostart" / "com.corvane.widget.desktop";
}

void install(const std::filesystem::path& home, const std::filesystem::path& program) {
    const auto text = MenuAutostartEntry::text(program, CorvaneStatusWidget::displayName,
                                               CorvaneStatusWidget::desktopDescription);
    if (!text) throw CorvaneError("The widget's path cannot be written into an autostart entry: " + program.string());
    StoreFile::writeAtomically(entryURL(home), *text);
}

void remove(const std::filesystem::path& home) {
    const auto url = entryURL(home);
    std::error_code error;
    std::filesystem::remove(url, error);
    if (error) throw FileOperationError("delete", url, error.value());
}

} // namespace WidgetAutostart
} // namespace corvane::widget
