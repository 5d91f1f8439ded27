#include "CorvaneCore/Protection/GuardSignatureFileScanner.hpp"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Protection/MalwareFileRule.hpp"

namespace corvane {

GuardSignatureFileScanner::GuardSignatureFileScanner(std::shared_ptr<const GuardScanner> guardScanner,
                                                     std::int64_t maximumFileSizeBytes, std::int64_t maximumReadBytes)
    : guardScanner_(std::move(guardScanner)), maximumFileSizeBytes_(maximumFileSizeBytes),
      maximumReadBytes_(maximumReadBytes) {}

std::string GuardSignatureFileScanner::databaseVersion() const { return guardScanner_->signatureDatabaseVersion(); }

std::vector<ScanCandidate> GuardSignatureFileScanner::scan(const std::filesystem::path& file,
                                                           const std::filesystem::path& home) const {
    // The folders above the file are resolved once (a home reached through a link still works);
    // that place is then opened from "/" without following any link, so a folder swapped for a
    // link since cannot lead the read elsewhere, and a pipe put in the file's place can't block it.
    const std::filesystem::path resolved =
        NoFollowFileOperations::resolvingParentFolders(FileSystemUtilities::standardizedPath(file));
    const std::string name = resolved.filename().string();
    if (name.empty()) return {};
    int error = 0;
    const UniqueFileDescriptor folder = NoFollowFileOperations::openFolderWithoutLinks(resolved.parent_path(), error);
    if (!folder.valid()) return {};
    const UniqueFileDescriptor fd(
        ::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ELOOP || errno == ENXIO) return {}; // vanished, a link, a socket
        throw FileOperationError("open", file, errno);
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileOperationError("read", file, errno);
    if (!S_ISREG(info.st_mode)) return {};
    FileMetadata metadata;
    metadata.url = file;
    metadata.allocatedSize = static_cast<std::int64_t>(std::max<blkcnt_t>(info.st_blocks, 0)) * 512;
    metadata.logicalSize = std::max<off_t>(info.st_size, 0);
    metadata.deviceID = static_cast<std::uint64_t>(info.st_dev);
    metadata.inode = static_cast<std::uint64_t>(info.st_ino);
    // The on-demand scan's rule decides what is read, and how: by name and by first bytes.
    MalwareHeaderBuffer headerBuffer;
    const auto header = readMalwareHeader(fd.get(), metadata.logicalSize, headerBuffer);
    if (!header) throw FileOperationError("read", file, errno);
    ScanContext context;
    context.homeDirectory = home;
    const MalwareReading reading =
        malwareReading(malwareNameKind(file.native(), MalwareScanDepth::quick), /*readsStartupItems=*/true, *header);
    std::vector<ScanCandidate> findings;
    if (reading == MalwareReading::archive) {
        findings = guardScanner_->archiveFindings(fd.get(), metadata, context, MalwareScanDepth::quick).candidates;
    } else if (reading == MalwareReading::text) {
        if (metadata.allocatedSize > maximumFileSizeBytes_ || maximumReadBytes_ < 1) return {};
        if (::lseek(fd.get(), 0, SEEK_SET) != 0) throw FileOperationError("read", file, errno);
        const std::string content = BoundedDataReader::readPrefix(fd.get(), maximumReadBytes_, file);
        findings = guardScanner_->markerFindings(content, metadata, context, MalwareScanDepth::quick);
    }
    for (auto& finding : findings) {
        if (reading == MalwareReading::text) finding.reason = findingReason; // an archive's keeps its own
        finding.metadata["realtimeSource"] = "fseventsSignatureWatch";
    }
    return findings;
}

} // namespace corvane
