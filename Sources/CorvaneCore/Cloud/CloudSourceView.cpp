/*
 * Regroups cloud findings by sync root and converts the resulting views to and from JSON. The
 * builder tests the findings against each root in turn by comparing standardized path texts, so a
 * finding below two nested roots counts in both views. A root without findings still gets a view,
 * with no keys and a total of 0.
 */
#include "CorvaneCore/Cloud/CloudSourceView.hpp"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace FSU = FileSystemUtilities;

void to_json(Json& json, const CloudSourceViewModel& view) {
    json = Json{{"root", view.root},
                {"storageMapRootPath", view.storageMapRootPath},
                {"largeOldCandidateKeys", view.largeOldCandidateKeys},
                {"totalLargeOldBytes", view.totalLargeOldBytes}};
}

void from_json(const Json& json, CloudSourceViewModel& view) {
    view.root = requireMember<CloudRoot>(json, "root");
    view.storageMapRootPath = requireMember<std::string>(json, "storageMapRootPath");
    view.largeOldCandidateKeys = requireMember<std::vector<std::string>>(json, "largeOldCandidateKeys");
    view.totalLargeOldBytes = requireMember<std::int64_t>(json, "totalLargeOldBytes");
}

std::vector<CloudSourceViewModel> CloudSourceViewBuilder::views(const std::vector<CloudRoot>& roots,
                                                                const std::vector<ScanCandidate>& candidates) const {
    std::vector<CloudSourceViewModel> result;
    for (const auto& root : roots) {
        CloudSourceViewModel view;
        view.root = root;
        view.storageMapRootPath = FSU::standardizedPath(root.url).string();
        const std::string& rootPath = view.storageMapRootPath;
        for (const auto& candidate : candidates) {
            if (candidate.module != CorvaneModule::cloud || candidate.kind != CandidateKind::cloudFile) continue;
            // "~/..." and other relative texts are not locations on their own.
            if (!candidate.path || !candidate.path->starts_with('/')) continue;
            const std::string path = FSU::standardizedPath(*candidate.path).string();
            // The character after the prefix must be a slash: for root "/home/u/Drop", the path
            // "/home/u/Dropbox/a" starts with the root but has "b" there and stays out. Root "/"
            // needs its own case, because "/a" has "a" at index 1.
            const bool inside = path == rootPath || rootPath == "/" ||
                                (path.size() > rootPath.size() && path.starts_with(rootPath) && path[rootPath.size()] == '/');
            if (!inside) continue;
            view.largeOldCandidateKeys.push_back(candidate.stableKey());
            // A negative size counts as 0, which also keeps the subtraction below from
            // overflowing. A sum that would pass the 64-bit limit stays at that limit.
            const std::int64_t size = std::max<std::int64_t>(candidate.sizeBytes, 0);
            view.totalLargeOldBytes = view.totalLargeOldBytes > std::numeric_limits<std::int64_t>::max() - size
                                          ? std::numeric_limits<std::int64_t>::max()
                                          : view.totalLargeOldBytes + size;
        }
        // The key order no longer depends on the order of the findings; equal keys are kept.
        std::sort(view.largeOldCandidateKeys.begin(), view.largeOldCandidateKeys.end());
        result.push_back(std::move(view));
    }
    return result;
}

} // namespace corvane
