// Property lists of other programs: preference files, launch items, bundles' Info.plist. The
// reader must refuse anything it cannot decode and never crash, whatever the form (the seed
// corpus of each target steers it to binary, XML or the old text form). Whatever it decodes must
// also be safe to show as JSON.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Platform/PropertyListReader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
#ifdef CORVANE_FUZZ_OLD_STYLE
    auto value = corvane::PropertyListReader::parseOldStyle(bytes, error);
#else
    auto value = corvane::PropertyListReader::parse(bytes, error);
#endif
    if (value) {
        try {
            (void)value->toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } catch (const std::exception&) {
            // Dates outside the years JSON text can hold are refused by the formatter.
        }
    } else if (error.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    return 0;
}
