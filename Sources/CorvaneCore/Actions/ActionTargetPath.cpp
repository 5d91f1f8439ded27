#include "CorvaneCore/Actions/ActionTargetPath.hpp"

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Platform/NoFollowFileOperations.hpp"

namespace corvane::ActionTargetPath {
namespace fs = std::filesystem;
namespace FSU = FileSystemUtilities;

std::optional<ActionTarget> resolve(std::string_view candidatePath, const fs::path& homeDirectory) {
    const bool homeRelative = candidatePath == "~" || candidatePath.substr(0, 2) == "~/";
    if (!homeRelative && (candidatePath.empty() || candidatePath.front() != '/')) return std::nullopt;
    const fs::path written = FSU::standardizedPath(FSU::expandingHomeRelativePath(candidatePath, homeDirectory));
    return ActionTarget{written, NoFollowFileOperations::resolvingParentFolders(written)};
}

std::optional<std::string> refusal(const ActionTarget& target, const fs::path& homeDirectory) {
    // The home folder resolved fully: a home reached through a link is still the home folder.
    const fs::path resolvedHome = NoFollowFileOperations::fullyResolvedPath(FSU::standardizedPath(homeDirectory));
    for (const auto& path : {target.writtenPath, target.resolvedPath}) {
        if (FSU::isUnsafeFileActionRoot(path, homeDirectory) || FSU::isUnsafeFileActionRoot(path, resolvedHome)) {
            return std::string(protectedRootRefusal);
        }
    }
    if (FSU::isInSystemCriticalPath(target.writtenPath) || FSU::isInSystemCriticalPath(target.resolvedPath)) {
        return std::string(systemCriticalRefusal);
    }
    if (FSU::isSymbolicLink(target.resolvedPath)) return std::string(symbolicLinkRefusal);
    return std::nullopt;
}

} // namespace corvane::ActionTargetPath
