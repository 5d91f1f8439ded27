#include "CorvaneCore/Platform/PropertyListReader.hpp"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/Base64.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Platform/PlistLibrary.hpp"
#include "CorvaneCore/Platform/PropertyListStructureCheck.hpp"

namespace corvane {

namespace {

// Property-list dates count from 2001-01-01T00:00:00Z.
constexpr long long kReferenceDateUnixSeconds = 978307200;

struct PlistFree {
    void operator()(plist_t node) const { plistLibrary()->free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

std::optional<PropertyListValue> convert(const PlistLibrary& plist, plist_t node, int depth) {
    if (!node || depth > PropertyListReader::maximumNesting) return std::nullopt;
    PropertyListValue value;
    switch (plist.get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t flag = 0;
        plist.get_bool_val(node, &flag);
        value.storage = flag != 0;
        return value;
    }
    case PLIST_UINT: {
        std::uint64_t raw = 0;
        plist.get_uint_val(node, &raw);
        // libplist keeps negative integers in two's complement.
        value.storage = static_cast<std::int64_t>(raw);
        return value;
    }
    case PLIST_REAL: {
        double real = 0;
        plist.get_real_val(node, &real);
        value.storage = real;
        return value;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char* text = plist.get_string_ptr(node, &length);
        value.storage = text ? std::string(text, static_cast<std::size_t>(length)) : std::string();
        return value;
    }
    case PLIST_DATE: {
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
        plist.get_date_val(node, &seconds, &microseconds);
        auto instant = std::chrono::system_clock::time_point(
            std::chrono::seconds(kReferenceDateUnixSeconds + seconds) + std::chrono::microseconds(microseconds));
        value.storage = PropertyListDate{instant};
        return value;
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist.get_data_ptr(node, &length);
        value.storage = PropertyListData{bytes ? std::string(bytes, static_cast<std::size_t>(length)) : std::string()};
        return value;
    }
    case PLIST_ARRAY: {
        PropertyListArray items;
        std::uint32_t count = plist.array_get_size(node);
        items.reserve(count);
        for (std::uint32_t index = 0; index < count; ++index) {
            auto item = convert(plist, plist.array_get_item(node, index), depth + 1);
            if (!item) return std::nullopt;
            items.push_back(std::move(*item));
        }
        value.storage = std::move(items);
        return value;
    }
    case PLIST_DICT: {
        PropertyListDictionary entries;
        plist_dict_iter iterator = nullptr;
        plist.dict_new_iter(node, &iterator);
        if (!iterator) return std::nullopt;
        std::unique_ptr<void, void (*)(void*)> guard(iterator, std::free);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist.dict_next_item(node, iterator, &key, &item);
            if (!key) break;
            std::string name(key);
            std::free(key);
            auto converted = convert(plist, item, depth + 1);
            if (!converted) return std::nullopt;
            entries.insert_or_assign(std::move(name), std::move(*converted));
        }
        value.storage = std::move(entries);
        return value;
    }
    case PLIST_UID: {
        std::uint64_t uid = 0;
        plist.get_uid_val(node, &uid);
        value.storage = static_cast<std::int64_t>(uid);
        return value;
    }
    default:
        return std::nullopt;
    }
}

constexpr std::string_view kBinaryMagic = "bplist";

// XML begins (after an optional byte-order mark and white space) with "<" followed by markup.
// The old text form may begin with "<" too, for a data value: there everything up to ">" is hex
// digits and white space.
bool looksLikeXml(std::string_view bytes) {
    using PropertyListReader::utf8ByteOrderMark;
    if (bytes.substr(0, utf8ByteOrderMark.size()) == utf8ByteOrderMark) bytes.remove_prefix(utf8ByteOrderMark.size());
    std::size_t start = 0;
    while (start < bytes.size() && isAsciiWhitespace(bytes[start])) ++start;
    if (start >= bytes.size() || bytes[start] != '<') return false;
    for (std::size_t index = start + 1; index < bytes.size(); ++index) {
        const char c = bytes[index];
        if (c == '>') return false;
        if (!std::isxdigit(static_cast<unsigned char>(c)) && !isAsciiWhitespace(c)) return true;
    }
    return true;
}

std::optional<PropertyListValue> converted(const PlistLibrary& plist, plist_t root, const char* failure,
                                          std::string& errorDescription) {
    if (!root) {
        errorDescription = failure;
        return std::nullopt;
    }
    PlistHandle handle(root);
    auto value = convert(plist, root, 0);
    if (!value) errorDescription = "The property list holds a value that cannot be read.";
    return value;
}

} // namespace

const PropertyListValue* PropertyListValue::member(std::string_view key) const {
    const auto* entries = dictionary();
    if (!entries) return nullptr;
    auto it = entries->find(std::string(key));
    return it == entries->end() ? nullptr : &it->second;
}

Json PropertyListValue::toJson() const {
    return std::visit(
        [](const auto& item) -> Json {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, PropertyListDate>) {
                return formatISO8601(std::chrono::time_point_cast<std::chrono::system_clock::duration>(item.instant));
            } else if constexpr (std::is_same_v<T, PropertyListData>) {
                return encodeBase64(item.bytes);
            } else if constexpr (std::is_same_v<T, PropertyListArray>) {
                Json array = Json::array();
                for (const auto& element : item) array.push_back(element.toJson());
                return array;
            } else if constexpr (std::is_same_v<T, PropertyListDictionary>) {
                Json object = Json::object();
                for (const auto& [key, element] : item) object[key] = element.toJson();
                return object;
            } else {
                return Json(item);
            }
        },
        storage);
}

namespace PropertyListReader {

std::optional<PropertyListValue> parse(std::string_view bytes) {
    std::string ignored;
    return parse(bytes, ignored);
}

std::optional<PropertyListValue> parse(std::string_view bytes, std::string& errorDescription) {
    errorDescription.clear();
    if (bytes.empty()) {
        errorDescription = "The data is empty, so it is not a property list.";
        return std::nullopt;
    }
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
        errorDescription = "The data is too large to be a property list.";
        return std::nullopt;
    }
    // libplist is handed only what the structure checks pass: it recurses per nesting level,
    // asserts on NUL characters in keys and expands shared binary objects once per reference.
    const bool binary = bytes.substr(0, kBinaryMagic.size()) == kBinaryMagic;
    if (binary || looksLikeXml(bytes)) {
        const char* failure =
            binary ? "The data is not a valid binary property list." : "The data is not a valid XML property list.";
        // libplist refuses the byte-order mark that text may begin with.
        if (!binary && bytes.starts_with(utf8ByteOrderMark)) bytes.remove_prefix(utf8ByteOrderMark.size());
        if (binary ? PropertyListStructureCheck::binaryProblem(bytes) : PropertyListStructureCheck::xmlProblem(bytes)) {
            errorDescription = failure;
            return std::nullopt;
        }
        const PlistLibrary* plist = plistLibrary();
        if (plist == nullptr) {
            errorDescription = kPlistLibraryMissing;
            return std::nullopt;
        }
        plist_t root = nullptr;
        (binary ? plist->from_bin : plist->from_xml)(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
        return converted(*plist, root, failure, errorDescription);
    }
    return parseOldStyle(bytes, errorDescription);
}

std::optional<PropertyListValue> read(const std::filesystem::path& path, std::int64_t maximumBytes) {
    std::string bytes;
    try {
        bytes = BoundedDataReader::read(path, maximumBytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return parse(bytes);
}

} // namespace PropertyListReader

} // namespace corvane
