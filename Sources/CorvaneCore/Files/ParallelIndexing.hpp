#pragma once

// Lists the files below a scan scope's roots on a bounded pool of threads, with results equal to
// walking each root in turn with the foundation walk.
//
// Each folder is listed by one worker, and the sub-folders it holds go back on the shared queue
// for any worker to take, so the walk splits at every level while it runs and one large root (the
// home folder, /usr) keeps the whole pool busy to the end. The levels are joined back in listing
// order. Every listing obeys the scan's own pause and cancel; the calling thread sleeps until a
// folder is listed, then stops roots whose files could no longer be kept under the budgets and
// reports.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Files/CompactFileIndex.hpp"
#include "CorvaneCore/Files/FileScanOptions.hpp"
#include "CorvaneCore/Files/FileScanScope.hpp"
#include "CorvaneCore/Foundation/FileMetadata.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// Per root, in scope order: the files the budgets keep, in walk order. The budgets are shared so
// that no root, and no folder within one, starves the others: the total goes to the roots in fair
// shares (each at most the per-root cap), each root's share to its folders and own files in the
// same way, what one part leaves going to those that hold more. The progress callback gets
// (estimated files indexed so far, a path just listed) on the calling thread. `unreadable`, when
// given, notes what below the roots could not be read; `limitReached`, whether a budget cut files.
std::vector<std::vector<FileMetadata>> walkScopeInParallel(const ScanContext& context, const FileScanScope& scope,
                                                           const FileScanOptions& options,
                                                           const std::function<void(int, const std::string&)>& progress,
                                                           FileSystemUtilities::UnreadableTally* unreadable = nullptr,
                                                           bool* limitReached = nullptr);

// The same walk kept compact (no path per file), the files of all roots one after another in
// scope order, each root cut to its share as the index of the Files scan cuts it, and a path that
// nested roots both list kept once, for its first root. `rootOfFile` (when given) gets each
// file's root. For callers that read file contents, not file facts (duplicate detection).
// `unreadable`, when given, notes what below the roots could not be read.
CompactFileIndex indexScopeCompactly(const ScanContext& context, const FileScanScope& scope, const FileScanOptions& options,
                                     std::vector<std::uint32_t>* rootOfFile = nullptr,
                                     FileSystemUtilities::UnreadableTally* unreadable = nullptr);

} // namespace corvane
