/*
 * Finds processes that are stuck or stopped, asks one of them to end, and lists app bundles lying
 * in the Trash. A detector reading turns the process list into records; under the freedesktop
 * layout it also compares each process with the sightings of the previous reading and then
 * replaces them. The pid and start time in a record are what the quitter later uses to make sure
 * it signals the same process. The Trash listing shares no state with the other two.
 */
#include "CorvaneCore/MenuSupport/HungApps.hpp"

#include <charconv>
#include <csignal>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

#include <sys/syscall.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Actions/ProcessSignalling.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"
#include "CorvaneCore/Platform/Trash.hpp"

namespace corvane {
namespace {

// "D" is this kernel's uninterruptible wait, which the records call "U".
std::optional<std::string> hungAppRecordState(const std::string& kernelState) {
    if (kernelState == "D") return std::string("U");
    if (kernelState == "T") return std::string("T");
    return std::nullopt;
}

// Takes the kernel's own letters, not the "U" of the records. A process found in "D" that has
// since moved to "T" still counts as hung.
bool hungAppStillHung(const std::string& kernelState) { return kernelState == "D" || kernelState == "T"; }

// Splits off two space-separated words and keeps the rest whole, inner spaces included: "  412 T
// /opt/My App" gives "412", "T" and "/opt/My App". A row that ends early gives fewer than three
// parts. The parts are views into the row, which must outlive them.
std::vector<std::string_view> hungAppSplitRow(std::string_view row) {
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (parts.size() < 2) {
        i = row.find_first_not_of(' ', i);
        if (i == std::string_view::npos) return parts;
        const auto end = row.find(' ', i);
        parts.push_back(row.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
        if (end == std::string_view::npos) return parts;
        i = end;
    }
    i = row.find_first_not_of(' ', i);
    if (i != std::string_view::npos) parts.push_back(row.substr(i));
    return parts;
}

} // namespace

void to_json(nlohmann::json& json, const HungAppRecord& record) {
    json = nlohmann::json{{"pid", record.pid}, {"name", record.name}, {"state", record.state}};
    // The key is left out, not written as null, when there is no start time.
    if (record.startTimeTicks) json["startTimeTicks"] = *record.startTimeTicks;
}

void from_json(const nlohmann::json& json, HungAppRecord& record) {
    record.pid = requireMember<std::int32_t>(json, "pid");
    record.name = requireMember<std::string>(json, "name");
    record.state = requireMember<std::string>(json, "state");
    record.startTimeTicks = optionalMember<std::uint64_t>(json, "startTimeTicks");
}

void to_json(nlohmann::json& json, const HungAppQuitResult& result) {
    json = nlohmann::json{{"record", result.record}, {"status", result.status}, {"message", result.message}};
}

void from_json(const nlohmann::json& json, HungAppQuitResult& result) {
    result.record = requireMember<HungAppRecord>(json, "record");
    result.status = requireMember<ActionExecutionStatus>(json, "status");
    result.message = requireMember<std::string>(json, "message");
}

// What the earlier readings saw of each process still in "D" or "T": its state and the time of
// the first of the consecutive readings that found it so.
struct HungAppDetector::Memory {
    struct Sighting {
        // The kernel's letter ("D", not "U"), since later readings compare it with the raw process
        // state.
        std::string state;
        Date since;
    };
    std::mutex mutex;
    // Keyed by pid and start time, so a new process that reuses a pid starts its own sighting.
    std::map<std::pair<int, std::uint64_t>, Sighting> sightings;
};

HungAppDetector::HungAppDetector(std::shared_ptr<const RunningProcessListing> processes,
                                 std::optional<HomeLayoutKind> layout, std::optional<unsigned> userID)
    : processes_(processes ? std::move(processes) : std::make_shared<ProcRunningProcesses>()),
      layout_(layout.value_or(HomeLayout::processKind())),
      userID_(userID.value_or(static_cast<unsigned>(::getuid()))),
      memory_(std::make_unique<Memory>()) {}

// Defined here because destroying the unique_ptr needs the complete Memory type, which the header
// only declares.
HungAppDetector::~HungAppDetector() = default;

std::vector<HungAppRecord> HungAppDetector::detect() { return detect(std::chrono::system_clock::now()); }

std::vector<HungAppRecord> HungAppDetector::detect(Date now) {
    const bool confirming = layout_ == HomeLayoutKind::freedesktop;
    std::vector<HungAppRecord> records;
    // Filled from scratch at each reading. A process that is gone or has recovered is not carried
    // over and so loses its history.
    std::map<std::pair<int, std::uint64_t>, Memory::Sighting> seen;
    // Held for the whole reading, so that two threads cannot both start from the same old
    // sightings and then overwrite each other's.
    const std::lock_guard lock(memory_->mutex);
    try {
        for (const auto& process : processes_->runningProcesses()) {
            if (process.arguments.empty()) continue;  // kernel threads and zombies
            const auto state = hungAppRecordState(process.state);
            // The pid bound protects the narrowing cast into the record below.
            if (!state || process.pid > std::numeric_limits<std::int32_t>::max()) continue;
            if (confirming) {
                if (process.pid == 1 || process.ownerUid != userID_) continue;
                const auto key = std::pair{process.pid, process.startTimeTicks};
                const auto earlier = memory_->sightings.find(key);
                // A change between "D" and "T" starts a new sighting. So does a clock that was set
                // back, which would otherwise give a negative span.
                const bool continues = earlier != memory_->sightings.end() && earlier->second.state == process.state &&
                                       earlier->second.since <= now;
                // Keeps the first time of an unbroken run rather than the latest, so the wait adds
                // up over the readings.
                const auto& sighting =
                    seen.emplace(key, continues ? earlier->second : Memory::Sighting{process.state, now}).first->second;
                // With a 10-second minimum, a process first seen in "D" at second 100 is not hung
                // at 105 but is at 110. One in "T" is hung at its second consecutive reading,
                // however soon that comes.
                const bool hung = process.state == "T" ? continues : now - sighting.since >= minimumUninterruptibleWait;
                if (!hung) continue;
            }
            records.push_back({static_cast<std::int32_t>(process.pid), process.name(), *state, process.startTimeTicks});
        }
    } catch (const std::exception&) {
        // A list that broke off halfway is dropped, and the sightings with it, so the next reading
        // starts over.
        records.clear();
        seen.clear();
    }
    memory_->sightings = std::move(seen);
    return records;
}

// Judges each row alone, without the sightings or the user check. Rows that do not parse are
// passed over without an error.
std::vector<HungAppRecord> HungAppDetector::detect(const std::vector<std::string>& processRows) {
    std::vector<HungAppRecord> records;
    for (const auto& row : processRows) {
        const auto parts = hungAppSplitRow(row);
        if (parts.size() != 3) continue;
        std::int32_t pid = 0;
        const auto [end, error] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), pid);
        // The whole word must be a number that fits: "41x" stops before its end, and a value too
        // large sets the error. A negative number does parse, but forceQuit skips it.
        if (error != std::errc() || end != parts[0].data() + parts[0].size()) continue;
        const std::string_view state = parts[1];
        // One matching letter anywhere is enough, so "T+" passes, and the record keeps the state
        // as the row wrote it.
        if (state.find_first_of("UTD") == std::string_view::npos) continue;
        const std::string command(parts[2]);
        auto name = std::filesystem::path(command).filename().string();
        // A command that ends in a slash has an empty file name, so the full command stands in for
        // it.
        records.push_back({pid, name.empty() ? command : name, std::string(state), std::nullopt});
    }
    return records;
}

