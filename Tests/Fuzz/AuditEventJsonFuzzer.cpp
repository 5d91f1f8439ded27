// Audit log entries of file actions.
#include "CorvaneCore/Actions/ActionAuditEvent.hpp"

#include <nlohmann/json.hpp>
#include "JsonRecordFuzzing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A throw from get counts as a refusal and ends the run quietly; a failed round trip traps.
    corvane::fuzzing::fuzzJsonRecord(data, size,
                                     [](const nlohmann::json& json) { return json.get<corvane::ActionAuditEvent>(); });
    return 0;
}
