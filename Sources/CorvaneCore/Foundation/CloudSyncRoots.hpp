#pragma once

// Finds the folders under the home folder that a cloud provider's sync client keeps in step with
// the cloud: iCloud Drive, the provider folders of "Library/CloudStorage" and the legacy
// home-level Dropbox folder.

#include <vector>

#include "CorvaneCore/Foundation/CloudRoot.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

// Reads only the context's home folder. Roots are sorted by the provider's display title in
// code-point order (Dropbox, Google Drive, Microsoft OneDrive, iCloud Drive); roots of one
// provider keep the order they were found in. A missing or unreadable folder adds nothing.
std::vector<CloudRoot> detectCloudRoots(const ScanContext& context);

} // namespace corvane
