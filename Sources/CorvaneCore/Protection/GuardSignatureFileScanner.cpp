#include "CorvaneCore/Protection/GuardSignatureFileScanner.hpp"

#include <utility>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"

namespace corvane {

GuardSignatureFileScanner::GuardSignatureFileScanner(std::shared_ptr<const GuardScanner> guardScanner,
                                                     std::int64_t maximumFileSizeBytes, std::int64_t maximumReadBytes)
    : guardScanner_(std::move(guardScanner)), maximumFileSizeBytes_(maximumFileSizeBytes),
      maximumReadBytes_(maximumReadBytes) {}

std::string GuardSignatureFileScanner::databaseVersion() const { return guardScanner_->signatureDatabaseVersion(); }

std::vector<ScanCandidate> GuardSignatureFileScanner::scan(const std::filesystem::path& file,
                                                           const std::filesystem::path& home) const {
    const auto metadata = FileSystemUtilities::metadata(file);
    if (!metadata || metadata->isDirectory) return {};
    if (metadata->allocatedSize > maximumFileSizeBytes_ || maximumReadBytes_ < 1) return {};
    const std::string content = BoundedDataReader::readPrefix(file, maximumReadBytes_);
    ScanContext context;
    context.homeDirectory = home;
    std::vector<ScanCandidate> findings = guardScanner_->markerFindings(content, *metadata, context, MalwareScanDepth::quick);
    for (auto& finding : findings) {
        finding.reason = findingReason;
        finding.metadata["realtimeSource"] = "fseventsSignatureWatch";
    }
    return findings;
}

} // namespace corvane
