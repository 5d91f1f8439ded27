// The finders that look inside installed applications: language folders in languages the user
// does not read, and executables carrying code for processors this machine cannot run. Only the
// top level of each Applications folder is examined. Neither finder changes anything: language
// folders are offered for review, and universal binaries are reported for review only.

#include <chrono>
#include <system_error>

#include "CorvaneCore/Cleanup/CleanScanner.hpp"
#include "CorvaneCore/Cleanup/PreferredLanguages.hpp"
#include "CorvaneCore/Cleanup/UniversalBinarySliceAnalyzer.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Platform/MachOArchitectures.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

// Upper limit in bytes, 1,048,576, handed to the property list reader for each application's
// Info.plist.
constexpr std::int64_t kInfoPlistLimit = 1024 * 1024;
constexpr int kLanguageFolderDepth = 2;
// Applies to each run of a tool, not to the scan as a whole; the universal binary finder may wait
// this long for each tool on a single application.
constexpr double kToolTimeoutSeconds = 60;
constexpr const char* kFileTool = "/usr/bin/file";
constexpr const char* kUnameTool = "/usr/bin/uname";

// This text and the next are chosen by the analyzer's sliceRemovalSupported flag. Both go with a
// finding whose removal behavior is unsupported, so neither may promise that Corvane will rewrite
// the file.
constexpr const char* kSupportedThinningReason =
    "This executable contains non-current architecture slices that appear removable for this Mac after review. "
    "Corvane still requires a dedicated thinning workflow before rewriting the binary.";
constexpr const char* kBlockedThinningReason =
    "This executable contains non-current architecture slices, but Corvane blocks thinning because it is not safe "
    "to rewrite on this Mac without a signed revalidation workflow.";

// The applications folders of a scan: the user's, then (with system paths) the system root's.
std::vector<std::filesystem::path> applicationFolders(const ScanContext& context) {
    // The home folder comes first and is searched in every scan. Findings of both finders keep
    // this order.
    std::vector<std::filesystem::path> folders = {context.homeDirectory / "Applications"};
    if (context.includeSystemPaths) folders.push_back(context.systemRoot / "Applications");
    return folders;
}

} // namespace

// Goes by the name alone, and case matters: "Notes.app" is taken, "Notes.APP" is not. Nothing here
// checks that an entry is a folder. The callers drop it later, when its resources cannot be listed
// or its Info.plist yields no executable.
std::vector<std::filesystem::path> CleanScanner::appBundles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> bundles;
    const auto entries = fsu::folderEntries(folder);
    // A folder that cannot be listed gives the same empty result as one without applications, so a
    // home without an Applications folder is no error.
    if (!entries) return bundles;
    for (const auto& entry : *entries) {
        // A linked application belongs to the folder it lives in; it is not counted twice.
        if (entry.kind == fsu::EntryKind::symbolicLink || !entry.name.ends_with(".app")) continue;
        bundles.push_back(folder / entry.name);
    }
    return bundles;
}

// Finds the main program through the CFBundleExecutable text in Info.plist, not by guessing from
// the bundle's name. An unreadable list, a missing or non-text value, an unusable name or an
// absent file all give nullopt, and the universal binary finder then skips the application.
std::optional<std::filesystem::path> CleanScanner::appExecutableURL(const std::filesystem::path& appBundle) {
    const auto info = PropertyListReader::read(appBundle / "Contents/Info.plist", kInfoPlistLimit);
    const auto* name = info ? info->member("CFBundleExecutable") : nullptr;
    if (!name || !name->string()) return std::nullopt;
    const std::string& fileName = *name->string();
    // The name comes from the bundle, so it must be one plain path component. Joining "/bin/ls"
    // with the path operator would replace the whole path, "../x" would leave Contents/MacOS, and
    // an empty name would point at that folder itself.
    if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos) {
        return std::nullopt;
    }
    auto executable = appBundle / "Contents/MacOS" / fileName;
    std::error_code error;
    // The check follows symbolic links, so a dangling link counts as absent. With the error_code
    // forms a failed lookup throws nothing; exists then returns false and the application is
    // skipped.
    if (!std::filesystem::exists(executable, error) || std::filesystem::is_directory(executable, error)) {
        return std::nullopt;
    }
    return executable;
}

