// Classification of a process by its command line: local AI server, virtual machine, browser,
// developer tool or other; its short display name, the advice for its kind, and whether it is one
// of the product's own processes. Substring tests are plain containment on the ASCII-lowered line.

#include <algorithm>
#include <array>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/PlatformTerms.hpp"
#include "CorvaneCore/Monitoring/AppleSiliconHealthScanner.hpp"

namespace corvane {

namespace {

template <std::size_t N>
bool workloadContainsAny(std::string_view lower, const std::array<std::string_view, N>& terms) {
    return std::any_of(terms.begin(), terms.end(),
                       [&](std::string_view term) { return lower.find(term) != std::string_view::npos; });
}

bool workloadContains(std::string_view lower, std::string_view term) { return lower.find(term) != std::string_view::npos; }

// The first blank-separated word, or the whole line when it has none.
std::string_view workloadExecutable(std::string_view command) {
    const auto space = command.find(' ');
    return space == std::string_view::npos ? command : command.substr(0, space);
}

std::vector<std::string_view> workloadSlashPieces(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

constexpr std::array<std::string_view, 16> kLikelyLocalAITerms = {
    "ollama", "lm studio", "lm-studio", "llama",    "mlx",       "comfyui",   "stable-diffusion",      "invokeai",
    "qdrant", "chroma",    "lancedb",   "vllm",     "text-generation-webui", "oobabooga", "koboldcpp", "jan.ai"};

constexpr std::array<std::string_view, 16> kTerminableLocalAITerms = {
    "ollama",  "lm studio", "lm-studio", "llama.cpp", "llama-server", "comfyui", "stable-diffusion", "text-generation-webui",
    "oobabooga", "invokeai", "qdrant",   "chroma",    "lancedb",      "vllm",    "koboldcpp",        "jan.ai"};

constexpr std::array<std::string_view, 6> kPythonLocalAITerms = {"comfyui", "stable-diffusion", "invokeai",
                                                                 "llama",   "mlx",              "vllm"};

constexpr std::array<std::string_view, 5> kVirtualizationTerms = {"vmware", "virtualbox", "parallels", "qemu",
                                                                  "virtualization.framework"};
constexpr std::array<std::string_view, 4> kBrowserTerms = {"chrome", "safari", "firefox", "edge"};
constexpr std::array<std::string_view, 3> kDeveloperTerms = {"xcode", "sourcekit", "swift"};

constexpr std::array<std::string_view, 4> kOwnExecutableNames = {"corvane", "corvaneapp", "corvanemenu",
                                                                 "corvanehelper"};

} // namespace

bool AppleSiliconHealthScanner::isLikelyLocalAIWorkload(std::string_view command) {
    return workloadContainsAny(asciiLowercased(command), kLikelyLocalAITerms);
}

bool AppleSiliconHealthScanner::isTerminableLocalAIWorkload(std::string_view command) {
    const std::string lower = asciiLowercased(command);
    if (workloadContainsAny(lower, kTerminableLocalAITerms)) return true;
    if (workloadContains(lower, "python")) return workloadContainsAny(lower, kPythonLocalAITerms);
    return false;
}

bool AppleSiliconHealthScanner::isCorvaneProcess(std::string_view command) {
    const std::string lower = asciiLowercased(command);
    if (workloadContains(lower, "/corvane.app/contents/macos/")) return true;
    const auto pieces = workloadSlashPieces(workloadExecutable(command));
    if (!pieces.empty()) {
        const std::string name = asciiLowercased(pieces.back());
        if (std::find(kOwnExecutableNames.begin(), kOwnExecutableNames.end(), name) != kOwnExecutableNames.end()) {
            return true;
        }
    }
    return workloadContains(lower, "/corvane/.build/") &&
           (workloadContains(lower, "/debug/corvane") || workloadContains(lower, "/release/corvane"));
}

std::string AppleSiliconHealthScanner::workloadKind(std::string_view command) {
    const std::string lower = asciiLowercased(command);
    if (workloadContainsAny(lower, kLikelyLocalAITerms)) return "local-ai";
    if (workloadContainsAny(lower, kVirtualizationTerms)) return "virtualization";
    if (workloadContainsAny(lower, kBrowserTerms)) return "browser";
    if (workloadContainsAny(lower, kDeveloperTerms)) return "developer";
    return "process";
}

std::string AppleSiliconHealthScanner::recommendedControl(std::string_view workloadKind, HomeLayoutKind layout) {
    if (workloadKind == "local-ai") {
        return "Close idle model servers, reduce context length or batch size, unload unused models, and prefer smaller "
               "quantized models when swap grows.";
    }
    if (workloadKind == "virtualization") {
        return "Lower VM memory allocation or shut down unused VMs before running local model workloads.";
    }
    if (workloadKind == "browser") return "Close memory-heavy tabs and web apps while local models are running.";
    if (workloadKind == "developer") {
        return "Stop inactive builds, " + std::string(PlatformTerms(layout)[PlatformTerm::simulators]) +
               ", and indexing jobs before large model inference.";
    }
    return "Quit or reconfigure this workload if it is idle and swap pressure is sustained.";
}

std::string AppleSiliconHealthScanner::processDisplayName(std::string_view command) {
    const std::string lower = asciiLowercased(command);
    if (workloadContains(lower, "virtualization.framework")) return "Virtualization";
    if (workloadContains(lower, "next-server")) return "Next.js dev server";
    for (const auto piece : workloadSlashPieces(command)) {
        if (piece.ends_with(".app")) return std::string(piece.substr(0, piece.size() - 4));
    }
    const std::string_view executable = workloadExecutable(command);
    const auto pieces = workloadSlashPieces(executable);
    const std::string name(pieces.empty() ? executable : pieces.back());
    if (name == "X" && workloadContains(lower, "framework")) {
        for (std::size_t index = pieces.size(); index-- > 1;) {
            if (pieces[index].ends_with(".framework")) {
                return std::string(pieces[index].substr(0, pieces[index].size() - 10));
            }
        }
        return "Framework process";
    }
    return name.empty() ? "Process" : name;
}

} // namespace corvane
