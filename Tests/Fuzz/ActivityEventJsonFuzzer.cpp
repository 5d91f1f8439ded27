// Activity log entries, shared by every program that appends to the log.
#include "CorvaneCore/Foundation/ActivityEvent.hpp"

#include <nlohmann/json.hpp>
#include "JsonRecordFuzzing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    corvane::fuzzing::fuzzJsonRecord(data, size,
                                     [](const nlohmann::json& json) { return json.get<corvane::ActivityEvent>(); });
    return 0;
}
