#pragma once

// The last step of the cloud scan: large files in the everyday folders under the home folder
// (Desktop, Documents, Downloads, Movies, Music, Pictures, each where the home layout puts it:
// ~/Videos, localised names) whose content is byte-for-byte that of
// a large file inside a sync root. The local copy is the finding, never the cloud original; when
// the cloud file's state does not show that the provider holds it, the finding is blocked.
//
// Copies are found by the shared content grouping over the cloud files and the local files of the
// same length (both at or above the large-file threshold), so every file is read at most once per
// scan and most same-length pairs are told apart without hashing them whole. A local file that
// matches cloud files in several roots names the first root in the roots' order, and within a
// root the first file listed. Files inside a sync root are never taken as local copies.

#include <filesystem>
#include <vector>

#include "CorvaneCore/Foundation/CloudRoot.hpp"
#include "CorvaneCore/Foundation/CloudStateEvidence.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// One sync root with the files the cloud scan indexed in it, in listing order.
struct CloudIndexedRoot {
    CloudRoot root;
    std::vector<FileMetadata> files;
};

namespace FileSystemUtilities {
class UnreadableTally;
} // namespace FileSystemUtilities

namespace CloudRedundantCopies {
inline constexpr int maximumLocalDepth = 5;
inline constexpr std::int64_t maximumLocalFilesPerFolder = 20000;
inline constexpr const char* blockedReason =
    "This local file matches a cloud item, but the cloud state is unknown or cloud-only, so Corvane will not act on it.";
inline constexpr const char* reviewReason =
    "This local file is an exact duplicate of a synced cloud file. Review before removing the local copy; the cloud "
    "original is not deleted.";

// The searched folders that exist, each place once, in the order above (a folder's name as
// written before the layout's place for it).
std::vector<std::filesystem::path> searchRoots(const ScanContext& context);

// The findings in local listing order; none (and no local folder read) without a large cloud
// file. Uses the context's home folder, depth, threshold and token; never fails. What the local
// listing may not read is noted in `unreadable` (when given).
std::vector<ScanCandidate> candidates(const ScanContext& context, const std::vector<CloudIndexedRoot>& roots,
                                      const CloudItemStatusReading& reader = LinuxCloudItemStatusReader::shared(),
                                      FileSystemUtilities::UnreadableTally* unreadable = nullptr);
} // namespace CloudRedundantCopies

} // namespace corvane
