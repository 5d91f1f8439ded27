// Download findings: installers and installer-like archive duplicates in the download folders.

#include "CorvaneCore/Files/FileScanner.hpp"

namespace corvane {

// The download classification these findings are built on is not part of the engine yet: the
// finder reports nothing. It runs last, over the whole index, and may use duplicateHashByPath().
FileCandidateBatch FileScanner::downloadCandidates(const ScanContext&, const std::vector<FileMetadata>&,
                                                   const FileScanScope&, const FileScanOptions&) const {
    return {};
}

} // namespace corvane
