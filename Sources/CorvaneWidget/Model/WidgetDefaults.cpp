#include "CorvaneWidget/Model/WidgetDefaults.hpp"

#include <string>
#include <utility>
#include <system_error>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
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

namespace {

std::string widgetFamilyKey(std::string_view key, WidgetFamily family) {
    // "corvane.widget.x" becomes "corvane.widget.medium.x".
    const auto dot = key.rfind('.');
    return std::string(key.substr(0, dot + 1)) + std::string(toString(family)) + std::string(key.substr(dot));
}

} // namespace

std::optional<WidgetPosition> WidgetDefaults::position(WidgetFamily family) const {
    for (const auto& [xKey, yKey] : {std::pair{widgetFamilyKey(positionXKey, family), widgetFamilyKey(positionYKey, family)},
                                     std::pair{std::string(positionXKey), std::string(positionYKey)}}) {
        const auto x = store_.integer(xKey);
        const auto y = store_.integer(yKey);
        if (x && y) return WidgetPosition{*x, *y};
    }
    return std::nullopt;
}

void WidgetDefaults::setPosition(WidgetFamily family, WidgetPosition position) const {
    store_.setInteger(widgetFamilyKey(positionXKey, family), position.x);
    store_.setInteger(widgetFamilyKey(positionYKey, family), position.y);
}

bool WidgetDefaults::opensAtLogin() const { return store_.boolean(openAtLoginKey).value_or(false); }

void WidgetDefaults::setOpensAtLogin(bool on) const { store_.setBoolean(openAtLoginKey, on); }

WidgetFamily startFamily(std::optional<std::string_view> argument, const WidgetDefaults& defaults) {
    if (argument) {
        if (const auto family = parseWidgetFamily(*argument)) return *family;
    }
    return defaults.family().value_or(WidgetFamily::small);
}

namespace WidgetAutostart {

namespace {

// The desktop's autostart folder in the home's configuration folder, as the environment sets it.
std::filesystem::path autostartFolder(const std::filesystem::path& home) {
    return HomeLayout::fromProcessEnvironment(home).baseFolder(home, BaseFolder::config) / "autostart";
}

} // namespace

std::filesystem::path entryURL(const std::filesystem::path& home, WidgetFamily family) {
    return autostartFolder(home) / ("com.corvane.widget." + std::string(toString(family)) + ".desktop");
}

std::filesystem::path unaskedEntryURL(const std::filesystem::path& home) {
    return autostartFolder(home) / "com.corvane.widget.desktop";
}

void install(const std::filesystem::path& home, const std::filesystem::path& program, WidgetFamily family) {
    const auto text = MenuAutostartEntry::text(program, CorvaneStatusWidget::displayName,
                                               CorvaneStatusWidget::desktopDescription,
                                               "--family " + std::string(toString(family)));
    if (!text) throw CorvaneError("The widget's path cannot be written into an autostart entry: " + program.string());
    StoreFile::writeAtomically(entryURL(home, family), *text);
}

void remove(const std::filesystem::path& entry) {
    std::error_code error;
    std::filesystem::remove(entry, error);
    if (error) throw FileOperationError("delete", entry, error.value());
}

} // namespace WidgetAutostart
} // namespace corvane::widget
