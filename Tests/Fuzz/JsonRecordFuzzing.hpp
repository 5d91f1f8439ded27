#pragma once

// The body every JSON record fuzz target shares: bytes from outside are parsed as JSON and decoded
// into the record. Decoding may refuse (by throwing), but it must never crash, and whatever it
// accepts must survive being written and read back unchanged, or a store rewritten by us would
// lose what it held.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane::fuzzing {

[[noreturn]] inline void fail(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::fflush(stderr);
    __builtin_trap();
}

// Decode is a callable (const nlohmann::json&) -> Record that throws when it refuses.
// (The JSON type depends on Decode so that this header needs only json_fwd; each target's source
// includes the whole library.)
template <typename Decode>
void fuzzJsonRecord(const std::uint8_t* data, std::size_t size, Decode decode) {
    using JsonValue = DependentJson<Decode>;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The parse every reader of outside JSON uses, nesting limit included.
    auto json = parseOutsideJson<JsonValue>(text, /*allowExceptions=*/false);
    if (json.is_discarded()) return;
    using Record = decltype(decode(json));
    Record record;
    try {
        record = decode(json);
    } catch (const std::exception&) {
        return;
    }
    JsonValue written;
    try {
        written = record;
    } catch (const std::exception&) {
        fail("a decoded record cannot be encoded again");
    }
    Record again;
    try {
        again = decode(JsonValue::parse(written.dump()));
    } catch (const std::exception&) {
        fail("an encoded record cannot be decoded again");
    }
    if constexpr (std::equality_comparable<Record>) {
        if (!(again == record)) fail("a record changed on its way through encoding and decoding");
    }
}

} // namespace corvane::fuzzing
