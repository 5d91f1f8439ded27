// The login-item and background-item finders of the tune scanner. Both work from the file system
// alone: helper bundles inside applications, and files in the folders where browsers, Safari
// and privileged helper tools keep their background pieces.

#include <chrono>
#include <system_error>

#include "CorvaneCore/Cleanup/StartupItemAttributes.hpp"
#include "CorvaneCore/Cleanup/StartupItemRisk.hpp"
#include "CorvaneCore/Cleanup/TuneScanner.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;
namespace attributes = StartupItemAttributes;

namespace {

// One folder to list, with the values stamped on every item found in it. The text members are
// plain pointers and must refer to strings that outlive the scan, as the literals used here do.
struct BackgroundSource {
    std::filesystem::path folder;
    bool isUserSource;
    const char* itemType;
    const char* launchFrequency;
};

// Builds the list afresh from the context's home and system roots. The folders need not exist;
// backgroundItemCandidates skips those that don't.
std::vector<BackgroundSource> backgroundSources(const ScanContext& context) {
    const auto support = context.homeDirectory / "Library" / "Application Support";
    std::vector<BackgroundSource> sources{
        {support / "Google" / "Chrome" / "NativeMessagingHosts", true, "browser-native-messaging-host",
         "browser-launched"},
        {support / "Microsoft Edge" / "NativeMessagingHosts", true, "browser-native-messaging-host",
         "browser-launched"},
        {support / "Mozilla" / "NativeMessagingHosts", true, "browser-native-messaging-host", "browser-launched"},
        {context.homeDirectory / "Library" / "Safari" / "Extensions", true, "safari-extension", "browser-launched"},
    };
    // The only source outside the home folder, and so the only one that depends on the system-path
    // option. Its false flag makes all its items blocked.
    if (context.includeSystemPaths) {
        sources.push_back({context.systemRoot / "Library" / "PrivilegedHelperTools", false, "privileged-helper-tool",
                           "daemon-managed"});
    }
    return sources;
}

// Must run after the other keys are filled in, because the risk is judged from them and may
// replace them. The last argument is true since these items were themselves found on disk; the
// launch-item code passes false there when a program is missing.
void mergeRisk(Metadata& metadata, bool userOwned) {
    for (auto& [key, value] : StartupItemRisk::riskMetadata(metadata, userOwned, true)) metadata[key] = std::move(value);
}

} // namespace

// Goes from application folders to app bundles to the helper bundles in each app's
// Contents/Library/LoginItems, giving one candidate per helper. An app with several helpers thus
// appears several times, each time with the same parent path.
std::vector<ScanCandidate> TuneScanner::smLoginItemCandidates(const ScanContext& context) const {
    const auto running = runningProcessNames();
    const auto& home = context.homeDirectory;
    const std::filesystem::path applicationFolders[] = {home / "Applications", context.systemRoot / "Applications",
                                                        context.systemRoot / "System" / "Applications"};
    std::vector<ScanCandidate> candidates;
    for (const auto& folder : applicationFolders) {
        for (const auto& app : attributes::discoverAppBundles(folder)) {
            const auto loginItems = app / "Contents" / "Library" / "LoginItems";
            std::error_code error;
            // An app without this folder simply contributes nothing. The error_code form keeps a
            // failed lookup from throwing, so the remaining apps are still examined.
            if (!std::filesystem::exists(loginItems, error)) continue;
            for (const auto& helper : attributes::discoverAppBundles(loginItems)) {
                // Decided by where the helper lies: one inside an app in the home folder's
                // Applications can be reviewed, one in a shared or system application is blocked.
                const bool userOwned = attributes::isBelowHome(helper, home);
                const auto owner = attributes::lastComponentWithoutExtension(app);
                const auto name = attributes::lastComponentWithoutExtension(helper);
                const auto signature = codeSignStatus(helper);
                // A helper without a readable bundle identifier is labelled with its file name.
                // The same label later stands in for the app's identifier if that is missing too,
                // so "relatedBundleIdentifier" can end up as the helper's plain name.
                const auto label = attributes::bundleIdentifier(helper).value_or(name);
                // This one string serves as the candidate's path and as "path" and
                // "executablePath" in the metadata, so all three name the helper bundle and not
                // the binary inside it.
                const auto helperPath = attributes::pathForCandidate(helper, home);
                const auto parentPath = attributes::pathForCandidate(app, home);

                ScanCandidate candidate;
                candidate.module = CorvaneModule::tune;
                candidate.kind = CandidateKind::loginItem;
                candidate.displayName = name;
                candidate.path = helperPath;
                candidate.safety = userOwned ? SafetyClassification::reviewRecommended : SafetyClassification::blocked;
                candidate.behavior = RemovalBehavior::disable;
                candidate.reason =
                    userOwned ? "This app exposes a Service Management login item. Review the parent app before "
                                "disabling it."
                              : "System or shared Service Management login items require supported administrator "
                                "workflows.";
                candidate.metadata = {
                    {"itemType", "sm-login-item"},
                    {"name", attributes::itemName(helper)},
                    {"ownerApp", owner},
                    {"publisher", attributes::publisher(helper, owner, signature)},
                    {"codeSignStatus", signature},
                    {"launchFrequency", "at-login"},
                    {"currentRunningState", attributes::runningState(attributes::itemName(helper), owner, helper, running)},
                    {"path", helperPath},
                    {"label", label},
                    {"executablePath", helperPath},
                    {"source", "sm-login-item"},
                    {"backgroundInventory", "true"},
                    {"parentAppPath", parentPath},
                    {"relatedAppPath", parentPath},
                    {"persistenceRelatedToApp", "true"},
                    {"relatedBundleIdentifier", attributes::bundleIdentifier(app).value_or(label)},
                };
                // Needs the complete metadata assigned just above; called earlier, its keys would
                // be wiped out by that assignment.
                mergeRisk(candidate.metadata, userOwned);
                // Measures the helper bundle alone, not the whole parent app, and can be cancelled
                // through the scan's token.
                candidate.sizeBytes = fsu::directorySize(helper, 4, context.cancellationToken.get());
                candidate.detectedAt = std::chrono::system_clock::now();
                candidates.push_back(std::move(candidate));
            }
        }
    }
    return candidates;
}

