#pragma once

// The processes running right now, read from /proc (no external tool, so names are never cut the
// way a 15-character command name is). Each process carries the full path of its executable when
// the kernel tells us (/proc/<pid>/exe), its short command name (/proc/<pid>/comm), its command
// line, its start time (so that a caller about to signal a process can check that the pid
// still names the same process it saw), its resident memory (/proc/<pid>/statm) and the user
// that owns it (the owner of /proc/<pid>).
//
// RunningProcessListing is the capability; ProcRunningProcesses reads a /proc tree (the real one
// by default) and InMemoryRunningProcesses holds a fixed list for tests.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct RunningProcess {
    int pid = 0;
    // Absolute path of the executable (with a " (deleted)" suffix removed); absent when the
    // kernel does not tell us (another user's process, a kernel thread, a vanished process).
    std::optional<std::string> executablePath;
    // The kernel's short command name (at most 15 bytes, possibly cut).
    std::string commandName;
    // The command line, one element per argument; empty for kernel threads.
    std::vector<std::string> arguments;
    // Start time in clock ticks after boot (field 22 of /proc/<pid>/stat).
    std::uint64_t startTimeTicks = 0;
    // Resident memory in bytes (resident pages times the page size, saturating); absent when the
    // kernel does not tell us.
    std::optional<std::int64_t> residentBytes = std::nullopt;
    // The user the process runs as (its effective uid, as /proc/<pid> is owned; root for a
    // process that is not dumpable); absent when it cannot be read.
    std::optional<unsigned> ownerUid = std::nullopt;
    // The kernel's state letter (field 3 of /proc/<pid>/stat): "R", "S", "D" (uninterruptible
    // wait), "T" (stopped), "t" (traced), "Z", ...; empty when it cannot be read.
    std::string state = {};

    bool operator==(const RunningProcess&) const = default;

    // The process's name as users and other programs know it: the executable's file name when
    // the path is known; else the file name of the first argument when the command name is a
    // cut-off prefix of it; else the command name.
    std::string name() const;
};

class RunningProcessListing {
public:
    virtual ~RunningProcessListing() = default;
    // Every process that can be seen now, in pid order; empty when the list cannot be read.
    virtual std::vector<RunningProcess> runningProcesses() const = 0;
    // One process by pid, absent when it does not (or no longer) exist.
    virtual std::optional<RunningProcess> process(int pid) const = 0;
    // The files the process has open or mapped, as absolute paths (duplicates possible); empty
    // when they cannot be read (another user's process, a vanished one).
    virtual std::vector<std::string> openFilePaths(int pid) const = 0;
};

// Reads a /proc tree. A process that ends while it is being read is left out.
class ProcRunningProcesses final : public RunningProcessListing {
public:
    explicit ProcRunningProcesses(std::filesystem::path procRoot = "/proc");

    std::vector<RunningProcess> runningProcesses() const override;
    std::optional<RunningProcess> process(int pid) const override;
    // The targets of <pid>/fd/* and the paths of <pid>/maps.
    std::vector<std::string> openFilePaths(int pid) const override;

private:
    std::filesystem::path procRoot_;
};

class InMemoryRunningProcesses final : public RunningProcessListing {
public:
    InMemoryRunningProcesses() = default;
    explicit InMemoryRunningProcesses(std::vector<RunningProcess> processes);

    std::vector<RunningProcess> runningProcesses() const override;
    std::optional<RunningProcess> process(int pid) const override;
    std::vector<std::string> openFilePaths(int pid) const override;

    std::vector<RunningProcess> processes;
    std::map<int, std::vector<std::string>> openFiles;
};

// Parses the text of /proc/<pid>/stat: the command name between the first "(" and the last ")"
// (it may hold blanks and parentheses) and the start time, field 22. Absent when malformed.
struct ProcStatFields {
    std::string commandName;
    std::uint64_t startTimeTicks = 0;
    std::string state = {};  // field 3
};
std::optional<ProcStatFields> parseProcStat(const std::string& text);

// Resident bytes from the text of /proc/<pid>/statm (its second field, in pages of `pageSize`
// bytes); beyond 64 bits it saturates. Absent when malformed.
std::optional<std::int64_t> parseProcStatmResidentBytes(const std::string& text, std::int64_t pageSize);

// The absolute file paths of a /proc/<pid>/maps text, in line order (with a " (deleted)" suffix
// removed); anonymous and pseudo mappings ("[heap]", "[stack]", ...) are left out.
std::vector<std::string> parseProcMapsPaths(std::string_view text);

} // namespace corvane
