/*
 * Turns an architecture listing into a verdict on which slices could be removed. The text is cut
 * into whole words and matched against a fixed list, the names found are split by what the machine
 * can run, and the size estimate and blocking reason follow from that split. No state is kept
 * between calls, so the result depends on the arguments alone. The JSON functions at the end write
 * and read that result.
 */
#include "CorvaneCore/Cleanup/UniversalBinarySliceAnalyzer.hpp"

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"

namespace corvane {

namespace {

// The order here is the order of parseArchitectures' result, whatever order the text uses.
constexpr std::array<std::string_view, 4> kKnownArchitectures = {"arm64e", "arm64", "x86_64", "i386"};

// Letters, marks and numbers of any script, and "_".
bool isWordCharacter(UChar32 c) {
    // Needs its own test because Unicode classes "_" as punctuation; without it "x86_64" would
    // break into "x86" and "64" and never match.
    if (c == '_') return true;
    // U8_NEXT reports malformed UTF-8 as a negative value, which thus acts as a separator.
    if (c < 0) return false;
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

} // namespace

// Matching whole words keeps "arm64e" from also counting as "arm64". Collecting them in a set
// means a name repeated in the text is found once.
std::vector<std::string> UniversalBinarySliceAnalyzer::parseArchitectures(std::string_view output) {
    // The transparent comparator lets the lookup below use a string_view without building a
    // string.
    std::set<std::string, std::less<>> words;
    const auto* bytes = reinterpret_cast<const uint8_t*>(output.data());
    // ICU's offsets are 32-bit, so text beyond INT32_MAX bytes is ignored.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(output.size(), INT32_MAX));
    std::string word;
    for (int32_t offset = 0; offset < length;) {
        const int32_t start = offset;
        UChar32 c;
        // Moves offset past the whole character, so start to offset spans its original bytes,
        // which are copied unchanged.
        U8_NEXT(bytes, offset, length, c);
        if (isWordCharacter(c)) {
            word.append(output.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
        } else if (!word.empty()) {
            words.insert(std::move(word));
            // A moved-from string has unspecified contents, so it is cleared before the next word
            // begins.
            word.clear();
        }
    }
    // Adds the last word when the text ends without a separator.
    if (!word.empty()) words.insert(std::move(word));

    std::vector<std::string> found;
    for (const auto name : kKnownArchitectures) {
        if (words.find(name) != words.end()) found.emplace_back(name);
    }
    return found;
}

std::set<std::string> UniversalBinarySliceAnalyzer::compatibleArchitectures(const std::string& currentArchitecture) {
    if (currentArchitecture == "arm64e" || currentArchitecture == "arm64") return {"arm64e", "arm64"};
    return {currentArchitecture};
}

std::optional<UniversalBinarySliceAssessment> UniversalBinarySliceAnalyzer::assessment(
    std::string_view architectureOutput, const std::string& currentArchitecture, std::int64_t executableSizeBytes,
    std::string_view codeSignStatus) const {
    auto architectures = parseArchitectures(architectureOutput);
    if (architectures.size() < 2) return std::nullopt;

    const auto runnable = compatibleArchitectures(currentArchitecture);
    UniversalBinarySliceAssessment result;
    for (const auto& name : architectures) {
        (runnable.count(name) ? result.retainedArchitectures : result.removableArchitectures).push_back(name);
    }
    // Happens when everything found runs here, for example arm64e with arm64 on an arm64 machine.
    if (result.removableArchitectures.empty()) return std::nullopt;
    // Sorting by text puts "arm64" before "arm64e", the reverse of the order in architectures.
    std::sort(result.retainedArchitectures.begin(), result.retainedArchitectures.end());
    std::sort(result.removableArchitectures.begin(), result.removableArchitectures.end());

    if (executableSizeBytes > 0) {
        // Divide before multiplying where needed so that no product of two large sizes overflows.
        const auto removable = static_cast<std::int64_t>(result.removableArchitectures.size());
        const auto total = static_cast<std::int64_t>(architectures.size());
        // Equals size x removable / total without forming the large product. For 101 bytes, 3
        // slices and 2 removable: 33 x 2 = 66, plus (2 x 2) / 3 = 1, gives 67, the same as 202 /
        // 3.
        const std::int64_t estimate = (executableSizeBytes / total) * removable +
                                      ((executableSizeBytes % total) * removable) / total;
        // One byte with 1 of 2 slices removable would round to 0; it is raised to 1, so that 0
        // stands only for a size of 0 or less.
        result.estimatedRemovableBytes = std::max<std::int64_t>(1, estimate);
    }

    // Moved only now, because the estimate above still needs the count.
    result.architectures = std::move(architectures);
    result.currentArchitecture = currentArchitecture;
    result.currentArchitecturePresent = !result.retainedArchitectures.empty();
    // A missing architecture is tested first and so hides the signature reason when both apply.
    if (!result.currentArchitecturePresent) {
        result.blockedReason = currentArchitectureMissing;
    } else if (codeSignStatus == "valid") {
        result.blockedReason = signedBinaryRequiresRewrite;
    }
    result.sliceRemovalSupported = !result.blockedReason;
    return result;
}

void to_json(Json& json, const UniversalBinarySliceAssessment& assessment) {
    json = Json{
        {"architectures", assessment.architectures},
        {"currentArchitecture", assessment.currentArchitecture},
        {"retainedArchitectures", assessment.retainedArchitectures},
        {"removableArchitectures", assessment.removableArchitectures},
        {"estimatedRemovableBytes", assessment.estimatedRemovableBytes},
        {"currentArchitecturePresent", assessment.currentArchitecturePresent},
        {"sliceRemovalSupported", assessment.sliceRemovalSupported},
    };
    if (assessment.blockedReason) json["blockedReason"] = *assessment.blockedReason;
}

// Fills a local value and assigns it at the end, so a read that throws partway leaves the caller's
// object unchanged.
void from_json(const Json& json, UniversalBinarySliceAssessment& assessment) {
    UniversalBinarySliceAssessment decoded;
    decoded.architectures = requireMember<std::vector<std::string>>(json, "architectures");
    decoded.currentArchitecture = requireMember<std::string>(json, "currentArchitecture");
    decoded.retainedArchitectures = requireMember<std::vector<std::string>>(json, "retainedArchitectures");
    decoded.removableArchitectures = requireMember<std::vector<std::string>>(json, "removableArchitectures");
    decoded.estimatedRemovableBytes = requireInt64(json, "estimatedRemovableBytes");
    decoded.currentArchitecturePresent = requireMember<bool>(json, "currentArchitecturePresent");
    decoded.sliceRemovalSupported = requireMember<bool>(json, "sliceRemovalSupported");
    decoded.blockedReason = optionalMember<std::string>(json, "blockedReason");
    assessment = std::move(decoded);
}

} // namespace corvane
