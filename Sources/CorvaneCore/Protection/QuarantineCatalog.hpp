#pragma once

// The quarantine catalogue: what lies in the quarantine folder
// ("~/Library/Application Support/Corvane/Quarantine") and where each item came from, kept in
// "catalog.json" beside the items. The action executor adds a record when it quarantines an
// item; QuarantineStore sets the user's flags and restores an item to where it came from.
//
// catalog.json: one JSON array of records, newest first, pretty-printed with sorted keys; dates
// whole-second ISO 8601 UTC with "Z" (fractional seconds refused when read); ids upper-case UUID
// text when written, either case when read. "signatureID", "threatClass" and "databaseVersion"
// are left out when absent (missing or null reads as absent); every other member is required,
// and one malformed record makes the whole file unreadable. Read with a cap of 4 MiB. Paths,
// names and the other texts keep bytes that are not UTF-8 exactly (JsonByteText: the text shown
// with U+FFFD plus "<key>Base64"), so an item whose name is not UTF-8 is recorded and restored to
// the very name it had.
//
// Every change holds the catalogue's advisory lock ("catalog.json.lock") around
// read-change-write and replaces the file atomically. A catalogue that exists but cannot be read
// loads as empty; before anything replaces it, it is moved aside
// ("catalog.json.unreadable-<stamp>") so its records are never wiped.
//
// Restore checks everything before it changes anything: the quarantined item must lie inside
// the quarantine folder (its folders resolved, so a link inside the quarantine cannot lead out),
// the destination must be an absolute or "~" path outside the system-critical locations (tested
// as written and with its folders resolved), and nothing, not even a dangling link, may lie at
// the destination. The item then moves with RENAME_NOREPLACE (copy then remove across file
// systems) without following links, so an item appearing at the destination in the meantime is
// never replaced.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

struct QuarantineRecord {
    std::string id = makeUUID();
    Date date{};                 // when the item was quarantined; the catalogue's sort key
    std::string originalPath;    // "~", "~/..." or an absolute path
    std::string quarantinePath;  // absolute path inside the quarantine folder
    std::string displayName;
    std::optional<std::string> signatureID;
    std::optional<std::string> threatClass;
    std::optional<std::string> databaseVersion;
    bool trusted = false;
    bool ignored = false;
    bool falsePositiveSubmitted = false;

    bool operator==(const QuarantineRecord&) const = default;
};

void to_json(Json& json, const QuarantineRecord& record);
void from_json(const Json& json, QuarantineRecord& record);

// The store's refusals; what() is a plain sentence for logs, screens word the case themselves.
class QuarantineError : public CorvaneError {
public:
    enum class Case {
        recordNotFound,            // no record has the id
        quarantinedFileMissing,    // nothing lies at the record's quarantine path
        unsafeQuarantinePath,      // the quarantine path is not inside the quarantine folder
        unsafeRestoreDestination,  // the destination is system critical or not an absolute/"~" path
        restoreDestinationExists,  // something already lies at the destination
    };

    explicit QuarantineError(Case kind);
    Case kind() const noexcept { return kind_; }

private:
    Case kind_;
};

class QuarantineStore {
public:
    static constexpr std::int64_t maximumFileBytes = 4 * 1024 * 1024;

    // Touches no file.
    QuarantineStore(std::filesystem::path catalogURL, std::filesystem::path homeDirectory);

    const std::filesystem::path& catalogURL() const { return catalogURL_; }
    const std::filesystem::path& homeDirectory() const { return homeDirectory_; }
    // The folder that holds the catalogue and the quarantined items.
    std::filesystem::path quarantineDirectory() const;

    // The records, newest first (stable: equal dates keep their file order). A missing,
    // oversized or undecodable catalogue gives an empty list. Never throws.
    std::vector<QuarantineRecord> load() const;

    // Puts the record first and rewrites the catalogue. Throws FileOperationError or CorvaneError
    // (folder, lock, move-aside, encoding or write); the file on disk is then unchanged.
    void append(const QuarantineRecord& record) const;

    // Set one flag of the record (never back to false) and rewrite the catalogue. Throw
    // QuarantineError(recordNotFound) without touching the file, or the write's error.
    void markTrusted(std::string_view recordID) const;
    void markIgnored(std::string_view recordID) const;
    void markFalsePositiveSubmitted(std::string_view recordID) const;

    // Moves the record's item back to its original place, removes the record and returns the
    // standardized destination. Throws QuarantineError for a refusal (nothing on disk changed),
    // FileOperationError when creating the destination's folder, moving or rewriting fails.
    std::filesystem::path restore(std::string_view recordID) const;

    // The catalogue's file form: pretty-printed JSON with sorted keys.
    static std::string encodeCatalogue(const std::vector<QuarantineRecord>& records);

    bool operator==(const QuarantineStore&) const = default;

private:
    template <typename Change>
    void changeRecord(std::string_view recordID, Change&& change) const;
    bool isQuarantinedSource(const std::filesystem::path& item) const;

    std::filesystem::path catalogURL_;
    std::filesystem::path homeDirectory_;
};

} // namespace corvane
