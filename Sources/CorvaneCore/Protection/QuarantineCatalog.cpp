#include "CorvaneCore/Protection/QuarantineCatalog.hpp"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane {
namespace fs = std::filesystem;
namespace nofollow = NoFollowFileOperations;

namespace {

using Records = std::vector<QuarantineRecord>;

Records decodeRecords(const Json& json) {
    if (!json.is_array()) throw CorvaneError("The quarantine catalogue must be a JSON array.");
    return json.get<Records>();
}

StoreFile::Document<Records> loadDocument(const fs::path& url) {
    auto document = StoreFile::load<Records>(url, QuarantineStore::maximumFileBytes, decodeRecords);
    if (document.value) {
        std::stable_sort(document.value->begin(), document.value->end(),
                         [](const QuarantineRecord& a, const QuarantineRecord& b) { return a.date > b.date; });
    }
    return document;
}

// Replaces the catalogue with `records`; an unreadable catalogue is moved aside first.
void writeRecords(const fs::path& url, const Records& records, StoreFile::State previousState) {
    const std::string bytes = QuarantineStore::encodeCatalogue(records);
    if (previousState == StoreFile::State::unusable) StoreFile::moveAside(url);
    StoreFile::writeAtomically(url, bytes);
}

Records::iterator findRecord(Records& records, std::string_view recordID) {
    const std::string wanted = asciiUppercased(recordID);
    return std::find_if(records.begin(), records.end(), [&](const QuarantineRecord& record) { return record.id == wanted; });
}

bool isAbsoluteText(const std::string& text) { return !text.empty() && text.front() == '/'; }

} // namespace

void to_json(Json& json, const QuarantineRecord& record) {
    json = Json::object();
    json["id"] = asciiUppercased(record.id);
    json["date"] = dateJson(record.date);
    setByteTextMember(json, "originalPath", record.originalPath);
    setByteTextMember(json, "quarantinePath", record.quarantinePath);
    setByteTextMember(json, "displayName", record.displayName);
    if (record.signatureID) setByteTextMember(json, "signatureID", *record.signatureID);
    if (record.threatClass) setByteTextMember(json, "threatClass", *record.threatClass);
    if (record.databaseVersion) setByteTextMember(json, "databaseVersion", *record.databaseVersion);
    json["trusted"] = record.trusted;
    json["ignored"] = record.ignored;
    json["falsePositiveSubmitted"] = record.falsePositiveSubmitted;
}

void from_json(const Json& json, QuarantineRecord& record) {
    if (!json.is_object()) throw CorvaneError("A quarantine record must be a JSON object.");
    QuarantineRecord decoded;
    decoded.id = requireUUID(json, "id", "The value of \"id\" is not a UUID.");
    decoded.date = requireDate(json, "date");
    decoded.originalPath = requireByteText(json, "originalPath");
    decoded.quarantinePath = requireByteText(json, "quarantinePath");
    decoded.displayName = requireByteText(json, "displayName");
    decoded.signatureID = optionalByteText(json, "signatureID");
    decoded.threatClass = optionalByteText(json, "threatClass");
    decoded.databaseVersion = optionalByteText(json, "databaseVersion");
    decoded.trusted = requireMember<bool>(json, "trusted");
    decoded.ignored = requireMember<bool>(json, "ignored");
    decoded.falsePositiveSubmitted = requireMember<bool>(json, "falsePositiveSubmitted");
    record = std::move(decoded);
}

namespace {

const char* sentenceFor(QuarantineError::Case kind) {
    switch (kind) {
    case QuarantineError::Case::recordNotFound: return "No quarantined item has this record.";
    case QuarantineError::Case::quarantinedFileMissing: return "The quarantined item is no longer in the quarantine folder.";
    case QuarantineError::Case::unsafeQuarantinePath: return "The quarantined item's path is not inside the quarantine folder.";
    case QuarantineError::Case::unsafeRestoreDestination: return "The item's original location is not a safe place to restore to.";
    case QuarantineError::Case::restoreDestinationExists: return "Something already exists at the item's original location.";
    }
    return "The quarantine refused the request.";
}

} // namespace

QuarantineError::QuarantineError(Case kind) : CorvaneError(sentenceFor(kind)), kind_(kind) {}

QuarantineStore::QuarantineStore(fs::path catalogURL, fs::path homeDirectory)
    : catalogURL_(std::move(catalogURL)), homeDirectory_(std::move(homeDirectory)) {}

fs::path QuarantineStore::quarantineDirectory() const { return catalogURL_.parent_path(); }

std::vector<QuarantineRecord> QuarantineStore::load() const {
    return loadDocument(catalogURL_).value.value_or(Records{});
}

std::string QuarantineStore::encodeCatalogue(const std::vector<QuarantineRecord>& records) {
    return StoreFile::encodeDocument(Json(records));
}

void QuarantineStore::append(const QuarantineRecord& record) const {
    StoreFileLock lock(catalogURL_);
    auto document = loadDocument(catalogURL_);
    Records records = document.value.value_or(Records{});
    records.insert(records.begin(), record);
    writeRecords(catalogURL_, records, document.state);
}

