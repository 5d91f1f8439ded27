#pragma once

// Which running process a swap-pressure finding may stop, and how: the terminate signal, to a
// local AI process only. The finding's metadata must carry the confirmed termination policy, the
// pid must be at least 2 and not this program's own, and both the recorded command line and the
// live one (read again from /proc at planning time) must name a local AI tool. A pid may be
// reused between the scan and the user's confirmation, so the finding records the start time of
// the process it saw ("processStartTimeTicks") and the live process must have that same start
// time: a finding without it, or a pid now held by a process started at another time, gets no
// plan. The plan keeps the start time, so the signal step can tell a pid reused after planning
// from the process that was planned for (ProcessSignalling).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {

struct ProcessTerminationExecutionPlan {
    std::int64_t pid = 0;
    std::string signal = "TERM";  // signal name without "SIG"; plans always carry "TERM"
    std::string displayName;      // the candidate's display name
    // Start time (clock ticks after boot, /proc/<pid>/stat) of the process the plan was made for.
    std::uint64_t startTimeTicks = 0;

    bool operator==(const ProcessTerminationExecutionPlan&) const = default;
};

struct MemoryPressureProcessTerminationPolicy {
    // Where live processes are read; the real /proc unless a test substitutes a list.
    std::shared_ptr<const RunningProcessListing> processes = std::make_shared<ProcRunningProcesses>();

    // A plan only for a Silicon Health memory-pressure finding with behaviour terminateProcess
    // whose metadata says "terminationEligible" "true", "terminationPolicy"
    // "local-ai-swap-pressure-confirmed", "localAIWorkload" "true", "terminationSignal" "TERM"
    // and "pid" a decimal >= 2 other than ours, whose recorded command line ("processCommand",
    // else the path, else the display name) and live command line both hold a local AI marker,
    // and whose "processStartTimeTicks" (decimal) equals the live process's start time.
    std::optional<ProcessTerminationExecutionPlan> plan(const ScanCandidate& candidate) const;

    // The live process behind a pid, when it runs and has a command line.
    std::optional<RunningProcess> liveProcess(std::int64_t pid) const;

    // The process's arguments joined by single spaces; nothing for an empty command line.
    static std::optional<std::string> commandLine(const RunningProcess& process);
    // Lower-cased (Unicode), the text contains one of localAIProcessMarkers() anywhere.
    static bool isAllowedLocalAIProcessCommand(std::string_view command);
    // "ollama", "lm studio", "lm-studio", "llama.cpp", "llama-server", "llama", "mlx", "comfyui",
    // "stable-diffusion", "text-generation-webui", "oobabooga", "invokeai", "qdrant", "chroma",
    // "lancedb", "vllm".
    static const std::vector<std::string>& localAIProcessMarkers();
};

} // namespace corvane
