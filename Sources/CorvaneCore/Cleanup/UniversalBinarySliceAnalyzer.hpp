#pragma once

// Which architecture slices of an application's executable this machine cannot run, and whether
// thinning them away would be safe. The input is the architecture tool's text (or the file
// tool's description), the machine's architecture, the executable's size and its code-signature
// status; the result says what is kept, what could go, an estimate of the bytes, and why thinning
// is blocked when it is.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct UniversalBinarySliceAssessment {
    std::vector<std::string> architectures;           // known names found, in the order arm64e, arm64, x86_64, i386
    std::string currentArchitecture;                  // the machine's, as passed in
    std::vector<std::string> retainedArchitectures;   // found and runnable here, sorted
    std::vector<std::string> removableArchitectures;  // the others, sorted
    std::int64_t estimatedRemovableBytes = 0;
    bool currentArchitecturePresent = false;
    bool sliceRemovalSupported = false;
    // "current-architecture-missing" or "signed-binary-requires-rewrite-and-resign".
    std::optional<std::string> blockedReason;

    bool operator==(const UniversalBinarySliceAssessment&) const = default;
};

// Keys are the field names; "blockedReason" is left out when absent and optional when reading,
// every other key is required.
void to_json(Json& json, const UniversalBinarySliceAssessment& assessment);
void from_json(const Json& json, UniversalBinarySliceAssessment& assessment);

struct UniversalBinarySliceAnalyzer {
    static constexpr const char* currentArchitectureMissing = "current-architecture-missing";
    static constexpr const char* signedBinaryRequiresRewrite = "signed-binary-requires-rewrite-and-resign";

    // None when fewer than two known architectures are found or nothing is removable.
    // The estimate is removable count x size / architecture count (integer division), at least 1,
    // and 0 for a size of 0 or less. Thinning is blocked when nothing found runs here, and
    // otherwise when the signature status is exactly "valid".
    std::optional<UniversalBinarySliceAssessment> assessment(std::string_view architectureOutput,
                                                             const std::string& currentArchitecture,
                                                             std::int64_t executableSizeBytes,
                                                             std::string_view codeSignStatus) const;

    // The known names among the words of the text (anything but letters, marks, digits and "_"
    // separates words), in the fixed order arm64e, arm64, x86_64, i386. Other names are ignored.
    static std::vector<std::string> parseArchitectures(std::string_view output);

    // What runs on the machine's architecture: arm64e and arm64 run each other, anything else
    // only itself.
    static std::set<std::string> compatibleArchitectures(const std::string& currentArchitecture);
};

} // namespace corvane
