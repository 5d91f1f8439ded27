#include "CorvaneCore/Foundation/SettingsStore.hpp"

#include <nlohmann/json.hpp>
#include <utility>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleCatalog.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

SettingsStore::SettingsStore(std::filesystem::path url) : SettingsStore(std::move(url), HomeLayoutKind::macOS) {}

SettingsStore::SettingsStore(std::filesystem::path url, HomeLayoutKind layout) : url_(std::move(url)), layout_(layout) {}

CorvaneSettings SettingsStore::load() const { return read().settings; }

SettingsStore::Reading SettingsStore::read() const {
    const auto layout = layout_;
    auto document = StoreFile::load<CorvaneSettings>(url_, maximumBytes,
                                                     [layout](const Json& json) { return decodeCorvaneSettings(json, layout); });
    if (document.value) return {std::move(*document.value), false};
    return {CorvaneSettings::defaults(layout_), document.state == StoreFile::State::unusable};
}

std::optional<std::filesystem::path> SettingsStore::save(const CorvaneSettings& settings) const {
    CorvaneSettings copy = settings;
    copy.preferredLocaleIdentifier = CorvaneLocaleCatalog::resolvedIdentifier(copy.preferredLocaleIdentifier);
    const std::string bytes = StoreFile::encodeDocument(Json(copy));
    auto movedAside = StoreFile::moveAsideIfUnusable(url_, maximumBytes, [](const Json& json) {
        (void)decodeCorvaneSettings(json);
        return true;
    });
    StoreFile::writeAtomically(url_, bytes);
    return movedAside;
}

} // namespace corvane
