/*
 * Builds process records from the text files and links of a /proc tree, and answers the same
 * queries from a list held in memory. Listing takes the numeric folder names, sorts them and reads
 * each process separately, so one that vanishes in between drops out. A record needs only a
 * readable, well-formed stat file; the other sources fill in or refine fields, which stay absent
 * or empty when unreadable. The parsers work on text alone and need no /proc tree. The /proc
 * reader keeps nothing but its root path, so two queries may see different processes.
 */
#include "CorvaneCore/Platform/RunningProcesses.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/LinuxSystemReadings.hpp"

namespace corvane {

namespace {

// The kernel adds this to a link target or a mapped path once the file has been unlinked.
constexpr std::string_view kDeletedSuffix = " (deleted)";
// Linux keeps at most this many bytes of a command name (TASK_COMM_LEN less the NUL).
constexpr std::size_t kCommandNameLimit = 15;

// A path that ends in a slash gives an empty name, which name() tests for before using the result.
std::string fileName(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// At most `limit` bytes of a /proc file, read in small chunks: most are a few hundred bytes, and
// sizing a buffer for the largest command line would cost far more than the read itself.
std::optional<std::string> readSmallFile(const std::filesystem::path& path, std::size_t limit) {
    const UniqueFileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    std::string text;
    char chunk[4096];
    // A file longer than `limit` is cut there without an error, because each read asks for no more
    // than the bytes still allowed.
    while (text.size() < limit) {
        const ssize_t count = ::read(file.get(), chunk, std::min(sizeof chunk, limit - text.size()));
        if (count < 0) {
            if (errno == EINTR) continue;
            // An error drops the chunks already gathered, so the caller sees an absent file rather
            // than a text that stops at the error.
            return std::nullopt;
        }
        if (count == 0) break;
        text.append(chunk, static_cast<std::size_t>(count));
    }
    return text;
}

std::optional<std::string> readLink(const std::filesystem::path& path) {
    std::string buffer(4096, '\0');
    ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
    // readlink neither adds a NUL nor reports truncation. A result that fills the buffer may have
    // been cut, so it is refused; the longest target accepted is 4095 bytes.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) return std::nullopt;
    buffer.resize(static_cast<std::size_t>(length));
    if (buffer.size() > kDeletedSuffix.size() && buffer.ends_with(kDeletedSuffix)) {
        buffer.resize(buffer.size() - kDeletedSuffix.size());
    }
    if (buffer.empty() || buffer.front() != '/') return std::nullopt;
    return buffer;
}

// The whole name must be a positive number that fits an int: "42" gives 42, while "self", "42a",
// "0" and "-1" give nothing.
std::optional<int> parsePid(const std::string& name) {
    int pid = 0;
    auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

// Each argument ends with a NUL: "ls\0-l\0" gives "ls" and "-l", with no empty piece after the
// last NUL. An empty argument between two NULs is kept, and a last piece without a NUL runs to the
// end of the text.
std::vector<std::string> splitCommandLine(const std::string& raw) {
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < raw.size()) {
        auto end = raw.find('\0', start);
        if (end == std::string::npos) end = raw.size();
        arguments.push_back(raw.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

} // namespace

std::string RunningProcess::name() const {
    if (executablePath) {
        auto name = fileName(*executablePath);
        if (!name.empty()) return name;
    }
    // A command name below the limit cannot have been cut, so it is used as it stands. With
    // "gnome-terminal-" (15 bytes) and the first argument "/usr/libexec/gnome-terminal-server",
    // the result is "gnome-terminal-server". The prefix test keeps out a first argument that is
    // unrelated to the command name.
    if (!arguments.empty() && commandName.size() >= kCommandNameLimit) {
        auto first = fileName(arguments.front());
        if (first.size() > commandName.size() && first.starts_with(commandName)) {
            return first;
        }
    }
    return commandName;
}

std::optional<ProcStatFields> parseProcStat(const std::string& text) {
    auto open = text.find('(');
    auto close = text.rfind(')');
    // The order test rejects text whose only ")" comes before its "(", where the length computed
    // below would wrap around.
    if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
    ProcStatFields fields;
    fields.commandName = text.substr(open + 1, close - open - 1);
    // After ")" come fields 3 (state) onwards; the start time is field 22.
    std::istringstream rest(text.substr(close + 1));
    std::string field;
    // `field` still holds the last word read when the loop ends, which is field 22. Text that runs
    // out of words earlier is malformed.
    for (int index = 3; index <= 22; ++index) {
        if (!(rest >> field)) return std::nullopt;
        if (index == 3) fields.state = field;
    }
    std::uint64_t ticks = 0;
    auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), ticks);
    // The word must be digits to its end, so "12x" or a negative number is refused, as is a value
    // beyond 64 bits.
    if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
    fields.startTimeTicks = ticks;
    return fields;
}

// For "500 120 30" and 4096-byte pages, the second field gives 120 * 4096 = 491520 bytes.
std::optional<std::int64_t> parseProcStatmResidentBytes(const std::string& text, std::int64_t pageSize) {
    // Fields: total size, resident, shared, text, library, data, dirty (all in pages).
    std::istringstream fields(text);
    std::string size;
    std::string resident;
    if (!(fields >> size >> resident) || pageSize <= 0) return std::nullopt;
    std::uint64_t pages = 0;
    auto [end, error] = std::from_chars(resident.data(), resident.data() + resident.size(), pages);
    // Tested before the error code: on overflow from_chars still moves past all the digits, so a
    // huge number goes on to saturate, while trailing characters make the text malformed.
    if (end != resident.data() + resident.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) return std::numeric_limits<std::int64_t>::max();
    if (error != std::errc()) return std::nullopt;
    std::int64_t bytes = 0;
    // The first test keeps the cast from turning a huge count negative; the second catches a
    // product that no longer fits.
    if (pages > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
        __builtin_mul_overflow(static_cast<std::int64_t>(pages), pageSize, &bytes)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return bytes;
}

ProcRunningProcesses::ProcRunningProcesses(std::filesystem::path procRoot) : procRoot_(std::move(procRoot)) {}

std::optional<RunningProcess> ProcRunningProcesses::process(int pid) const {
    if (pid <= 0) return std::nullopt;
    auto folder = procRoot_ / std::to_string(pid);
    auto stat = readSmallFile(folder / "stat", 4096);
    // Without stat there is no start time to identify the process by, so the whole record is given
    // up. The reads after this one are optional.
    if (!stat) return std::nullopt;
    auto fields = parseProcStat(*stat);
    if (!fields) return std::nullopt;

    RunningProcess process;
    process.pid = pid;
    process.startTimeTicks = fields->startTimeTicks;
    process.commandName = fields->commandName;
    process.state = fields->state;
    if (struct stat owner {}; ::stat(folder.c_str(), &owner) == 0) process.ownerUid = owner.st_uid;
    if (auto comm = readSmallFile(folder / "comm", 256)) {
        while (!comm->empty() && comm->back() == '\n') comm->pop_back();
        // A non-empty comm replaces the name taken from stat; otherwise the stat name stays.
        if (!comm->empty()) process.commandName = *comm;
    }
    process.executablePath = readLink(folder / "exe");
    // A longer command line is cut at 128 KiB, so its last argument may then be incomplete.
    if (auto commandLine = readSmallFile(folder / "cmdline", 128 * 1024)) {
        process.arguments = splitCommandLine(*commandLine);
    }
    if (auto statm = readSmallFile(folder / "statm", 512)) {
        process.residentBytes = parseProcStatmResidentBytes(*statm, LinuxSystemReadings::pageSize());
    }
    return process;
}

std::vector<RunningProcess> ProcRunningProcesses::runningProcesses() const {
    std::vector<int> pids;
    FileSystemUtilities::FolderListingOptions options;
    options.typeEveryEntry = false;  // only the names are needed
    if (const auto entries = FileSystemUtilities::folderEntries(procRoot_, options)) {
        for (const auto& entry : *entries) {
            // Entries of /proc that are not processes, such as "self" or "meminfo", fail to parse
            // and are skipped.
            if (auto pid = parsePid(entry.name)) pids.push_back(*pid);
        }
    }
    // Sorting the numbers rather than the names puts 9 before 10, whatever order the folder lists
    // them in.
    std::sort(pids.begin(), pids.end());
    std::vector<RunningProcess> processes;
    processes.reserve(pids.size());
    for (int pid : pids) {
        // A process that ended since the folder was listed gives nothing here and is left out.
        if (auto found = process(pid)) processes.push_back(std::move(*found));
    }
    return processes;
}

std::vector<std::string> parseProcMapsPaths(std::string_view text) {
    std::vector<std::string> paths;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The text is shortened before any `continue`, so the loop moves on even for lines without
        // a path. A last line without a line feed is taken whole.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // address perms offset device inode, then the path from its first "/" (it may hold blanks).
        const auto slash = line.find('/');
        if (slash == std::string_view::npos) continue;
        std::string_view path = line.substr(slash);
        if (path.ends_with(kDeletedSuffix)) path.remove_suffix(kDeletedSuffix.size());
        paths.emplace_back(path);
    }
    return paths;
}

std::vector<std::string> ProcRunningProcesses::openFilePaths(int pid) const {
    std::vector<std::string> paths;
    if (pid <= 0) return paths;
    const auto folder = procRoot_ / std::to_string(pid);
    FileSystemUtilities::FolderListingOptions options;
    options.typeEveryEntry = false;
    if (const auto entries = FileSystemUtilities::folderEntries(folder / "fd", options)) {
        for (const auto& entry : *entries) {
            // Sockets, pipes and anonymous files read back as "socket:[…]" and the like: not paths.
            if (auto target = readLink(folder / "fd" / entry.name)) paths.push_back(std::move(*target));
        }
    }
    // A large program maps a few thousand regions; 8 MiB covers far more than any of them needs.
    if (const auto maps = readSmallFile(folder / "maps", 8 * 1024 * 1024)) {
        auto mapped = parseProcMapsPaths(*maps);
        // Appended without comparing, so a file that is both open and mapped, or mapped in several
        // regions, appears more than once.
        paths.insert(paths.end(), std::make_move_iterator(mapped.begin()), std::make_move_iterator(mapped.end()));
    }
    return paths;
}

InMemoryRunningProcesses::InMemoryRunningProcesses(std::vector<RunningProcess> processes)
    : processes(std::move(processes)) {}

std::vector<RunningProcess> InMemoryRunningProcesses::runningProcesses() const {
    auto sorted = processes;
    // Only the copy is sorted, so the public `processes` keeps the order its owner gave it;
    // entries that share a pid stay in that order too.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return sorted;
}

std::vector<std::string> InMemoryRunningProcesses::openFilePaths(int pid) const {
    // Looked up by pid alone: paths set in `openFiles` are returned even when `processes` has no
    // such pid.
    const auto it = openFiles.find(pid);
    return it == openFiles.end() ? std::vector<std::string>{} : it->second;
}

std::optional<RunningProcess> InMemoryRunningProcesses::process(int pid) const {
    // When a pid is listed twice, the first entry in stored order is returned.
    auto it = std::find_if(processes.begin(), processes.end(), [pid](const auto& p) { return p.pid == pid; });
    if (it == processes.end()) return std::nullopt;
    return *it;
}

} // namespace corvane
