/*
 * Measures the places in the local AI catalogue and turns those that hold bytes into findings.
 * scan() takes the rows from inventory() and passes them one by one to candidate(), which sums the
 * files through traversalSummary() and merges the computed metadata with the row's own. The
 * running byte total and the tally of unreadable places live in scan() and span the rows, so
 * progress grows across the catalogue and access trouble is handled in one closing step. Progress
 * handlers are called inline, so a slow one slows the scan.
 */
#include "CorvaneCore/LocalAI/LocalAIScanner.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <string_view>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/FolderAccessTexts.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"
#include "CorvaneCore/LocalAI/LocalAIGuidanceTexts.hpp"
#include "CorvaneCore/LocalAI/LocalAIInventory.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Entries are lower case and without a dot, because they are compared with what scannerExtension()
// returns.
constexpr std::string_view kModelWeightExtensions[] = {"safetensors", "bin", "gguf", "ggml", "onnx",
                                                        "pt",          "pth", "ckpt", "mlx"};
constexpr std::string_view kVectorIndexExtensions[] = {"faiss", "hnsw", "sqlite", "sqlite3", "parquet", "arrow", "lance"};
constexpr auto kListingReportInterval = std::chrono::milliseconds(550);

// The lower-cased text after the last "." of a file name ("" for none, or for a name that only
// begins with one).
std::string scannerExtension(std::string_view name) {
    // The last dot counts, so "model.Q4.GGUF" gives "gguf", and "notes." gives an empty text.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return asciiLowercased(name.substr(dot + 1));
}

template <std::size_t N>
bool scannerExtensionIn(const std::string& extension, const std::string_view (&list)[N]) {
    return std::find(std::begin(list), std::end(list), extension) != std::end(list);
}

// Blocks on disk, as the folder walker counts them.
std::int64_t scannerAllocatedBytes(const struct stat& info) {
    // st_blocks counts units of 512 bytes, so 8 blocks make 4096 bytes. The count is capped before
    // the multiplication, which therefore can't overflow, and a negative count becomes 0.
    constexpr auto largestBlocks = std::numeric_limits<std::int64_t>::max() / 512;
    return std::min<std::int64_t>(std::max<blkcnt_t>(info.st_blocks, 0), largestBlocks) * 512;
}

// A whole decimal 64-bit signed integer with an optional sign; absent for anything else.
std::optional<std::int64_t> scannerDecimalInt64(std::string_view text) {
    // std::from_chars takes a minus sign but no plus, so a plus is stripped here. "+5" then gives
    // 5, while "+-5" has to be refused by hand because the rest, "-5", would parse.
    if (text.starts_with("+")) {
        text.remove_prefix(1);
        if (text.starts_with("-")) return std::nullopt;
    }
    if (text.empty() || text.starts_with("+")) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

const char* artifactCategory(CandidateKind kind) {
    switch (kind) {
    case CandidateKind::aiModelWeight: return "model-weights";
    case CandidateKind::aiCache: return "generated-cache";
    case CandidateKind::aiPromptHistory: return "prompt-history";
    case CandidateKind::vectorDatabase: return "vector-database";
    default: return "local-ai";
    }
}

const char* selectionPolicy(SafetyClassification safety) {
    switch (safety) {
    case SafetyClassification::safeDefault: return "auto-selectable";
    case SafetyClassification::safeWithAppClosed: return "selectable-after-apps-close";
    case SafetyClassification::reviewRecommended: return "manual-review";
    case SafetyClassification::highRisk: return "explicit-privacy-review";
    case SafetyClassification::blocked: return "blocked";
    }
    return "manual-review";
}

const char* cleanupRisk(CandidateKind kind) {
    switch (kind) {
    case CandidateKind::aiPromptHistory:
    case CandidateKind::vectorDatabase: return "privacy-or-data-loss";
    case CandidateKind::aiCache: return "regeneration-cost";
    case CandidateKind::aiModelWeight: return "large-redownload-or-offline-loss";
    default: return "review";
    }
}

// Maps a row position to 0.03 up to 0.93, between the 0.02 of the inventory report and the 0.96 of
// the finishing one. Position 5 of 10 gives 0.5 * 0.9 + 0.03 = 0.48. The total must be at least 1,
// as it is the divisor; scan() sees to that.
double measuringFraction(double position, std::int64_t total) {
    const auto totalRows = static_cast<double>(total);
    return std::min(0.95, std::clamp(position, 0.0, totalRows) / totalRows * 0.9 + 0.03);
}

// The fields are filled by position, so the argument order must follow LocalAIScanProgress.
// Several neighbours are 64-bit integers, and swapping them would still compile.
LocalAIScanProgress scannerReport(LocalAIScanStage stage, std::int64_t scanned, std::int64_t total, std::int64_t files,
                                  std::optional<std::string> name, std::optional<std::string> path,
                                  std::int64_t candidates, std::int64_t bytes, double fraction, std::string description) {
    return LocalAIScanProgress{stage,     scanned, total, files, std::move(name), std::move(path), candidates,
                               bytes, LocalAIScanProgress::clampedFraction(fraction), std::move(description)};
}

} // namespace

