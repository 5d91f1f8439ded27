// Entries of the quarantine catalogue.
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"

#include <nlohmann/json.hpp>
#include "JsonRecordFuzzing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The lambda supplies the one part that differs between record types: how this JSON value
    // becomes a QuarantineRecord.
    corvane::fuzzing::fuzzJsonRecord(data, size,
                                     [](const nlohmann::json& json) { return json.get<corvane::QuarantineRecord>(); });
    return 0;
}
