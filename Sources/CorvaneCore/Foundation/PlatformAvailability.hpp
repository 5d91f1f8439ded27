#pragma once

// What of the product has a counterpart on the desktop a layout stands for. The macOS layout has
// everything; under the freedesktop layout the categories of findings that only a Mac makes
// (Xcode's developer folders, iOS device backups, two-architecture binaries, local Time Machine
// snapshots) and the scanning of Apple disk images are not offered: a Settings choice for them
// would switch nothing on here. iCloud Drive has no sync client here, so it is no provider to
// connect or include (a folder a Mac left in the home is still found where it is).

#include <vector>

#include "CorvaneCore/Foundation/CandidateKind.hpp"
#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

bool scanCategoryHasCounterpart(CandidateKind kind, HomeLayoutKind layout);
bool diskImageScanningHasCounterpart(HomeLayoutKind layout);
// The cloud providers offered in Settings and named in the readiness checklist, in their order.
const std::vector<CloudProvider>& offeredCloudProviders(HomeLayoutKind layout);

} // namespace corvane