// Reads the slices from the executable itself first and starts the file tool only when that gives
// blank text. The result is therefore either an architecture list or the tool's raw output, and
// the analyzer has to accept both.
std::string CleanScanner::architectureEvidence(const std::filesystem::path& executable) const {
    auto list = MachOArchitectures::architectureList(MachOArchitectures::slices(executable));
    if (!trimmedWhitespaceAndNewlines(list).empty()) return list;
    // The fallback is declared before the reference because the reference may bind to it and must
    // not outlive it. A runner set on the scanner takes precedence.
    const ProcessRunner fallback;
    const ProcessRunning& runner = processRunner ? *processRunner : fallback;
    return runner.run(kFileTool, {executable.string()}, kToolTimeoutSeconds).standardOutput;
}

std::string CleanScanner::currentArchitecture() const {
    const ProcessRunner fallback;
    const ProcessRunning& runner = processRunner ? *processRunner : fallback;
    // The tool ends its output with a newline; trimming turns "x86_64\n" into "x86_64", so that
    // the name can be compared with slice names.
    auto name = trimmedWhitespaceAndNewlines(runner.run(kUnameTool, {"-m"}, kToolTimeoutSeconds).standardOutput);
    if (name.empty()) return "unknown";
    // This platform's name for the 64-bit ARM architecture.
    if (name == "aarch64") return "arm64";
    return name;
}

// Walks applications, then their .lproj folders, and runs the cheap tests first: name, kept
// language, size, and only then the signature. A folder that fails one test costs nothing further.
std::vector<ScanCandidate> CleanScanner::scanLanguageResources(const ScanContext& context) const {
    // Built once for the whole scan, so every application is judged by the same languages. A list
    // set on the scanner replaces the user's current one.
    const KeptLanguageFolders kept(preferredLanguages ? *preferredLanguages : PreferredLanguages::current());
    const PlatformCodeSignatureChecker platformChecker;
    const CodeSignatureChecking& signatures = codeSignatureChecker ? *codeSignatureChecker : platformChecker;

    std::vector<ScanCandidate> candidates;
    for (const auto& folder : applicationFolders(context)) {
        for (const auto& app : appBundles(folder)) {
            const auto resources = app / "Contents/Resources";
            // Entries are not typed in this listing, so the loop must go by item.name and not rely
            // on item.kind.
            const auto entries = fsu::folderEntries(resources, {.includeHidden = false, .typeEveryEntry = false});
            if (!entries) continue;
            std::optional<CodeSignatureStatus> signature;  // asked once per app, only when needed
            for (const auto& item : *entries) {
                if (!item.name.ends_with(".lproj")) continue;
                const auto entry = resources / item.name;
                // The stem drops the extension: "pt-BR.lproj" gives "pt-BR", the form that is
                // tested, displayed and stored in the metadata.
                const auto language = entry.stem().string();
                if (kept.keeps(language)) continue;
                // Measured to a limited depth and under the scan's cancellation token. A size of
                // zero or less gives no finding, as there would be no space to gain.
                const auto size = fsu::directorySize(entry, kLanguageFolderDepth, context.cancellationToken.get());
                if (size <= 0) continue;
                // The status is that of the whole bundle, since the resources belong to it; all
                // language folders of one application share the answer.
                if (!signature) signature = signatures.status(app);

                ScanCandidate candidate;
                candidate.module = CorvaneModule::clean;
                candidate.kind = CandidateKind::languageResource;
                candidate.displayName = app.stem().string() + ": " + language;
                candidate.path = fsu::standardizedPath(entry).string();
                candidate.sizeBytes = size;
                candidate.safety = SafetyClassification::reviewRecommended;
                candidate.behavior = RemovalBehavior::moveToTrash;
                candidate.reason = "This appears to be a non-preferred app language resource. Review before removal.";
                candidate.metadata = {{"app", app.filename().string()}, {"language", language}};
                if (*signature == CodeSignatureStatus::valid) {
                    // Removing a resource breaks a valid signature, so the app would no longer
                    // verify: this one is never taken by a batch cleanup.
                    candidate.metadata["codeSignStatus"] = std::string(toString(*signature));
                    candidate.metadata["manualReviewRequired"] = "true";
                    candidate.metadata["batchCleanupEligible"] = "false";
                } else {
                    // Every status other than valid lands here, not just a missing signature. No
                    // codeSignStatus is recorded in this case.
                    candidate.metadata["manualReviewRequired"] = "false";
                    candidate.metadata["batchCleanupEligible"] = "true";
                    candidate.metadata["batchCleanupReason"] = "non-preferred-language-resource";
                }
                candidate.detectedAt = std::chrono::system_clock::now();
                candidates.push_back(std::move(candidate));
            }
        }
    }
    return candidates;
}

