// Signed app-update manifests arrive from the network and are decoded before the signature check.
#include "CorvaneCore/Safety/AppUpdateManifest.hpp"

#include <nlohmann/json.hpp>
#include "CorvaneCore/Safety/SignedContent.hpp"
#include "JsonRecordFuzzing.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using Envelope = corvane::SignedEnvelope<corvane::AppUpdateManifestPayload>;
    corvane::fuzzing::fuzzJsonRecord(data, size, [](const nlohmann::json& json) { return json.get<Envelope>(); });
    return 0;
}
