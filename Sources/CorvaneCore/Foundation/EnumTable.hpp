#pragma once

// One raw-value table per enumeration: the text each case is written as, and back.
//
//   inline constexpr EnumTable<Color, 2> kColorNames{{{{Color::red, "red"}, {Color::blue, "blue"}}}};
//   std::string_view toString(Color c) { return kColorNames.name(c); }
//   std::optional<Color> parseColor(std::string_view s) { return kColorNames.parse(s); }
//
// CORVANE_JSON_ENUM(Color, kColorNames) adds nlohmann to_json/from_json; decoding an unknown
// raw value throws CorvaneError, which makes the whole containing document unreadable.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

template <typename E, std::size_t N>
struct EnumTable {
    std::array<std::pair<E, std::string_view>, N> entries;

    constexpr std::string_view name(E value) const {
        for (const auto& [e, text] : entries) {
            if (e == value) return text;
        }
        return {};
    }

    constexpr std::optional<E> parse(std::string_view text) const {
        for (const auto& [e, raw] : entries) {
            if (raw == text) return e;
        }
        return std::nullopt;
    }

    // Cases in declaration order of the table (the order the product lists them in).
    constexpr std::array<E, N> allCases() const {
        std::array<E, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = entries[i].first;
        return out;
    }
};

} // namespace corvane

// Templates over the JSON type (always nlohmann::json), so that a header declaring an enumeration
// needs only <nlohmann/json_fwd.hpp>; they are more specialised than nlohmann's own enum-as-number
// conversions, which they therefore replace.
#define CORVANE_JSON_ENUM(EnumType, table)                                                          \
    template <typename BasicJsonType>                                                               \
    void to_json(BasicJsonType& j, const EnumType& value) { j = std::string(table.name(value)); }  \
    template <typename BasicJsonType>                                                               \
    void from_json(const BasicJsonType& j, EnumType& value) {                                       \
        if (!j.is_string()) throw ::corvane::CorvaneError("Expected text for " #EnumType ".");     \
        const auto& text = j.template get_ref<const std::string&>();                               \
        auto parsed = table.parse(text);                                                           \
        if (!parsed) {                                                                              \
            throw ::corvane::CorvaneError("Unknown " #EnumType " value \"" + text + "\".");         \
        }                                                                                           \
        value = *parsed;                                                                            \
    }