// Gathers evidence, size and signature for each application's main executable and leaves the
// verdict to the analyzer. Other executables inside the bundle are not looked at.
std::vector<ScanCandidate> CleanScanner::scanUniversalBinaries(const ScanContext& context) const {
    const PlatformCodeSignatureChecker platformChecker;
    const CodeSignatureChecking& signatures = codeSignatureChecker ? *codeSignatureChecker : platformChecker;
    const UniversalBinarySliceAnalyzer analyzer;

    std::vector<ScanCandidate> candidates;
    for (const auto& folder : applicationFolders(context)) {
        for (const auto& app : appBundles(folder)) {
            const auto executable = appExecutableURL(app);
            if (!executable) continue;
            const auto evidence = architectureEvidence(*executable);
            const auto metadata = fsu::metadata(*executable);
            // Space taken on disk, not the file's length. When the metadata cannot be read the
            // size is 0, and the analyzer is still asked.
            const std::int64_t size = metadata ? metadata->allocatedSize : 0;
            // Here the executable itself is checked, while the language finder checks the bundle.
            // The text form is kept because the analyzer and the metadata both use it.
            const auto signature = std::string(toString(signatures.status(*executable)));
            const auto assessment = analyzer.assessment(evidence, currentArchitecture(), size, signature);
            // No assessment means nothing to report for this executable, so it leaves no finding.
            if (!assessment) continue;

            ScanCandidate candidate;
            candidate.module = CorvaneModule::clean;
            candidate.kind = CandidateKind::universalBinary;
            candidate.displayName = app.filename().string();
            candidate.path = fsu::pathRelativeToHome(*executable, context.homeDirectory);
            // The estimated gain from removing slices, not the size of the file, so that totals do
            // not count the part that would stay.
            candidate.sizeBytes = assessment->estimatedRemovableBytes;
            candidate.safety = assessment->sliceRemovalSupported ? SafetyClassification::reviewRecommended
                                                                 : SafetyClassification::highRisk;
            // Stays unsupported even when sliceRemovalSupported is true; that flag changes only
            // the safety level, the reason and the metadata.
            candidate.behavior = RemovalBehavior::unsupported;
            candidate.reason = assessment->sliceRemovalSupported ? kSupportedThinningReason : kBlockedThinningReason;
            // The raw evidence is kept beside the conclusions drawn from it.
            // safeForCurrentArchitecture needs both a slice for this machine and something to
            // remove: with arm64 current and present and x86_64 removable it is true, with no
            // removable slice it is false. A signature rewrite is flagged only for the status
            // "valid".
            candidate.metadata = {
                {"source", "universal-binary-slice-analysis"},
                {"architectureOutput", evidence},
                {"architectures", joinedText(assessment->architectures)},
                {"currentArchitecture", assessment->currentArchitecture},
                {"retainedArchitectures", joinedText(assessment->retainedArchitectures)},
                {"removableArchitectures", joinedText(assessment->removableArchitectures)},
                {"estimatedRemovableBytes", std::to_string(assessment->estimatedRemovableBytes)},
                {"currentArchitecturePresent", metadataFlag(assessment->currentArchitecturePresent)},
                {"sliceRemovalSupported", metadataFlag(assessment->sliceRemovalSupported)},
                {"sliceRemovalBlockedReason", assessment->blockedReason.value_or("")},
                {"codeSignStatus", signature},
                {"requiresCodeSignatureRewrite", metadataFlag(signature == "valid")},
                {"safeForCurrentArchitecture",
                 metadataFlag(assessment->currentArchitecturePresent && !assessment->removableArchitectures.empty())},
            };
            candidate.detectedAt = std::chrono::system_clock::now();
            candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

} // namespace corvane
