// Signed safety-rule bundles arrive from the network; they are decoded before the signature is
// checked, so the decoder sees whatever a server sends.
#include "CorvaneCore/Safety/SafetyRules.hpp"

#include <nlohmann/json.hpp>
#include "CorvaneCore/Safety/SignedContent.hpp"
#include "JsonRecordFuzzing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Envelope = corvane::SignedEnvelope<corvane::SafetyRulePayload>;
    corvane::fuzzing::fuzzJsonRecord(data, size, [](const nlohmann::json& json) { return json.get<Envelope>(); });
    return 0;
}
