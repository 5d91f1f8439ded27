#include "CorvaneCore/Foundation/PlatformAvailability.hpp"

namespace corvane {

bool scanCategoryHasCounterpart(CandidateKind kind, HomeLayoutKind layout) {
    if (layout == HomeLayoutKind::macOS) return true;
    switch (kind) {
    case CandidateKind::xcodeJunk:
    case CandidateKind::iOSBackup:
    case CandidateKind::universalBinary:
    case CandidateKind::timeMachineSnapshot: return false;
    default: return true;
    }
}

bool diskImageScanningHasCounterpart(HomeLayoutKind layout) { return layout == HomeLayoutKind::macOS; }

const std::vector<CloudProvider>& offeredCloudProviders(HomeLayoutKind layout) {
    static const std::vector<CloudProvider> all(allCloudProviders().begin(), allCloudProviders().end());
    static const std::vector<CloudProvider> desktop{CloudProvider::googleDrive, CloudProvider::oneDrive,
                                                    CloudProvider::dropbox};
    return layout == HomeLayoutKind::macOS ? all : desktop;
}

} // namespace corvane
