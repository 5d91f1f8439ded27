#pragma once

// Removing one copy of a file is sound only while another copy stays. A finding that is offered
// because another file is kept in its place names that file in its metadata, and before the
// executor moves or deletes the finding it checks, on disk and at that moment, that the kept
// file is still there (reached without following links, a regular file, not the entry about to
// go):
//  * an exact duplicate ("recommendedKeepPath", the copy the scan keeps from the group): the kept
//    copy has the same size as the finding and the same bytes, compared in full (a hard link to
//    the same file counts as the same content); a duplicate that names no kept copy is refused;
//  * a similar image ("similarImageCompareKeptPath", the image kept in the compare sheet, else
//    "recommendedKeepPath", the scan's choice): the kept image is there and, where its identity
//    was recorded beside the path (the "similarImageCompareKept…" keys), is still that file
//    with that size and modification time. Similar images are not the same bytes, so nothing
//    is compared.
// Any other finding needs no kept copy. The refusal says which check failed.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneCore/Actions/ActionTargetPath.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

namespace KeptCopyCheck {

// Metadata keys of the identity of the image kept in the compare sheet (decimal numbers).
inline constexpr std::string_view compareKeptPathKey = "similarImageCompareKeptPath";
inline constexpr std::string_view compareKeptDeviceKey = "similarImageCompareKeptDeviceID";
inline constexpr std::string_view compareKeptInodeKey = "similarImageCompareKeptInode";
inline constexpr std::string_view compareKeptSizeKey = "similarImageCompareKeptSizeBytes";
inline constexpr std::string_view compareKeptModificationKey = "similarImageCompareKeptModificationTime";

// Nothing when the candidate may go as far as its kept copy is concerned; else the sentence of
// the refusal. `item` is the candidate's own entry, opened by the action.
std::optional<std::string> refusal(const ScanCandidate& candidate, const ActionTarget& target,
                                   const OpenedActionItem& item, const std::filesystem::path& homeDirectory,
                                   const std::filesystem::path& resolvedHome);

} // namespace KeptCopyCheck

} // namespace corvane