HungAppQuitter::HungAppQuitter(std::shared_ptr<const ProcessSignalling> signaller)
    : signaller_(signaller ? std::move(signaller) : std::make_shared<PidfdProcessSignaller>()) {}

// The order of the checks decides the answer: a dry run reports its command without needing
// confirmation or a start time, and a real request needs both.
HungAppQuitResult HungAppQuitter::forceQuit(const HungAppRecord& record, bool dryRun, bool confirmed) const {
    // For kill, 0 and negative numbers address groups of processes, and 1 is the init process.
    if (record.pid < 2) return {record, ActionExecutionStatus::skipped, invalidPidMessage};
    if (dryRun) return {record, ActionExecutionStatus::completed, "Dry run: /bin/kill -TERM " + std::to_string(record.pid)};
    if (!confirmed) return {record, ActionExecutionStatus::skipped, confirmationMessage};
    if (!record.startTimeTicks) return {record, ActionExecutionStatus::skipped, goneMessage};

    // Taken before the signaller's own check, so after a successful check it refers to the same
    // process as the TERM did.
    UniqueFileDescriptor continueHandle;
#ifdef SYS_pidfd_open
    if (const long opened = ::syscall(SYS_pidfd_open, static_cast<pid_t>(record.pid), 0); opened >= 0) {
        continueHandle.reset(static_cast<int>(opened));
    }
#endif
    // Without this handle a stopped process could not be woken to receive its TERM, so nothing is
    // sent at all. Where the system headers lack the call, every confirmed request ends here.
    if (!continueHandle.valid()) return {record, ActionExecutionStatus::skipped, goneMessage};

    // Tells two refusals apart. It stays false when the check failed or was never reached, which
    // reports the process as gone; true means the check passed but the signal could not be sent.
    bool checkedStillTheSame = false;
    const auto refusal = signaller_->sendTerminate(record.pid, *record.startTimeTicks, [&](const RunningProcess& process) {
        checkedStillTheSame = process.name() == record.name && hungAppStillHung(process.state);
        return checkedStillTheSame;
    });
    if (refusal) {
        if (!checkedStillTheSame) return {record, ActionExecutionStatus::skipped, goneMessage};
        return {record, ActionExecutionStatus::failed, "Quit request failed: " + *refusal};
    }
#ifdef SYS_pidfd_send_signal
    ::syscall(SYS_pidfd_send_signal, continueHandle.get(), SIGCONT, nullptr, 0);  // ended already: nothing to do
#endif
    // Completed means that the request went out; the process may still be running.
    return {record, ActionExecutionStatus::completed, sentMessage};
}

