// The two reviews of the protection scan that are not about malware: other security products
// that may get in the way, and the privacy permissions installed applications declare.

#include <chrono>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Files/FileReviewActions.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"
#include "CorvaneCore/Protection/SecurityToolDetector.hpp"

namespace corvane {
namespace fs = std::filesystem;

namespace {

// 1 MiB, the read limit for the grants file and for each bundle's Info.plist.
constexpr std::int64_t kPermissionFileBytes = 1'048'576;
constexpr int kBundleMeasureDepth = 4;
constexpr auto kRecentGrantWindow = std::chrono::seconds(2'592'000); // 30 days

// The string under `key`, when the dictionary holds one.
const std::string* bundleInfoString(const PropertyListDictionary& info, const char* key) {
    // The pointer refers into `info`, so the dictionary must outlive it.
    const auto found = info.find(key);
    return found == info.end() ? nullptr : found->second.string();
}

// The first match in file order wins, even if a later record for the same app and permission has a
// newer date. ASCII case is ignored, so "COM.Example.App" matches "com.example.app". The result
// points into `grants`, which must stay unchanged while it is used.
const PermissionGrantRecord* matchingGrant(const std::vector<PermissionGrantRecord>& grants,
                                           const std::string& bundleIdentifier, const std::string& permission) {
    for (const auto& grant : grants) {
        if (asciiEqualsIgnoringCase(grant.bundleIdentifier, bundleIdentifier) &&
            asciiEqualsIgnoringCase(grant.permission, permission)) {
            return &grant;
        }
    }
    return nullptr;
}

// The case names of the review actions offered on a permission finding, in their order.
std::string permissionReviewActionNames() {
    // Takes the same action list that ApplicationPermissionPresenter::reviewActions() goes
    // through, so the names follow the order of the plans offered there.
    std::vector<std::string> names;
    for (const auto action : allFileReviewActions()) names.emplace_back(toString(action));
    return joinedText(names);
}

// Empty without a grant, without a date, or when the date can't be formatted. Catching that error
// here means one odd date costs only its text, not the whole permission review.
std::string grantDateText(const PermissionGrantRecord* grant) {
    if (grant == nullptr || !grant->grantedAt) return {};
    try {
        return formatISO8601(*grant->grantedAt);
    } catch (const CorvaneError&) {
        return {};
    }
}

} // namespace

// Picks the two usual application folders, the home's first; the overload below does the work and
// accepts any roots.
std::vector<ScanIssue> GuardScanner::conflictingSecurityToolIssues(const ScanContext& context) {
    return conflictingSecurityToolIssues(std::vector<fs::path>{context.homeDirectory / "Applications", fs::path("/Applications")});
}

std::vector<ScanIssue> GuardScanner::conflictingSecurityToolIssues(const std::vector<fs::path>& appRoots) {
    std::vector<ScanIssue> issues;
    // Each detected product gives one issue, which only informs: no product is paused or removed
    // here.
    for (const auto& record : SecurityToolDetector{}.detect(appRoots)) {
        issues.push_back(ScanIssue{
            .module = CorvaneModule::guardModule,
            .message = record.displayName +
                       " is installed and may intercept quarantine, removal, or real-time malware workflows.",
            .recovery = "If Corvane cannot quarantine or remove a threat, temporarily pause conflicting protection or "
                        "use the vendor's removal flow.",
        });
    }
    return issues;
}

std::vector<PermissionGrantRecord> GuardScanner::permissionGrantRecords(const ScanContext& context) {
    try {
        const std::string text =
            BoundedDataReader::read(CorvanePaths(context.homeDirectory, context.homeLayout).permissionGrantsURL(), kPermissionFileBytes);
        const Json json = parseOutsideJson(text);
        // Valid JSON of another shape, such as a single record not wrapped in an array, counts as
        // no grants.
        if (!json.is_array()) return {};
        return json.get<std::vector<PermissionGrantRecord>>();
    } catch (const std::exception&) {
        return {}; // missing, too large, not JSON or a record without a required key: no grants at all
    }
}

// Home bundles come first, and the findings keep this order. The system folder is looked up under
// context.systemRoot and only when the scan includes system paths.
std::vector<fs::path> GuardScanner::appBundles(const ScanContext& context) {
    std::vector<fs::path> bundles = applicationBundlesIn(context.homeDirectory / "Applications");
    if (context.includeSystemPaths) {
        for (auto& bundle : applicationBundlesIn(context.systemRoot / "Applications")) bundles.push_back(std::move(bundle));
    }
    return bundles;
}

PropertyListDictionary GuardScanner::bundleInfo(const fs::path& bundle) {
    auto value = PropertyListReader::read(bundle / "Contents/Info.plist", kPermissionFileBytes);
    // A missing or unreadable plist, or one whose top value is no dictionary, gives an empty
    // dictionary. Such a bundle declares no types, so the review passes over it without an error.
    if (!value || !value->dictionary()) return {};
    // The check above guarantees that the variant holds a dictionary, so get_if can't return null
    // here. The value is local and can be moved out instead of copied.
    return std::move(*std::get_if<PropertyListDictionary>(&value->storage));
}

// Produces one finding per app and declared type: an app declaring Camera and Photos gives two.
// Types come only from the Info.plist; a grant record adds date details to a declared type but
// never creates a finding by itself.
std::vector<ScanCandidate> GuardScanner::applicationPermissionCandidates(const ScanContext& context) {
    std::vector<ScanCandidate> candidates;
    const auto grants = permissionGrantRecords(context);
    const std::string reviewActions = permissionReviewActionNames();
    for (const auto& bundle : appBundles(context)) {
        const PropertyListDictionary info = bundleInfo(bundle);
        const auto types = declaredPermissionTypes(info);
        // Leaving here spares bundles that declare nothing the folder measuring below.
        if (types.empty()) continue;
        const std::string fileStem = bundle.stem().string();
        const std::string* identifierValue = bundleInfoString(info, "CFBundleIdentifier");
        // Without an identifier the file name stands in, "Notes" for Notes.app, and grants are
        // then matched against that text.
        const std::string bundleIdentifier = identifierValue ? *identifierValue : fileStem;
        const std::string* nameValue = bundleInfoString(info, "CFBundleName");
        // CFBundleName is preferred, then CFBundleDisplayName, then the file name without its
        // extension. Only a missing or non-string value moves on to the next; an empty string is
        // kept.
        if (nameValue == nullptr) nameValue = bundleInfoString(info, "CFBundleDisplayName");
        const std::string appName = nameValue ? *nameValue : fileStem;
        const std::string path = FileSystemUtilities::pathRelativeToHome(bundle, context.homeDirectory);
        // Measured once per bundle and repeated in each of its findings. Adding up sizeBytes would
        // count a 200 MB app with three types as 600 MB.
        const std::int64_t size =
            FileSystemUtilities::directorySize(bundle, kBundleMeasureDepth, context.cancellationToken.get());

        for (const auto& type : types) {
            const PermissionGrantRecord* grant = matchingGrant(grants, bundleIdentifier, type);
            // A grant without a date never counts as recent. The limit is inclusive: exactly 30
            // days before context.now is recent, 31 days is not.
            const bool recentlyGranted =
                grant != nullptr && grant->grantedAt && context.now - *grant->grantedAt <= kRecentGrantWindow;
            ScanCandidate candidate;
            candidate.module = CorvaneModule::guardModule;
            candidate.kind = CandidateKind::appPermission;
            candidate.displayName = appName + ": " + type;
            candidate.path = path;
            candidate.sizeBytes = size;
            candidate.safety = SafetyClassification::reviewRecommended;
            candidate.behavior = RemovalBehavior::revokePermission;
            candidate.reason = "This app declares or has evidence for " + type +
                               ". Review the app and revoke access through supported System Settings workflows when "
                               "appropriate.";
            // ApplicationPermissionPresenter::groups() drops findings without "appName", groups by
            // "permission" and compares "sensitivity" with "sensitive", so changing these texts
            // here changes the grouping there.
            candidate.metadata = {
                {"permission", type},
                {"permissionGroup", type},
                {"appName", appName},
                {"bundleIdentifier", bundleIdentifier},
                {"settingsURL", permissionSettingsURL(type)},
                {"explanation", permissionExplanation(type)},
                {"sensitivity", isSensitivePermission(type) ? "sensitive" : "standard"},
                {"recentlyGranted", metadataFlag(recentlyGranted)},
                {"grantedAt", grantDateText(grant)},
                {"supportedRevocation", "system-settings-deeplink"},
                {"tccDatabaseModification", "unsupported"},
                {"reviewActions", reviewActions},
                {"revealActionSupported", "true"},
                {"getInfoActionSupported", "true"},
                {"quickLookActionSupported", "true"},
            };
            // Taken from the system clock, not from context.now, so a scan run with a fixed time
            // still gets real detection times.
            candidate.detectedAt = std::chrono::system_clock::now();
            candidates.push_back(std::move(candidate));
        }
    }
    return candidates;
}

} // namespace corvane
