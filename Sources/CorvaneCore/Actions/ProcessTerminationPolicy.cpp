#include "CorvaneCore/Actions/ProcessTerminationPolicy.hpp"

#include <charconv>
#include <climits>

#include <unistd.h>

#include "CorvaneCore/Foundation/UnicodeText.hpp"

namespace corvane {

namespace {

bool hasMetadata(const ScanCandidate& candidate, const char* key, std::string_view expected) {
    const std::string* value = metadataValue(candidate, key);
    return value != nullptr && *value == expected;
}

// An optional sign followed by digits only.
std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return negative ? -value : value;
}

// Digits only.
std::optional<std::uint64_t> parseStartTimeTicks(std::string_view text) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

const std::vector<std::string>& MemoryPressureProcessTerminationPolicy::localAIProcessMarkers() {
    static const std::vector<std::string> markers = {
        "ollama", "lm studio", "lm-studio", "llama.cpp", "llama-server", "llama", "mlx",     "comfyui",
        "stable-diffusion", "text-generation-webui", "oobabooga", "invokeai", "qdrant", "chroma", "lancedb", "vllm"};
    return markers;
}

bool MemoryPressureProcessTerminationPolicy::isAllowedLocalAIProcessCommand(std::string_view command) {
    const std::string lowered = lowercased(command);
    for (const auto& marker : localAIProcessMarkers()) {
        if (lowered.find(marker) != std::string::npos) return true;
    }
    return false;
}

std::optional<std::string> MemoryPressureProcessTerminationPolicy::commandLine(const RunningProcess& process) {
    std::string line;
    for (const auto& argument : process.arguments) {
        if (!line.empty()) line += ' ';
        line += argument;
    }
    if (line.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
    return line;
}

std::optional<RunningProcess> MemoryPressureProcessTerminationPolicy::liveProcess(std::int64_t pid) const {
    if (!processes || pid < 1 || pid > INT_MAX) return std::nullopt;
    auto process = processes->process(static_cast<int>(pid));
    if (!process || !commandLine(*process)) return std::nullopt;
    return process;
}

std::optional<ProcessTerminationExecutionPlan> MemoryPressureProcessTerminationPolicy::plan(const ScanCandidate& candidate) const {
    if (candidate.module != CorvaneModule::siliconHealth || candidate.kind != CandidateKind::memoryPressure ||
        candidate.behavior != RemovalBehavior::terminateProcess) {
        return std::nullopt;
    }
    if (!hasMetadata(candidate, "terminationEligible", "true") ||
        !hasMetadata(candidate, "terminationPolicy", "local-ai-swap-pressure-confirmed") ||
        !hasMetadata(candidate, "localAIWorkload", "true") || !hasMetadata(candidate, "terminationSignal", "TERM")) {
        return std::nullopt;
    }
    const std::string* pidText = metadataValue(candidate, "pid");
    const auto pid = pidText ? parseWholeNumber(*pidText) : std::nullopt;
    if (!pid || *pid < 2 || *pid == static_cast<std::int64_t>(::getpid())) return std::nullopt;

    const std::string* recordedCommand = metadataValue(candidate, "processCommand");
    const std::string recorded = recordedCommand ? *recordedCommand : candidate.path.value_or(candidate.displayName);
    if (!isAllowedLocalAIProcessCommand(recorded)) return std::nullopt;

    const std::string* startText = metadataValue(candidate, "processStartTimeTicks");
    const auto recordedStart = startText ? parseStartTimeTicks(*startText) : std::nullopt;
    if (!recordedStart) return std::nullopt;

    const auto live = liveProcess(*pid);
    if (!live || live->startTimeTicks != *recordedStart || !isAllowedLocalAIProcessCommand(*commandLine(*live))) {
        return std::nullopt;
    }
    return ProcessTerminationExecutionPlan{*pid, "TERM", candidate.displayName, live->startTimeTicks};
}

} // namespace corvane
