#pragma once

// The append-only companion of a log store ("<store>.journal"): one compact JSON event per line,
// written the moment the event happens, so work cut short (the program killed mid-batch) still
// leaves its record. Appending costs one write of one line, whatever the log's size; rewriting the
// whole log per event would make a long batch quadratic.
//
// The store's own file stays the form every reader expects. Its loads merge the journal in, and
// its next write (or settle()) folds the journal into the file and removes the journal, both under
// the store's StoreFileLock, which appends hold as well. Events are told apart by their id: an
// event already in the store (a fold cut short between the store's rename and the journal's
// removal) is not added twice.
//
// A line is written with one write() call on an O_APPEND descriptor, which a killed process
// cannot leave half done; a last line without its newline (a power cut) is ignored. A journal with
// a line that cannot be decoded is moved aside when it is folded, never deleted.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane::StoreJournal {

inline constexpr std::int64_t maximumBytes = 16 * 1024 * 1024;

std::filesystem::path pathFor(const std::filesystem::path& store);

// Appends the line and its newline in one write, creating the journal (0600, no link followed)
// when missing. The caller holds the store's StoreFileLock. Throws FileOperationError.
void appendLine(const std::filesystem::path& store, std::string_view compactJson);

// The journal's complete lines, oldest first. Never throws.
struct Lines {
    bool present = false;
    bool usable = true;  // false when it could not be read within the cap
    std::vector<std::string> lines;
};
Lines readLines(const std::filesystem::path& store) noexcept;

// The decoded events, oldest first; `usable` is false when a line (or the file) could not be read.
template <typename Event>
struct Events {
    bool present = false;
    bool usable = true;
    std::vector<Event> events;
};

template <typename Event, typename Decode, typename JsonValue = Json>
Events<Event> readEvents(const std::filesystem::path& store, Decode&& decode) noexcept {
    Events<Event> result;
    auto lines = readLines(store);
    result.present = lines.present;
    result.usable = lines.usable;
    for (const auto& line : lines.lines) {
        try {
            result.events.push_back(decode(parseOutsideJson<JsonValue>(line)));
        } catch (...) {
            result.usable = false;
        }
    }
    return result;
}

// Puts the journal's events that `newestFirst` does not hold yet (by id) in front of it, newest
// first.
template <typename Event>
void mergeNewestFirst(std::vector<Event>& newestFirst, const std::vector<Event>& journalOldestFirst) {
    if (journalOldestFirst.empty()) return;
    std::set<std::string> known;
    for (const auto& event : newestFirst) known.insert(event.id);
    std::vector<Event> added;
    for (auto event = journalOldestFirst.rbegin(); event != journalOldestFirst.rend(); ++event) {
        if (known.insert(event->id).second) added.push_back(*event);
    }
    newestFirst.insert(newestFirst.begin(), added.begin(), added.end());
}

// After the store's file was written with the journal's events: removes the journal, or moves it
// aside when it held something unreadable. The caller holds the store's StoreFileLock. Throws
// FileOperationError when the journal cannot be moved aside.
void finishFold(const std::filesystem::path& store, bool usable);

} // namespace corvane::StoreJournal
