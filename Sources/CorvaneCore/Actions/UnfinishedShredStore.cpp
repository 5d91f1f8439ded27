#include "CorvaneCore/Actions/UnfinishedShredStore.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Platform/RunningProcesses.hpp"

namespace corvane {

using Shreds = std::vector<UnfinishedShred>;

void to_json(Json& json, const UnfinishedShred& shred) {
    json = Json{{"id", shred.id},
                {"path", shred.path},
                {"bytes", shred.bytes},
                {"passesRequested", shred.passesRequested},
                {"startedAt", dateJson(shred.startedAt)},
                {"device", shred.device},
                {"inode", shred.inode},
                {"processID", shred.processID},
                {"processStartTicks", shred.processStartTicks},
                {"reported", shred.reported}};
}

void from_json(const Json& json, UnfinishedShred& shred) {
    if (!json.is_object()) throw CorvaneError("A shred record must be a JSON object.");
    shred.id = requireUUID(json, "id");
    shred.path = requireMember<std::string>(json, "path");
    shred.bytes = std::max<std::int64_t>(requireMember<std::int64_t>(json, "bytes"), 0);
    shred.passesRequested = requireMember<int>(json, "passesRequested");
    shred.startedAt = requireDate(json, "startedAt");
    shred.device = requireMember<std::uint64_t>(json, "device");
    shred.inode = requireMember<std::uint64_t>(json, "inode");
    shred.processID = requireMember<int>(json, "processID");
    shred.processStartTicks = requireMember<std::uint64_t>(json, "processStartTicks");
    shred.reported = optionalMember<bool>(json, "reported").value_or(false);
}

namespace {

Shreds decodeShreds(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The shreds in progress must be a JSON array.");
    return json.get<Shreds>();
}

} // namespace

UnfinishedShredStore::UnfinishedShredStore(std::filesystem::path url) : url_(std::move(url)) {}

UnfinishedShredStore UnfinishedShredStore::besideActivityLog(const std::filesystem::path& activityURL) {
    return UnfinishedShredStore(activityURL.parent_path() / fileName);
}

std::vector<UnfinishedShred> UnfinishedShredStore::load() const {
    return StoreFile::load<Shreds>(url_, maximumFileBytes, decodeShreds).value.value_or(Shreds{});
}

void UnfinishedShredStore::begin(const UnfinishedShred& shred) const {
    StoreFile::update<Shreds>(url_, maximumFileBytes, decodeShreds, [&](Shreds& shreds) {
        std::erase_if(shreds, [&](const UnfinishedShred& other) { return other.path == shred.path; });
        shreds.push_back(shred);
    });
}

void UnfinishedShredStore::end(const std::string& id) const {
    const auto shreds = load();
    if (std::none_of(shreds.begin(), shreds.end(), [&](const UnfinishedShred& shred) { return shred.id == id; })) return;
    StoreFile::update<Shreds>(url_, maximumFileBytes, decodeShreds, [&](Shreds& shreds) {
        std::erase_if(shreds, [&](const UnfinishedShred& shred) { return shred.id == id; });
    });
}

void UnfinishedShredStore::markReported(const std::vector<std::string>& ids) const {
    if (ids.empty()) return;
    const std::set<std::string> marked(ids.begin(), ids.end());
    StoreFile::update<Shreds>(url_, maximumFileBytes, decodeShreds, [&](Shreds& shreds) {
        for (auto& shred : shreds) {
            if (marked.contains(shred.id)) shred.reported = true;
        }
    });
}

std::vector<UnfinishedShred> UnfinishedShredStore::cutShort(const RunningProcessListing& processes) const {
    Shreds shreds = load();
    std::erase_if(shreds, [&](const UnfinishedShred& shred) {
        const auto process = processes.process(shred.processID);
        return process && process->startTimeTicks == shred.processStartTicks;
    });
    return shreds;
}

std::vector<UnfinishedShred> UnfinishedShredStore::leftInPlace(const RunningProcessListing& processes) const {
    auto shreds = cutShort(processes);
    std::erase_if(shreds, [](const UnfinishedShred& shred) {
        struct stat info {};
        return ::lstat(shred.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
               static_cast<std::uint64_t>(info.st_dev) != shred.device ||
               static_cast<std::uint64_t>(info.st_ino) != shred.inode;
    });
    return shreds;
}

std::string UnfinishedShredStore::leftInPlaceMessage(const UnfinishedShred& shred) {
    return "A shred of this file was cut short after it began (" + std::to_string(shred.passesRequested) +
           " pass(es) planned): its content is already overwritten, though it keeps its name and size. Confirm and "
           "shred it to finish, or remove it from the list.";
}

std::vector<UnfinishedShred> UnfinishedShredStore::reportCutShort(const ActivityStore& activity,
                                                                  const RunningProcessListing& processes) const {
    const auto cut = cutShort(processes);
    if (cut.empty()) return {};
    const auto inPlace = leftInPlace(processes);
    std::set<std::string> inPlaceIDs;
    for (const auto& shred : inPlace) inPlaceIDs.insert(shred.id);
    std::vector<std::string> reported;
    for (const auto& shred : cut) {
        if (!inPlaceIDs.contains(shred.id)) {
            end(shred.id);
            continue;
        }
        if (shred.reported) continue;
        ActivityEvent event;
        event.date = std::chrono::system_clock::now();
        event.type = ActivityEventType::actionCompleted;
        event.module = CorvaneModule::shredder;
        event.message = "Shred cut short: " + shred.path + ". Its content is already overwritten (" +
                        std::to_string(shred.passesRequested) +
                        " pass(es) planned), though it keeps its name and size. Shredder lists it to finish or remove.";
        event.candidateCount = 1;
        event.metadata = {{"shredPath", shred.path},
                          {"bytes", std::to_string(shred.bytes)},
                          {"passesRequested", std::to_string(shred.passesRequested)},
                          {"outcome", "interrupted"},
                          {"status", "interrupted"},
                          {"startedAt", formatISO8601(shred.startedAt)}};
        activity.append(event);
        reported.push_back(shred.id);
    }
    markReported(reported);
    return inPlace;
}

UnfinishedShred UnfinishedShredStore::forThisProcess(std::string path, std::int64_t bytes, int passesRequested,
                                                     std::uint64_t device, std::uint64_t inode, Date now) {
    UnfinishedShred shred;
    shred.path = std::move(path);
    shred.bytes = bytes;
    shred.passesRequested = passesRequested;
    shred.startedAt = now;
    shred.device = device;
    shred.inode = inode;
    shred.processID = static_cast<int>(::getpid());
    if (const auto self = ProcRunningProcesses().process(shred.processID)) shred.processStartTicks = self->startTimeTicks;
    return shred;
}

} // namespace corvane
