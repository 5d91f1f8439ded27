#include "CorvaneCore/Scan/VellScanControlState.hpp"

#include <nlohmann/json.hpp>

namespace corvane {

void to_json(Json& json, const VellScanControlState& state) {
    json = Json{
        {"isScanning", state.isScanning},
        {"isPaused", state.isPaused},
        {"cancellationRequested", state.cancellationRequested},
        {"actionExecutionPaused", state.actionExecutionPaused},
    };
}

VellScanControlState decodeVellScanControlState(const Json& json) {
    return VellScanControlState(requireMember<bool>(json, "isScanning"), requireMember<bool>(json, "isPaused"),
                                requireMember<bool>(json, "cancellationRequested"),
                                requireMember<bool>(json, "actionExecutionPaused"));
}

} // namespace corvane
