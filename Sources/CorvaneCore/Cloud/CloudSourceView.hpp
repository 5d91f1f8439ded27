#pragma once

// The cloud scan's findings regrouped per sync root, for a per-source view: the root, its path
// for the storage map, the stable keys of the findings that lie in it and their total size.

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/CloudRoot.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

struct CloudSourceViewModel {
    CloudRoot root;
    std::string storageMapRootPath;                // the root's standardized path
    std::vector<std::string> largeOldCandidateKeys; // stable keys, ascending
    std::int64_t totalLargeOldBytes = 0;

    bool operator==(const CloudSourceViewModel&) const = default;
};

// Keys are the field names, all required.
void to_json(Json& json, const CloudSourceViewModel& view);
void from_json(const Json& json, CloudSourceViewModel& view);

class CloudSourceViewBuilder {
public:
    // One view per root, in the given order. A finding belongs to a root when it is a cloud-module
    // cloudFile whose path, standardized, is the root's path or lies below it ("/Dropbox-Team/x"
    // is not in "/Dropbox"). Home-relative paths ("~/...", the local copies) belong to no root.
    std::vector<CloudSourceViewModel> views(const std::vector<CloudRoot>& roots,
                                            const std::vector<ScanCandidate>& candidates) const;
};

} // namespace corvane
