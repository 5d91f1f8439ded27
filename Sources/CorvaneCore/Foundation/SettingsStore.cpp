#include "CorvaneCore/Foundation/SettingsStore.hpp"

#include <utility>

#include "CorvaneCore/Foundation/LocaleCatalog.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

SettingsStore::SettingsStore(std::filesystem::path url) : url_(std::move(url)) {}

CorvaneSettings SettingsStore::load() const {
    auto document = StoreFile::load<CorvaneSettings>(url_, maximumBytes, decodeCorvaneSettings);
    if (document.value) return std::move(*document.value);
    return CorvaneSettings{};
}

void SettingsStore::save(const CorvaneSettings& settings) const {
    CorvaneSettings copy = settings;
    copy.preferredLocaleIdentifier = CorvaneLocaleCatalog::resolvedIdentifier(copy.preferredLocaleIdentifier);
    std::string bytes;
    try {
        bytes = encodePrettyJson(Json(copy));
    } catch (const Json::exception& error) {
        // Text that is not valid UTF-8 (a path with foreign bytes) cannot be written as JSON.
        throw CorvaneError(std::string("The settings could not be encoded: ") + error.what());
    }
    StoreFile::moveAsideIfUnusable(url_, maximumBytes, [](const Json& json) {
        (void)decodeCorvaneSettings(json);
        return true;
    });
    StoreFile::writeAtomically(url_, bytes);
}

} // namespace corvane
