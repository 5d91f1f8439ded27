// Scan reports are stored and read back by the app and the menu-bar agent.
#include "CorvaneCore/Foundation/ScanRecords.hpp"

#include <nlohmann/json.hpp>
#include "JsonRecordFuzzing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzzing::fuzzJsonRecord(data, size, [](const nlohmann::json& json) { return json.get<corvane::ScanReport>(); });
    return 0;
}
