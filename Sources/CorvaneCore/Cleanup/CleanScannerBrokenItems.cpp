// The finders of leftovers that no longer work: preference files that are not readable property
// lists, and launch items (and, on a Linux desktop, autostart entries and systemd units) whose
// program is gone. Both read each property list once, at most
// 1 MiB, from the folder itself and its direct sub-folders; they raise no issues and pass over
// whatever they cannot read.

#include <chrono>
#include <system_error>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/StartupEntries.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

constexpr std::int64_t kPropertyListLimit = 1024 * 1024;
constexpr int kListingDepth = 1;  // the folder and its direct sub-folders (ByHost)

// The property lists (exactly "*.plist") in the folder and its direct sub-folders, with the bytes
// of each that could be read within the limit.
template <typename Visit>
void forEachPropertyList(const std::filesystem::path& folder, const ScanContext& context, Visit visit) {
    for (const auto& file : fsu::recursivelyEnumerateFiles(folder, kListingDepth, context.cancellationToken.get())) {
        if (file.isDirectory || file.url.extension() != ".plist") continue;
        std::string bytes;
        try {
            bytes = BoundedDataReader::read(file.url, kPropertyListLimit);
        } catch (const std::exception&) {
            continue;  // too large or unopenable
        }
        visit(file, bytes);
    }
}

ScanCandidate brokenItemCandidate(CandidateKind kind, const FileMetadata& file, std::string path, const char* reason,
                                  Metadata metadata) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::clean;
    candidate.kind = kind;
    candidate.displayName = file.url.filename().string();
    candidate.path = std::move(path);
    candidate.sizeBytes = file.allocatedSize;
    candidate.safety = SafetyClassification::reviewRecommended;
    candidate.behavior = RemovalBehavior::moveToTrash;
    candidate.reason = reason;
    candidate.metadata = std::move(metadata);
    candidate.metadata["manualReviewRequired"] = "false";
    candidate.metadata["batchCleanupEligible"] = "true";
    candidate.detectedAt = std::chrono::system_clock::now();
    return candidate;
}

} // namespace

std::vector<ScanCandidate> CleanScanner::scanBrokenPreferences(const ScanContext& context) const {
    std::vector<ScanCandidate> candidates;
    forEachPropertyList(context.homeDirectory / "Library/Preferences", context,
                        [&](const FileMetadata& file, const std::string& bytes) {
                            std::string parseError;
                            if (PropertyListReader::parse(bytes, parseError)) return;
                            candidates.push_back(brokenItemCandidate(
                                CandidateKind::brokenPreference, file, fsu::pathRelativeToHome(file.url, context.homeDirectory),
                                "This preference file is not a readable property list and may be a broken preference.",
                                {{"source", "invalid-preference-plist"},
                                 {"parseError", parseError},
                                 {"batchCleanupReason", "invalid-preference-plist"}}));
                        });
    return candidates;
}

std::vector<ScanCandidate> CleanScanner::scanBrokenLoginItems(const ScanContext& context) const {
    const auto folders =
        context.homeLayout.launchItemFolders(context.homeDirectory, context.systemRoot, context.includeSystemPaths);
    StartupEntryCatalog catalog(context, folders);
    std::vector<ScanCandidate> candidates;
    const auto report = [&](const FileMetadata& file, const std::string& program) {
        candidates.push_back(brokenItemCandidate(CandidateKind::brokenLoginItem, file,
                                                 fsu::standardizedPath(file.url).string(),
                                                 "This launch item points to a missing executable.",
                                                 {{"missingExecutable", program},
                                                  {"batchCleanupReason", "missing-login-item-executable"}}));
    };
    for (const auto& folder : folders) {
        if (folder.format != LaunchItemFormat::propertyList) {
            // Autostart entries and units: the program must be an executable file, found on the
            // entry's search path when it is a bare name. The system's own are judged only with
            // system paths, as the system's launch folders are.
            const auto items = catalog.entries(folder);
            if (folder.scope != LaunchItemScope::user && !context.includeSystemPaths) continue;
            for (const auto& item : items) {
                if (!item.entry || !item.entry->program) continue;
                if (StartupEntryCatalog::programIsMissing(*item.entry->program, item.entry->searchPath,
                                                          context.homeDirectory)) {
                    report(item.file, *item.entry->program);
                }
            }
            continue;
        }
        forEachPropertyList(folder.folder, context, [&](const FileMetadata& file, const std::string& bytes) {
            const auto launchItem = PropertyListReader::parse(bytes);
            if (!launchItem || !launchItem->dictionary()) return;
            const auto program = executablePath(*launchItem->dictionary());
            if (!program || program->empty()) return;
            // Only a leading "~" stands for the home folder: "/opt/app~2/tool" is a path as written.
            const auto expanded = fsu::expandingHomeRelativePath(*program, context.homeDirectory);
            // A bare name ("sh") is looked up on the search path when the job starts; it can't be
            // judged from here, and testing it against this process's folder would be meaningless.
            if (!expanded.is_absolute()) return;
            // Missing means the system says so; a place this user can't look into is not judged.
            std::error_code error;
            if (std::filesystem::exists(expanded, error) || error) return;
            report(file, *program);
        });
    }
    return candidates;
}

std::optional<std::string> CleanScanner::executablePath(const PropertyListDictionary& launchItem) {
    if (const auto program = launchItem.find("Program"); program != launchItem.end() && program->second.string()) {
        return *program->second.string();
    }
    const auto arguments = launchItem.find("ProgramArguments");
    if (arguments == launchItem.end() || !arguments->second.array() || arguments->second.array()->empty()) {
        return std::nullopt;
    }
    for (const auto& argument : *arguments->second.array()) {
        if (!argument.string()) return std::nullopt;
    }
    return *arguments->second.array()->front().string();
}

} // namespace corvane
