// The view model's part of the storage map view: the context of its tree builds and the file
// manager hand-off for items no finding names.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

namespace corvane::app {

ScanContext CorvaneViewModel::storageMapTreeContext(const std::filesystem::path& root,
                                                    std::shared_ptr<ScanCancellationToken> token) const {
    ScanContext context;
    context.homeDirectory = root;
    context.systemRoot = "/";
    context.includeSystemPaths = false;
    context.homeLayout = HomeLayout::fromEnvironment(root, environment_);
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = 52'428'800;
    context.now = now();
    context.cancellationToken = std::move(token);
    return context;
}

bool CorvaneViewModel::revealPathInFileManager(const std::filesystem::path& item) {
    return services_.workspace->revealInFileManager(item);
}

} // namespace corvane::app