// Finds the record, lets change(records, record) edit the list (it may throw to change nothing)
// and rewrites the catalogue, all under the catalogue's lock.
template <typename Change>
void QuarantineStore::changeRecord(std::string_view recordID, Change&& change) const {
    // Looked up once without the lock, so an unknown id leaves the folder exactly as it was.
    Records current = load();
    if (findRecord(current, recordID) == current.end()) throw QuarantineError(QuarantineError::Case::recordNotFound);

    StoreFileLock lock(catalogURL_);
    auto document = loadDocument(catalogURL_);
    Records records = document.value.value_or(Records{});
    const auto record = findRecord(records, recordID);
    if (record == records.end()) throw QuarantineError(QuarantineError::Case::recordNotFound);
    change(records, record);
    writeRecords(catalogURL_, records, document.state);
}

void QuarantineStore::markTrusted(std::string_view recordID) const {
    changeRecord(recordID, [](Records&, Records::iterator record) { record->trusted = true; });
}

void QuarantineStore::markIgnored(std::string_view recordID) const {
    changeRecord(recordID, [](Records&, Records::iterator record) { record->ignored = true; });
}

void QuarantineStore::markFalsePositiveSubmitted(std::string_view recordID) const {
    changeRecord(recordID, [](Records&, Records::iterator record) { record->falsePositiveSubmitted = true; });
}

bool QuarantineStore::isQuarantinedSource(const fs::path& item) const {
    const fs::path folder = FileSystemUtilities::standardizedPath(quarantineDirectory());
    const fs::path catalogue = FileSystemUtilities::standardizedPath(catalogURL_);
    if (item == folder || item == catalogue || item == StoreFileLock::lockPathFor(catalogue)) return false;
    if (!FileSystemUtilities::isContained(item, folder)) return false;
    // A link inside the quarantine folder must not lead restore to take an item from elsewhere.
    const fs::path resolvedFolder = nofollow::fullyResolvedPath(folder);
    const fs::path resolvedItem = nofollow::resolvingParentFolders(item);
    return resolvedItem != resolvedFolder && FileSystemUtilities::isContained(resolvedItem, resolvedFolder);
}

fs::path QuarantineStore::restore(std::string_view recordID) const {
    fs::path restored;
    changeRecord(recordID, [&](Records& records, Records::iterator found) {
        const QuarantineRecord& record = *found;
        const bool sourceIsAbsolute = isAbsoluteText(record.quarantinePath);
        const fs::path source = FileSystemUtilities::standardizedPath(record.quarantinePath);
        const bool homeRelative = record.originalPath == "~" || record.originalPath.starts_with("~/");
        const bool destinationIsAbsolute = homeRelative || isAbsoluteText(record.originalPath);
        const fs::path destination = FileSystemUtilities::standardizedPath(
            FileSystemUtilities::expandingHomeRelativePath(record.originalPath, homeDirectory_));
        const fs::path resolvedDestination = nofollow::resolvingParentFolders(destination);

        if (!sourceIsAbsolute || !isQuarantinedSource(source)) throw QuarantineError(QuarantineError::Case::unsafeQuarantinePath);
        if (!destinationIsAbsolute || FileSystemUtilities::isInSystemCriticalPath(destination) ||
            FileSystemUtilities::isInSystemCriticalPath(resolvedDestination)) {
            throw QuarantineError(QuarantineError::Case::unsafeRestoreDestination);
        }
        if (nofollow::entryExists(destination)) throw QuarantineError(QuarantineError::Case::restoreDestinationExists);
        if (!nofollow::entryExists(source)) throw QuarantineError(QuarantineError::Case::quarantinedFileMissing);

        std::error_code created;
        fs::create_directories(destination.parent_path(), created);
        if (created) throw FileOperationError("create the folder", destination.parent_path(), created.value());

        int error = 0;
        const fs::path resolvedSource = nofollow::resolvingParentFolders(source);
        const auto sourceFolder = nofollow::openFolderWithoutLinks(resolvedSource.parent_path(), error);
        if (!sourceFolder.valid()) throw FileOperationError("open the folder", resolvedSource.parent_path(), error);
        const auto destinationFolder = nofollow::openFolderWithoutLinks(resolvedDestination.parent_path(), error);
        if (!destinationFolder.valid()) throw FileOperationError("open the folder", resolvedDestination.parent_path(), error);

        const auto moved = nofollow::moveEntry(sourceFolder.get(), resolvedSource.filename().string(),
                                               destinationFolder.get(), resolvedDestination.filename().string());
        if (moved.copyKeptAtTarget) {
            throw FileOperationError("remove the quarantined item after copying it from", source, moved.error);
        }
        if (moved.error == EEXIST) throw QuarantineError(QuarantineError::Case::restoreDestinationExists);
        if (moved.error == ENOENT) throw QuarantineError(QuarantineError::Case::quarantinedFileMissing);
        if (!moved.succeeded()) throw FileOperationError("move", source, moved.error);

        records.erase(found);
        restored = destination;
    });
    return restored;
}

} // namespace corvane
