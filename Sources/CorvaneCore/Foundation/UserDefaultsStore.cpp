/*
 * Reads and writes single keys of a JSON object file without keeping its content in memory.
 * Getters load the file again on each call through userDefaultsValue and then check the type of
 * the value found. Setters pass a small change function to changeUserDefaults, which runs it
 * inside StoreFile::update. The path is the only member, which is why even the setters are const.
 */
#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"

#include <nlohmann/json.hpp>

#include <utility>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {
namespace {

// Refuses valid JSON of another shape, such as an array, so the look-ups and changes by key can
// count on an object.
Json decodeUserDefaultsObject(const Json& json) {
    if (!json.is_object()) throw CorvaneError("The user defaults file does not hold a JSON object.");
    return json;
}

std::optional<Json> userDefaultsValue(const std::filesystem::path& url, std::string_view key) {
    auto document = StoreFile::load<Json>(url, UserDefaultsStore::maximumBytes, decodeUserDefaultsObject);
    if (!document.value) return std::nullopt;
    auto found = document.value->find(std::string(key));
    if (found == document.value->end()) return std::nullopt;
    return *found;
}

template <typename Change>
void changeUserDefaults(const std::filesystem::path& url, Change&& change) {
    StoreFile::update<Json>(url, UserDefaultsStore::maximumBytes, decodeUserDefaultsObject, [&](Json& object) {
        // A default-constructed Json is null, and erasing a key from null throws, so the change
        // starts from an empty object instead.
        if (!object.is_object()) object = Json::object();
        change(object);
    });
}

} // namespace

UserDefaultsStore::UserDefaultsStore(std::filesystem::path url) : url_(std::move(url)) {}

std::filesystem::path UserDefaultsStore::defaultURL(const CorvanePaths& paths) {
    return paths.applicationSupportDirectory() / "defaults.json";
}

std::optional<std::string> UserDefaultsStore::string(std::string_view key) const {
    auto value = userDefaultsValue(url_, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<bool> UserDefaultsStore::boolean(std::string_view key) const {
    auto value = userDefaultsValue(url_, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

void UserDefaultsStore::setString(std::string_view key, std::string_view value) const {
    changeUserDefaults(url_, [&](Json& object) { object[std::string(key)] = std::string(value); });
}

void UserDefaultsStore::setBoolean(std::string_view key, bool value) const {
    changeUserDefaults(url_, [&](Json& object) { object[std::string(key)] = value; });
}

std::optional<std::int64_t> UserDefaultsStore::integer(std::string_view key) const {
    auto value = userDefaultsValue(url_, key);
    if (!value || !(value->is_number_integer())) return std::nullopt;
    // The JSON library counts unsigned numbers as integers too, and converting a large one would
    // wrap: 9223372036854775808 would come back negative. Such values read as absent.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    return value->get<std::int64_t>();
}

void UserDefaultsStore::setInteger(std::string_view key, std::int64_t value) const {
    changeUserDefaults(url_, [&](Json& object) { object[std::string(key)] = value; });
}

void UserDefaultsStore::remove(std::string_view key) const {
    // Erasing a key that isn't there does nothing and is no error, but the call still goes through
    // StoreFile::update.
    changeUserDefaults(url_, [&](Json& object) { object.erase(std::string(key)); });
}

std::string UserDefaultsStore::appearance() const {
    return string(appearanceKey).value_or(std::string(defaultAppearance));
}

bool UserDefaultsStore::hasCompletedOnboarding() const {
    return boolean(hasCompletedOnboardingKey).value_or(false);
}

} // namespace corvane
