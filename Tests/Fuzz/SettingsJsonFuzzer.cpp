// The settings file is the user's and may have been edited by hand.
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

#include <nlohmann/json.hpp>
#include "JsonRecordFuzzing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzzing::fuzzJsonRecord(data, size,
                                     [](const nlohmann::json& json) { return corvane::decodeCorvaneSettings(json); });
    return 0;
}
