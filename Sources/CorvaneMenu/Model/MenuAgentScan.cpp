#include "CorvaneMenu/Model/MenuAgentScan.hpp"

#include <memory>
#include <optional>

#include "CorvaneCore/Foundation/PrivateTemporaryFolder.hpp"
#include "CorvaneCore/Platform/OwnedTemporaryFolders.hpp"
#include "CorvaneCore/Safety/SafetyRuleEvaluator.hpp"
#include "CorvaneCore/Scan/WiredModuleScanners.hpp"

namespace corvane::menu::MenuAgentScan {

ScanContext context(const CorvanePaths& paths, const CorvaneSettings& settings, Date now) {
    ScanContext context;
    context.homeDirectory = paths.homeDirectory();
    context.systemRoot = "/";
    context.includeSystemPaths = false;
    context.homeLayout = HomeLayout::fromProcessEnvironment(paths.homeDirectory());
    context.maximumTraversalDepth = 12;
    context.largeFileThresholdBytes = settings.largeFileThresholdBytes;
    context.now = now;
    return context;
}

ScanReport run(const CorvanePaths& paths, const ScanContext& context, const CorvaneSettings& settings) {
    std::unique_ptr<PrivateTemporaryFolder> archives;
    try {
        archives = std::make_unique<PrivateTemporaryFolder>(ownedTemporaryFolderPrefix("CorvaneArchiveScans"));
    } catch (const std::exception&) {
        // No private folder: archives are not unpacked (the folder named below is never made),
        // and the protection scanner reports them as unreadable.
    }
    const auto archiveFolder = archives ? archives->path() : paths.applicationSupportDirectory() / "ArchiveScans";
    const VellScanEngine engine = makeVellScanEngine(paths, archiveFolder);
    const SafetyRuleEvaluator evaluator(SafetyRulePayload::defaultLocalRules(), context.homeDirectory);
    return engine.scan(context, settings, evaluator, context.cancellationToken);
}

MenuAgentScanRunner runner(CorvanePaths paths) {
    return [paths = std::move(paths)](const ScanContext& context, const CorvaneSettings& settings) {
        return run(paths, context, settings);
    };
}

} // namespace corvane::menu::MenuAgentScan
