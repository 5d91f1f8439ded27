#pragma once

// The action audit log "action-audit.json": one JSON array of ActionAuditEvent, newest first,
// at most 2,000 events, pretty-printed with sorted keys. Every executor appends one event per
// item it decided on; the support diagnostics read it.
//
// Appends hold the store's advisory lock around read-change-write, so two programs appending at
// once never lose each other's events. A file that exists but cannot be read (too large, not
// JSON, one malformed event) loads as an empty log and is moved aside
// ("action-audit.json.unreadable-<stamp>") before the next append writes a fresh log, so the
// old content is never wiped.
//
// A batch records each item the moment it is decided through appendToJournal(): one line in the
// log's journal (StoreJournal), which load() merges in and the next append or settle() folds into
// the file, so a program killed mid-batch leaves every finished item recorded.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "CorvaneCore/Actions/ActionAuditEvent.hpp"

namespace corvane {

class ActionAuditStore {
public:
    static constexpr std::size_t maximumEvents = 2000;
    static constexpr std::int64_t maximumFileBytes = 4 * 1024 * 1024;

    explicit ActionAuditStore(std::filesystem::path url);

    const std::filesystem::path& url() const { return url_; }

    // The events, newest first (a stable sort by date: equal dates keep their file order).
    // A missing, oversized or undecodable file gives an empty list. Never throws.
    std::vector<ActionAuditEvent> load() const;

    // Puts the event first (without re-sorting), keeps the first 2,000 and replaces the file
    // atomically. Throws FileOperationError (a CorvaneError) when the folder cannot be created,
    // an unreadable log cannot be moved aside, or the file cannot be written; the previous file
    // then stays as it was.
    void append(const ActionAuditEvent& event) const;
    // The same for several events at once, given newest first: one locked read-change-write, the
    // file as if each had been appended in turn, oldest first.
    void append(const std::vector<ActionAuditEvent>& newestFirst) const;

    // Writes the event at once as one journal line, at a cost that does not grow with the log.
    // Throws FileOperationError or CorvaneError (encoding) when it cannot be written.
    void appendToJournal(const ActionAuditEvent& event) const;
    // Folds the journal into the file (nothing when there is none). Throws as append() does.
    void settle() const;

    bool operator==(const ActionAuditStore&) const = default;

private:
    std::filesystem::path url_;
};

} // namespace corvane
