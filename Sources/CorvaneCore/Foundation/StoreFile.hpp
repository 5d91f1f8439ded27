#pragma once

// Plumbing shared by every JSON store (settings, activity, audit, quarantine catalogue,
// schedules, histories, ...). Each store owns one file and follows the same rules:
//
//  * Reading: the whole file through BoundedDataReader with the store's cap. A missing file is
//    "missing"; a file that exists but cannot be read within the cap or decoded is "unusable".
//    Loads never throw; the store falls back to its own default.
//  * Writing: writeAtomically() — a temporary file in the same folder, fsync, rename over the
//    old file — so a reader sees the old or the new document, never a partial one, and a crash
//    or failure before the rename leaves the old file intact.
//  * Unusable files are never silently destroyed: before a store replaces a present but unusable
//    file it calls moveAside(), which renames it to "<name>.unreadable-<UTC stamp>".
//  * Append-only logs (activity, audit, notification history, schedule runs) hold a StoreFileLock
//    around read-change-write, so two programs appending at once never lose each other's entries.
//
// Typical append (StoreFile::update does exactly this):
//     StoreFileLock lock(url);
//     auto document = StoreFile::load<std::vector<Event>>(url, cap, decodeEvents);
//     auto events = document.value.value_or(std::vector<Event>{});
//     events.insert(events.begin(), event);
//     if (document.state == StoreFile::State::unusable) StoreFile::moveAside(url);
//     StoreFile::writeAtomically(url, encodePrettyJson(encodeEvents(events)));
//
// Every write error is a FileOperationError (a CorvaneError) whose sentence names the step.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

// An exclusive advisory lock (flock) on the sidecar "<file>.lock", held for the object's life.
// It excludes other processes and other threads of this process alike (each lock opens its own
// descriptor). The constructor blocks until the lock is granted; it creates the folder and the
// sidecar when missing and throws FileOperationError when it cannot.
class StoreFileLock {
public:
    explicit StoreFileLock(const std::filesystem::path& file);
    ~StoreFileLock();
    StoreFileLock(const StoreFileLock&) = delete;
    StoreFileLock& operator=(const StoreFileLock&) = delete;

    static std::filesystem::path lockPathFor(const std::filesystem::path& file);

private:
    int fd_ = -1;
};


namespace StoreFile {

enum class State {
    missing,   // nothing at the path (or a parent folder is missing)
    decoded,   // read within the cap and decoded
    unusable,  // present, but oversized, unreadable, not JSON, or refused by the decoder
};

template <typename T>
struct Document {
    State state = State::missing;
    std::optional<T> value;  // present exactly when state == decoded
};

// The raw bytes of a store file, or nothing with the state missing/unusable. Never throws.
struct Bytes {
    State state = State::missing;
    std::string bytes;  // the file's content when state == decoded
};
Bytes readBytes(const std::filesystem::path& file, std::int64_t maximumBytes) noexcept;

// Reads, parses the JSON and hands it to decode (a callable taking const Json& and returning T).
// Any exception from parsing or decoding makes the file unusable. Never throws.
// (JsonValue is always Json; as a template parameter it lets this header need only json_fwd, the
// body being compiled where a source that includes the whole library calls it.)
template <typename T, typename Decode, typename JsonValue = Json>
Document<T> load(const std::filesystem::path& file, std::int64_t maximumBytes, Decode&& decode) noexcept {
    Document<T> document;
    Bytes raw = readBytes(file, maximumBytes);
    document.state = raw.state;
    if (raw.state != State::decoded) return document;
    try {
        document.value.emplace(decode(parseOutsideJson<JsonValue>(raw.bytes)));
    } catch (...) {
        document.state = State::unusable;
        document.value.reset();
    }
    return document;
}

// Creates the parent folder (with intermediate folders), writes bytes to a temporary file
// ".<name>.tmp-XXXXXX" beside `file`, flushes it to disk and renames it over `file`. The new file
// is readable and writable by its owner only. Throws FileOperationError; on any failure the
// previous file is untouched and the temporary file is removed.
//
// A writer killed mid-way cannot remove its temporary, so after each successful write the
// temporaries of this store that dead writers left are removed. Each writer holds an exclusive
// flock on its own temporary from creation until after the rename (a lock the kernel drops when
// the process dies), so only temporaries whose lock is free are taken: a concurrent writer's is
// never removed, whether or not it holds the store's StoreFileLock (not every store takes one).
// Only regular files named exactly like this store's temporaries are removed, never through a
// link; other stores' temporaries in the same folder are theirs to clean.
void writeAtomically(const std::filesystem::path& file, std::string_view bytes);

// "<name>.unreadable-<YYYYMMDDTHHMMSSZ>" beside the file, for the given moment.
std::filesystem::path unreadablePath(const std::filesystem::path& file, Date now);

// Renames a present file aside to unreadablePath(file, now), adding "-2", "-3", ... when that
// name is taken, and returns the new path. Never overwrites anything. Returns nothing when there
// is no file to move. Throws FileOperationError when the rename fails: the caller must then not
// replace the file.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                               Date now = std::chrono::system_clock::now());

// Reads the store file and moves it aside when it is present but unusable (decode returns false
// or throws). Call before replacing a file that is not re-read anyway (the settings store).
// Returns the new path when the file was moved. Throws FileOperationError when the move fails.
std::optional<std::filesystem::path> moveAsideIfUnusable(const std::filesystem::path& file, std::int64_t maximumBytes,
                                                         const std::function<bool(const Json&)>& isUsable);

// Pretty-printed JSON with sorted keys; text that is not valid UTF-8 becomes a CorvaneError
// instead of the JSON library's own exception.
std::string encodeDocument(const Json& document);

// Read-change-write under the file's StoreFileLock: loads the value (a missing or unusable file
// gives T{}), lets change(T&) edit it, encodes it with to_json and writes it atomically, moving
// an unusable file aside first. Throws what the lock, the encoding, the move or the write throws;
// the file is then as it was.
template <typename T, typename Decode, typename Change, typename JsonValue = Json>
void update(const std::filesystem::path& file, std::int64_t maximumBytes, Decode&& decode, Change&& change) {
    StoreFileLock lock(file);
    auto document = load<T>(file, maximumBytes, std::forward<Decode>(decode));
    T value = document.value ? std::move(*document.value) : T{};
    change(value);
    const std::string bytes = encodeDocument(JsonValue(value));
    if (document.state == State::unusable) moveAside(file);
    writeAtomically(file, bytes);
}

namespace testing {
// Runs inside writeAtomically after the temporary file is complete and flushed and before the
// rename, on the writing thread only. A hook that throws stands for a crash at that moment.
class ScopedBeforeRenameHook {
public:
    using Hook = std::function<void(const std::filesystem::path& temporaryFile, const std::filesystem::path& target)>;
    explicit ScopedBeforeRenameHook(Hook hook);
    ~ScopedBeforeRenameHook();
    ScopedBeforeRenameHook(const ScopedBeforeRenameHook&) = delete;
    ScopedBeforeRenameHook& operator=(const ScopedBeforeRenameHook&) = delete;

private:
    Hook previous_;
};
} // namespace testing

} // namespace StoreFile

} // namespace corvane