// Lists each source folder, describes every file found, and keeps only those the risk rules want
// shown. Unlike launch items, there is no sorting and no issue when a limit is reached: candidates
// keep the order of the sources and, within each, of the listing.
std::vector<ScanCandidate> TuneScanner::backgroundItemCandidates(const ScanContext& context,
                                                                 fsu::UnreadableTally* unreadable) const {
    const auto running = runningProcessNames();
    const auto& home = context.homeDirectory;
    std::vector<ScanCandidate> candidates;
    for (const auto& source : backgroundSources(context)) {
        std::error_code error;
        if (!std::filesystem::exists(source.folder, error)) continue;
        // Listing stops at the examination limit: later files would be passed over anyway.
        fsu::WalkOptions walk;
        // The options are rebuilt for each source, so the file limit applies per folder, and a
        // full folder does not use up the allowance of the next one.
        walk.maximumDepth = 1;
        walk.cancellationToken = context.cancellationToken.get();
        walk.maximumFileCount = static_cast<std::int64_t>(backgroundItemExaminationLimit);
        // Only the user's own folders report to the tally; for the others the option keeps its
        // default.
        if (source.isUserSource && attributes::isBelowHome(source.folder, home)) walk.unreadable = unreadable;
        fsu::noteIfUnlistable(source.folder, walk.unreadable);
        const auto files = fsu::recursivelyEnumerateFiles(source.folder, walk);
        for (const auto& file : files) {
            // Checked per file as well as per source, so a file counts as the user's only if the
            // source is marked so and the file itself lies below the home folder.
            const bool userOwned = source.isUserSource && attributes::isBelowHome(file.url, home);
            // An owner of "unknown" matters further down, where it turns "persistenceRelatedToApp"
            // to "false".
            const auto owner = attributes::appName(file.url).value_or(attributes::inferredOwner(file.url));
            const auto signature = codeSignStatus(file.url);
            const auto name = attributes::itemName(file.url);
            const auto filePath = attributes::pathForCandidate(file.url, home);

            // The listed file stands for its own program: "path" and "executablePath" are the
            // same, and "missingExecutable" is fixed at "false" because the listing has just found
            // the file.
            Metadata metadata{
                {"itemType", source.itemType},
                {"name", name},
                {"ownerApp", owner},
                {"publisher", attributes::publisher(file.url, owner, signature)},
                {"codeSignStatus", signature},
                {"launchFrequency", source.launchFrequency},
                {"currentRunningState", attributes::runningState(name, owner, file.url, running)},
                {"path", filePath},
                {"label", attributes::lastComponentWithoutExtension(file.url)},
                {"executablePath", filePath},
                {"source", "background-item-inventory"},
                {"backgroundInventory", "true"},
                {"missingExecutable", "false"},
                {"persistenceRelatedToApp", owner == "unknown" ? "false" : "true"},
                {"relatedBundleIdentifier", attributes::inferredBundleIdentifier(file.url).value_or("")},
            };
            // Has to come before the filter below, which is handed the metadata with the risk keys
            // already merged in.
            mergeRisk(metadata, userOwned);
            // Items dropped here leave no trace in the result, yet they have already counted
            // towards the listing limit. Fewer candidates than the limit therefore does not mean
            // that the whole folder was examined.
            if (!StartupItemRisk::shouldSurfaceBackgroundItem(metadata, source.itemType, userOwned)) continue;

            ScanCandidate candidate;
            candidate.module = CorvaneModule::tune;
            candidate.kind = CandidateKind::backgroundItem;
            candidate.displayName = file.url.filename().string();
            // Relative to home for the user's files and absolute for the rest, the same convention
            // the launch items follow.
            candidate.path = userOwned ? fsu::pathRelativeToHome(file.url, home) : file.url.string();
            candidate.sizeBytes = file.allocatedSize;
            candidate.safety = userOwned ? SafetyClassification::reviewRecommended : SafetyClassification::blocked;
            candidate.behavior = RemovalBehavior::disable;
            candidate.reason = userOwned
                                   ? "Background services require review before disabling because they may support "
                                     "installed apps."
                                   : "System-level helper services are blocked from direct disable in Corvane.";
            // The metadata is given up here, after its last use by the filter.
            candidate.metadata = std::move(metadata);
            candidate.detectedAt = std::chrono::system_clock::now();
            candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

} // namespace corvane
