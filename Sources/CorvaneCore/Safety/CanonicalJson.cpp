#include "CorvaneCore/Safety/CanonicalJson.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/Utf8Decoding.hpp"

namespace corvane {

namespace {

void writeString(const std::string& text, std::string& out) {
    if (!isValidUtf8(text)) throw CorvaneError("Signed content holds text that is not valid UTF-8.");
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
        case '"': out.append("\\\""); continue;
        case '\\': out.append("\\\\"); continue;
        case '/': out.append("\\/"); continue;
        case '\b': out.append("\\b"); continue;
        case '\f': out.append("\\f"); continue;
        case '\n': out.append("\\n"); continue;
        case '\r': out.append("\\r"); continue;
        case '\t': out.append("\\t"); continue;
        default: break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out.append(escape);
        } else {
            out.push_back(c); // multi-byte characters pass through byte by byte
        }
    }
    out.push_back('"');
}

void write(const Json& value, std::string& out) {
    switch (value.type()) {
    case Json::value_t::null: out.append("null"); return;
    case Json::value_t::boolean: out.append(value.get<bool>() ? "true" : "false"); return;
    case Json::value_t::number_integer: out.append(std::to_string(value.get<std::int64_t>())); return;
    case Json::value_t::number_unsigned: out.append(std::to_string(value.get<std::uint64_t>())); return;
    case Json::value_t::number_float: {
        const double number = value.get<double>();
        if (!std::isfinite(number)) throw CorvaneError("Signed content holds a number that is not finite.");
        out.append(value.dump());
        return;
    }
    case Json::value_t::string: writeString(value.get_ref<const std::string&>(), out); return;
    case Json::value_t::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& element : value) {
            if (!first) out.push_back(',');
            first = false;
            write(element, out);
        }
        out.push_back(']');
        return;
    }
    case Json::value_t::object: {
        // nlohmann::json keeps members in a std::map<std::string, ...>: ascending byte order.
        out.push_back('{');
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out.push_back(',');
            first = false;
            writeString(key, out);
            out.push_back(':');
            write(member, out);
        }
        out.push_back('}');
        return;
    }
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    throw CorvaneError("Signed content holds a value that has no JSON text form.");
}

} // namespace

std::string encodeCanonicalJson(const Json& value) {
    std::string out;
    write(value, out);
    return out;
}

} // namespace corvane
