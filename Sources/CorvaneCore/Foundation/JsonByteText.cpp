/*
 * Stores byte strings in JSON and reads their values back exactly. Each setter writes a UTF-8 form
 * under the key, and adds Base64 under a sibling key only when some value is not valid UTF-8. Each
 * reader loads the shown member first, then lets the sibling, if present, override it. Both sides
 * get the sibling's name from byteTextBytesKey, so changing it there would leave the exact bytes
 * of existing records unread.
 */
#include "CorvaneCore/Foundation/JsonByteText.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {

namespace {

std::string decodeBytesMember(const Json& object, const std::string& bytesKey) {
    const auto text = requireMember<std::string>(object, bytesKey.c_str());
    auto bytes = decodeBase64(text);
    if (!bytes) throw CorvaneError("Key \"" + bytesKey + "\" is not Base64.");
    return std::move(*bytes);
}

} // namespace

std::string byteTextBytesKey(const char* key) { return std::string(key) + "Base64"; }

void setByteTextMember(Json& object, const char* key, std::string_view bytes) {
    if (isValidUtf8(bytes)) {
        object[key] = std::string(bytes);
        return;
    }
    // The bytes 63 61 66 E9 are shown as "caf" plus U+FFFD, with "Y2Fm6Q==" as the sibling.
    object[key] = decodeUtf8Replacing(bytes);
    object[byteTextBytesKey(key)] = encodeBase64(bytes);
}

std::string requireByteText(const Json& object, const char* key) {
    // Read even when the sibling will replace it, so a record without the shown member fails.
    auto shown = requireMember<std::string>(object, key);
    const auto bytesKey = byteTextBytesKey(key);
    if (!hasMember(object, bytesKey.c_str())) return shown;
    return decodeBytesMember(object, bytesKey);
}

std::optional<std::string> optionalByteText(const Json& object, const char* key) {
    if (!hasMember(object, key)) return std::nullopt;
    // A member that is present but malformed still throws; it does not count as absent.
    return requireByteText(object, key);
}

void setByteTextMapMember(Json& object, const char* key, const std::map<std::string, std::string>& values) {
    Json shown = Json::object();
    Json exact = Json::object();
    for (const auto& [name, value] : values) {
        const std::string shownName = decodeUtf8Replacing(name);
        if (isValidUtf8(value)) {
            shown[shownName] = value;
        } else {
            shown[shownName] = decodeUtf8Replacing(value);
            // Filed under the shown name, not the raw one, because the reader matches entries by
            // that name. Valid values get no entry here.
            exact[shownName] = encodeBase64(value);
        }
    }
    object[key] = std::move(shown);
    if (!exact.empty()) object[byteTextBytesKey(key)] = std::move(exact);
}

std::map<std::string, std::string> requireByteTextMap(const Json& object, const char* key) {
    auto values = requireMember<std::map<std::string, std::string>>(object, key);
    const auto bytesKey = byteTextBytesKey(key);
    if (!hasMember(object, bytesKey.c_str())) return values;
    const auto exact = requireMember<std::map<std::string, std::string>>(object, bytesKey.c_str());
    for (const auto& [name, text] : exact) {
        // Decoding comes before the lookup, so bad Base64 throws even under a name the shown map
        // lacks.
        auto bytes = decodeBase64(text);
        if (!bytes) throw CorvaneError("Key \"" + bytesKey + "\" holds a value that is not Base64.");
        // Only values that exist in the shown map are replaced, so a stray entry adds nothing.
        if (auto found = values.find(name); found != values.end()) found->second = std::move(*bytes);
    }
    return values;
}

void setByteTextListMember(Json& object, const char* key, const std::vector<std::string>& values) {
    Json shown = Json::array();
    Json exact = Json::array();
    bool allText = true;
    for (const auto& value : values) {
        const bool text = isValidUtf8(value);
        allText = allText && text;
        shown.push_back(text ? value : decodeUtf8Replacing(value));
        // Valid values are encoded too, because the reader pairs the lists by position: three
        // values with one invalid give three entries.
        exact.push_back(encodeBase64(value));
    }
    object[key] = std::move(shown);
    // An empty list leaves allText true and gets no sibling.
    if (!allText) object[byteTextBytesKey(key)] = std::move(exact);
}

std::vector<std::string> requireByteTextList(const Json& object, const char* key) {
    auto values = requireMember<std::vector<std::string>>(object, key);
    const auto bytesKey = byteTextBytesKey(key);
    if (!hasMember(object, bytesKey.c_str())) return values;
    const auto exact = requireMember<std::vector<std::string>>(object, bytesKey.c_str());
    // The loop below indexes values by the length of exact, so a longer exact list would write
    // past the end.
    if (exact.size() != values.size()) throw CorvaneError("Key \"" + bytesKey + "\" does not match \"" + key + "\".");
    for (std::size_t i = 0; i < exact.size(); ++i) {
        auto bytes = decodeBase64(exact[i]);
        if (!bytes) throw CorvaneError("Key \"" + bytesKey + "\" holds a value that is not Base64.");
        values[i] = std::move(*bytes);
    }
    return values;
}

} // namespace corvane