// Shallower scans get a smaller budget. With maximumFilesPerArtifact at 50'000, depth 4 gives
// 5'000, depths 5 to 8 give 20'000 and depth 9 gives 50'000; a configured limit below the step
// wins.
std::int64_t LocalAIScanner::fileBudget(int depth) const {
    if (depth <= 4) return std::min<std::int64_t>(maximumFilesPerArtifact, 5'000);
    if (depth <= 8) return std::min<std::int64_t>(maximumFilesPerArtifact, 20'000);
    return maximumFilesPerArtifact;
}

LocalAITraversalSummary LocalAIScanner::traversalSummary(const fs::path& location, int maximumDepth,
                                                         std::int64_t maximumFileCount,
                                                         const ScanCancellationToken* cancellationToken,
                                                         const LocalAITraversalProgressHandler& progressHandler,
                                                         FileSystemUtilities::UnreadableTally* unreadable) {
    // One visiting walk that sums as it goes: a location of 50,000 files costs one statx each
    // and no record per file. Files are taken in listing order, so the first maximumFileCount
    // are the ones counted and one more marks the budget as reached.
    const std::int64_t budget = std::max<std::int64_t>(maximumFileCount, 0);
    const auto& standardSkipped = FileSystemUtilities::skippedDirectoryNames();
    const auto& highVolume = FileSystemUtilities::highVolumeSkippedDirectoryNames();
    LocalAITraversalSummary summary;
    if (FileSystemUtilities::isSymbolicLink(location)) return summary; // never measured through a link
    FileMetadata largest;
    Clock::time_point lastReport = Clock::time_point::min();
    // fstatat needs a terminated name, so the entry's name is copied here; one buffer serves the
    // whole walk, with room for the terminator.
    char name[NAME_MAX + 1];

    FileSystemUtilities::walkEntries(location, maximumDepth, cancellationToken, [&](const FileSystemUtilities::WalkEntry& entry) {
        // Checked before the entry's kind, so a skipped name leaves out a file as well as a whole
        // folder.
        if (standardSkipped.contains(entry.name) || highVolume.contains(entry.name)) return FileSystemUtilities::WalkStep::next;
        if (entry.kind == FileSystemUtilities::EntryKind::folder) return FileSystemUtilities::WalkStep::descend;
        // A link is left out so that its target isn't counted, and a name longer than NAME_MAX
        // would overrun the buffer.
        if (entry.kind == FileSystemUtilities::EntryKind::symbolicLink || entry.name.size() > NAME_MAX) {
            return FileSystemUtilities::WalkStep::next;
        }
        entry.name.copy(name, entry.name.size());
        name[entry.name.size()] = '\0';
        struct stat info {};
        // Looking the bare name up from the open folder avoids resolving the full path again.
        // AT_SYMLINK_NOFOLLOW keeps an entry that has turned into a link since the listing from
        // being followed.
        if (::fstatat(entry.folderDescriptor, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (unreadable != nullptr && FileSystemUtilities::isPermissionDenied(errno)) unreadable->note(entry.path);
            return FileSystemUtilities::WalkStep::next;
        }
        // The kind from the listing may be out of date by now, so the fresh mode decides.
        if (S_ISLNK(info.st_mode) || S_ISDIR(info.st_mode)) return FileSystemUtilities::WalkStep::next;
        // Tested before counting: with a budget of 2, a location of exactly 2 files is complete,
        // and a third one sets the flag without being added. A budget of 0 stops at the first
        // file.
        if (summary.fileCount == budget) {
            summary.fileLimitReached = true;
            return FileSystemUtilities::WalkStep::stop;
        }
        const std::int64_t seen = ++summary.fileCount;
        const std::int64_t allocated = scannerAllocatedBytes(info);
        summary.sizeBytes = saturatingAdd(summary.sizeBytes, allocated);
        // The first file is taken even at 0 bytes, so largest is filled once anything is counted;
        // after that only a strictly larger file replaces it, and ties stay with the one listed
        // first.
        if (seen == 1 || allocated > largest.allocatedSize) {
            largest.url = std::string(entry.path);
            largest.allocatedSize = allocated;
            largest.logicalSize = std::max<std::int64_t>(info.st_size, 0);
        }
        if (!summary.containsModelWeights || !summary.containsVectorIndex) {
            const std::string extension = scannerExtension(entry.name);
            summary.containsModelWeights = summary.containsModelWeights || scannerExtensionIn(extension, kModelWeightExtensions);
            summary.containsVectorIndex = summary.containsVectorIndex || scannerExtensionIn(extension, kVectorIndexExtensions);
        }
        if (progressHandler) {
            const auto now = Clock::now();
            // Reports come for the first ten files, for every 50th, and otherwise once the
            // interval has passed. The test against min() has to stand before the subtraction,
            // because now - min() would overflow the clock's range.
            if (seen <= 10 || seen % 50 == 0 || lastReport == Clock::time_point::min() ||
                now - lastReport >= kListingReportInterval) {
                lastReport = now;
                // The location's bytes are reported once it is measured, not while it is listed.
                progressHandler(LocalAITraversalProgress{seen, std::string(entry.path), 0});
            }
        }
        return FileSystemUtilities::WalkStep::next;
    }, unreadable);

    // Files that occupy no blocks don't count as a measurement. A folder of such files keeps its
    // fileCount but gets size 0 and no largest file, and candidate() then drops it unless the row
    // sets its own size.
    if (summary.fileCount > 0 && summary.sizeBytes > 0) {
        summary.largestFile = std::move(largest);
        return summary;
    }
    // Nothing measured: only a location that is itself a file has a size of its own (a folder's
    // blocks are not content).
    summary.sizeBytes = 0;
    summary.largestFile.reset();
    // A store this user may not open at all measures nothing, which is not the same as empty.
    FileSystemUtilities::noteIfUnlistable(location, unreadable);
    const auto own = FileSystemUtilities::metadata(location);
    // The walk lists what is inside a folder, so a row that names a single file gets its figures
    // here. A symbolic link has already been turned away at the top.
    if (own && !own->isDirectory) {
        summary.fileCount = 1;
        summary.sizeBytes = own->allocatedSize;
        summary.largestFile = *own;
        const std::string extension = scannerExtension(location.filename().string());
        summary.containsModelWeights = scannerExtensionIn(extension, kModelWeightExtensions);
        summary.containsVectorIndex = scannerExtensionIn(extension, kVectorIndexExtensions);
    }
    return summary;
}

std::optional<ScanCandidate> LocalAIScanner::candidate(const LocalAIInventoryItem& item, const ScanContext& context,
                                                       const LocalAITraversalProgressHandler& progressHandler,
                                                       FileSystemUtilities::UnreadableTally* unreadable) const {
    if (!FileSystemUtilities::metadata(item.url)) return std::nullopt;
    const int depth = context.maximumTraversalDepth;
    const std::int64_t budget = fileBudget(depth);
    // The walk's depth is capped by maximumArtifactDepth, but the file budget follows the scan's
    // own depth.
    const auto summary = traversalSummary(item.url, std::min(depth, maximumArtifactDepth), budget,
                                          context.cancellationToken.get(), progressHandler, unreadable);

    std::int64_t size = summary.sizeBytes;
    // The override replaces only the size; the location is still walked for the counts and flags.
    // A text that isn't a whole number is ignored, and a value of 0 or less drops the row below.
    if (const auto override = item.metadata.find("sizeOverrideBytes"); override != item.metadata.end()) {
        if (const auto value = scannerDecimalInt64(override->second)) size = *value;
    }
    if (size <= 0) return std::nullopt;

    const std::string rootPath = FileSystemUtilities::pathRelativeToHome(item.url, context.homeDirectory);
    Metadata metadata = {
        {"provider", item.provider},
        {"family", item.family},
        {"rootPath", rootPath},
        {"fileCount", std::to_string(summary.fileCount)},
        {"scanLimitReached", metadataFlag(summary.fileLimitReached)},
        {"scanFileBudget", std::to_string(budget)},
        {"containsModelWeights", metadataFlag(summary.containsModelWeights)},
        {"containsVectorIndex",
         metadataFlag(item.kind == CandidateKind::vectorDatabase || summary.containsVectorIndex)},
        {"containsPromptHistory", metadataFlag(item.kind == CandidateKind::aiPromptHistory)},
        {"safePurgePolicy",
         item.safety == SafetyClassification::safeWithAppClosed ? "close-local-ai-apps-first" : "review-first"},
        {"privacyRisk",
         item.kind == CandidateKind::aiPromptHistory || item.kind == CandidateKind::vectorDatabase ? "high" : "medium"},
        {"recreateHint", LocalAIInventory::recreateHint(item)},
        {"artifactCategory", artifactCategory(item.kind)},
        {"managementAction", LocalAIInventory::managementAction(item)},
        {"selectionPolicy", selectionPolicy(item.safety)},
        {"cleanupRisk", cleanupRisk(item.kind)},
    };
    // Has to run after the computed keys are in place, or they would overwrite the row's own.
    for (const auto& [key, value] : item.metadata) metadata[key] = value;
    // A row that names its own largestFile suppresses both computed keys, so a name and a byte
    // count from different sources don't end up paired.
    if (!metadata.contains("largestFile") && summary.largestFile) {
        metadata["largestFile"] = FileSystemUtilities::pathRelativeToHome(summary.largestFile->url, context.homeDirectory);
        metadata["largestFileBytes"] = std::to_string(summary.largestFile->allocatedSize);
    }

    ScanCandidate found;
    found.module = CorvaneModule::localAI;
    found.kind = item.kind;
    found.displayName = item.provider + " " + item.family;
    found.path = rootPath;
    found.sizeBytes = size;
    found.safety = item.safety;
    found.behavior = item.behavior;
    found.reason = item.reason;
    found.metadata = std::move(metadata);
    found.detectedAt = std::chrono::system_clock::now();
    return found;
}

std::vector<LocalAIInventoryItem> LocalAIScanner::inventory(const ScanContext& context) const {
    // The scanner's own cache home when set (tests pin one), else the scan's home layout's.
    const auto cacheHome = freedesktopCacheHome ? freedesktopCacheHome : context.homeLayout.freedesktopCacheHome();
    // Cache rows move whenever a cache home is known, even one pinned on the scanner, while
    // support rows move only under a freedesktop layout; the empty list leaves them in place.
    return LocalAIInventory::inventoryItems(context.homeDirectory, cacheHome,
                                            context.homeLayout.kind() == HomeLayoutKind::freedesktop
                                                ? context.homeLayout.programSupportFolders(context.homeDirectory)
                                                : std::vector<std::filesystem::path>{},
                                            context.homeLayout);
}

LocalAIScanResult LocalAIScanner::scan(const ScanContext& context, const LocalAIScanProgressHandler& progressHandler) const {
    using Stage = LocalAIScanStage;
    const auto items = inventory(context);
    const auto rows = static_cast<std::int64_t>(items.size());
    const std::int64_t total = std::max<std::int64_t>(rows, 1);
    if (progressHandler) {
        progressHandler(scannerReport(Stage::inventory, 0, total, 0, std::nullopt, std::nullopt, 0, 0, 0.02,
                                      "Inventorying Local AI locations"));
    }

    LocalAIScanResult result;
    FileSystemUtilities::UnreadableTally unreadable;
    std::int64_t mappedBytes = 0;
    for (std::int64_t index = 0; index < rows; ++index) {
        // A false answer ends the loop early, but the findings so far are still sorted and
        // returned.
        if (!context.waitIfPaused()) break;
        const auto& item = items[static_cast<std::size_t>(index)];
        const std::string name = item.provider + " " + item.family;
        const std::string path = item.url.string();
        const auto count = [&] { return static_cast<std::int64_t>(result.candidates.size()); };
        if (progressHandler) {
            progressHandler(scannerReport(Stage::measuring, index, total, 0, name, path, count(), mappedBytes,
                                          measuringFraction(static_cast<double>(index) + 0.08, total), "Mapping " + name));
        }

        // Stays empty without a handler, which spares traversalSummary() the clock reads and path
        // copies. The lambda holds references to this iteration's locals, so it must not be kept
        // beyond the candidate() call.
        LocalAITraversalProgressHandler forward;
        if (progressHandler) {
            forward = [&](const LocalAITraversalProgress& listing) {
                const double files = static_cast<double>(std::max<std::int64_t>(listing.scannedFiles, 1));
                // The number of files isn't known beforehand, so the row's share grows with the
                // logarithm: 1 file gives about 0.26, 99 files give 0.68, and from about 630 files
                // it stays at 0.88, short of the next row.
                const double within = std::min(0.88, 0.18 + 0.25 * std::log10(files + 1));
                const std::string unit = listing.scannedFiles == 1 ? " file" : " files";
                progressHandler(scannerReport(Stage::measuring, index, total, listing.scannedFiles, name,
                                              listing.currentPath, count(), saturatingAdd(mappedBytes, listing.mappedBytes),
                                              measuringFraction(static_cast<double>(index) + within, total),
                                              "Mapping " + name + " \u00B7 " + std::to_string(listing.scannedFiles) + unit));
            };
        }

        if (auto found = candidate(item, context, forward, &unreadable)) {
            mappedBytes = saturatingAdd(mappedBytes, found->sizeBytes);
            // The flag is read back from the finished metadata, so a value the row set itself
            // counts here too.
            if (hasMetadataValue(*found, "scanLimitReached", "true")) {
                const std::string* budget = metadataValue(*found, "scanFileBudget");
                ScanIssue issue;
                issue.module = CorvaneModule::localAI;
                issue.message = "Local AI scan reached the per-artifact file budget while mapping " + found->displayName + ".";
                issue.recovery = "Results include the first " + (budget ? *budget : std::to_string(maximumFilesPerArtifact)) +
                                 " files for this artifact. Run Deep Scan or review a narrower tool cache before cleanup.";
                result.issues.push_back(std::move(issue));
            }
            // Moved last, because the byte total and the issue text above still read it.
            result.candidates.push_back(std::move(*found));
        }

        if (progressHandler) {
            progressHandler(scannerReport(Stage::measuring, index + 1, total, 0, name, path, count(), mappedBytes,
                                          measuringFraction(static_cast<double>(std::min(index + 1, total)), total),
                                          "Mapped " + name));
        }
    }

    appendUnreadableItemsIssue(result.issues, CorvaneModule::localAI, "Local AI scan", unreadable, context.homeLayout.kind());

    if (progressHandler) {
        progressHandler(scannerReport(Stage::finishing, rows, total, 0, std::nullopt, std::nullopt,
                                      static_cast<std::int64_t>(result.candidates.size()), mappedBytes, 0.96,
                                      "Finalizing Local AI map"));
    }
    // Largest first; findings of equal size keep their catalogue order.
    std::stable_sort(result.candidates.begin(), result.candidates.end(),
                     [](const ScanCandidate& a, const ScanCandidate& b) { return a.sizeBytes > b.sizeBytes; });
    return result;
}

} // namespace corvane