RecentlyTrashedAppDetector::RecentlyTrashedAppDetector(std::filesystem::path homeDirectory,
                                                       std::filesystem::path trashFiles)
    : homeDirectory_(std::move(homeDirectory)), trashFiles_(std::move(trashFiles)) {}

RecentlyTrashedAppDetector RecentlyTrashedAppDetector::forHome(const std::filesystem::path& homeDirectory) {
    return RecentlyTrashedAppDetector(homeDirectory, Trash(homeDirectory).homeTrashRoot() / "files");
}

std::vector<ScanCandidate> RecentlyTrashedAppDetector::detect(Date now) const {
    std::vector<ScanCandidate> findings;
    try {
        // No value means that the folder could not be listed, which gives no findings rather than
        // an error.
        const auto entries = FileSystemUtilities::folderEntries(trashFiles_);
        if (!entries) return findings;
        for (const auto& entry : *entries) {
            const std::filesystem::path name(entry.name);
            // Compares case exactly. An entry named just ".app" has no extension in
            // std::filesystem terms and is passed over, while "Notes.app" is listed as "Notes".
            if (name.extension() != ".app") continue;
            const auto bundle = trashFiles_ / name;
            ScanCandidate candidate;
            candidate.module = CorvaneModule::apps;
            candidate.kind = CandidateKind::appBundle;
            candidate.displayName = name.stem().string();
            candidate.path = FileSystemUtilities::pathRelativeToHome(bundle, homeDirectory_);
            candidate.sizeBytes = FileSystemUtilities::directorySize(bundle, 6);
            candidate.safety = SafetyClassification::reviewRecommended;
            candidate.behavior = RemovalBehavior::revealOnly;
            candidate.reason = reason;
            candidate.metadata = {{"source", "recently-trashed-app"}};
            candidate.detectedAt = now;
            findings.push_back(std::move(candidate));
        }
    } catch (const std::exception&) {
        // An error partway drops the findings gathered so far, so the caller gets a full list or
        // an empty one.
        findings.clear();
    }
    return findings;
}

} // namespace corvane
