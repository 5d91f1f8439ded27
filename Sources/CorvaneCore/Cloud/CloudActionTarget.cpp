/*
 * Places a candidate path, then runs the guards in turn and stops at the first that refuses. A
 * guard's refusal leaves target filled in, so callers must look at refusal before they use target.
 * When refusal is empty, target is present.
 */
#include "CorvaneCore/Cloud/CloudActionTarget.hpp"

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace FSU = FileSystemUtilities;

CloudActionTargetCheck checkCloudActionTarget(std::string_view candidatePath, const std::filesystem::path& homeDirectory,
                                              const std::filesystem::path& resolvedHome) {
    CloudActionTargetCheck check;
    check.target = ActionTargetPath::resolve(candidatePath, homeDirectory, resolvedHome);
    if (!check.target) {
        check.refusal = CloudActionRefusal::outsideHome;
        return check;
    }
    const auto& target = *check.target;
    // Home is tried under both spellings, so a root is caught whether it is named through a linked
    // home or directly.
    for (const auto& path : {target.writtenPath, target.resolvedPath, target.walkPath}) {
        if (FSU::isUnsafeFileActionRoot(path, homeDirectory) || FSU::isUnsafeFileActionRoot(path, resolvedHome)) {
            check.refusal = CloudActionRefusal::unsafeRoot;
            return check;
        }
    }
    if (ActionTargetPath::isKeptFolder(target, homeDirectory)) {
        check.refusal = CloudActionRefusal::unsafeRoot;
        return check;
    }
    if (FSU::isInSystemCriticalPath(target.writtenPath, homeDirectory) ||
        FSU::isInSystemCriticalPath(target.resolvedPath, resolvedHome)) {
        check.refusal = CloudActionRefusal::systemCritical;
        return check;
    }
    const auto standardHome = FSU::standardizedPath(homeDirectory);
    // With home /home/u resolving to /data/u, an item may be written under either, but its
    // resolved path must lie under /data/u.
    const bool writtenInside = FSU::isContained(target.writtenPath, standardHome) ||
                               FSU::isContained(target.writtenPath, resolvedHome);
    if (!writtenInside || !FSU::isContained(target.resolvedPath, resolvedHome)) {
        check.refusal = CloudActionRefusal::outsideHome;
        return check;
    }
    // Only the folders were resolved, so the last component can still be a link.
    if (FSU::isSymbolicLink(target.resolvedPath) || FSU::isSymbolicLink(target.writtenPath)) {
        check.refusal = CloudActionRefusal::symbolicLink;
    }
    return check;
}

} // namespace corvane
