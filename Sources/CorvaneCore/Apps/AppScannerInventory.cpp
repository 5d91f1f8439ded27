/*
 * Finds installed apps and describes each one as a record. The inventory searches a list of root
 * folders for bundles, removes duplicates by standardized path, builds the records in parallel and
 * sorts them by name. A record is made in two stages: a quick one that relies on Info.plist, the
 * path and the presence of a few files, and an optional deep one that adds checked signature,
 * size, publisher, architecture, icon and last opening. The deep stage must settle the signature
 * before it asks for the publisher. On a freedesktop layout the desktop's own applications join
 * the list, and DesktopApplications does their deep stage.
 */
#include "CorvaneCore/Apps/AppScanner.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>

#include <nlohmann/json.hpp>
#include <unicode/locid.h>

#include "CorvaneCore/Apps/AppBundleFiles.hpp"
#include "CorvaneCore/Apps/AppNameText.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/ParallelWork.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"
#include "CorvaneCore/Platform/CodeSignatureChecking.hpp"
#include "CorvaneCore/Platform/MachOArchitectures.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"

namespace corvane {

namespace fsu = FileSystemUtilities;

namespace {

// Usage-description keys of the Info.plist and the permission each declares, in table order.
constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kInventoryPermissionKeys{{
    {"NSCameraUsageDescription", "Camera"},
    {"NSMicrophoneUsageDescription", "Microphone"},
    {"NSLocationWhenInUseUsageDescription", "Location"},
    {"NSLocationAlwaysAndWhenInUseUsageDescription", "Location"},
    {"NSAppleEventsUsageDescription", "Automation"},
    {"NSContactsUsageDescription", "Contacts"},
    {"NSCalendarsUsageDescription", "Calendars"},
    {"NSRemindersUsageDescription", "Reminders"},
    {"NSPhotoLibraryUsageDescription", "Photos"},
    {"NSBluetoothAlwaysUsageDescription", "Bluetooth"},
    {"NSLocalNetworkUsageDescription", "Local Network"},
    {"NSSpeechRecognitionUsageDescription", "Speech Recognition"},
    {"NSDesktopFolderUsageDescription", "Desktop Folder"},
    {"NSDocumentsFolderUsageDescription", "Documents Folder"},
    {"NSDownloadsFolderUsageDescription", "Downloads Folder"},
}};

// Null means the key is missing or its value is not text. The pointer refers to text held by the
// property list, so it must not be kept longer than info; callers copy what they store.
const std::string* inventoryText(const PropertyListValue& info, std::string_view key) {
    const auto* value = info.member(key);
    return value ? value->string() : nullptr;
}

// An Info.plist value that names a file inside the bundle: text that is one plain file name.
const std::string* inventoryFileNameText(const PropertyListValue& info, std::string_view key) {
    // A value that fails the check is treated like a missing key, so it is never joined to a path
    // in the bundle.
    const auto* text = inventoryText(info, key);
    return text && AppBundleFiles::isPlainFileName(*text) ? text : nullptr;
}

// The first of two keys whose value is text.
const std::string* inventoryFirstText(const PropertyListValue& info, std::string_view first, std::string_view second) {
    // A first key of another type, such as a number, falls through to the second. An empty string
    // is still text and wins.
    if (const auto* text = inventoryText(info, first)) return text;
    return inventoryText(info, second);
}

// A property-list value of any type as text: numbers in decimal, everything else in its JSON form.
std::string inventoryValueText(const PropertyListValue& value) {
    if (const auto* text = value.string()) return *text;
    if (const auto* integer = value.integer()) return std::to_string(*integer);
    if (const auto* boolean = value.boolean()) return *boolean ? "true" : "false";
    // std::to_chars ignores the locale, so the decimal separator is a point everywhere. It writes
    // no terminating null, which is why the string is built from the two pointers.
    if (const auto* real = value.real()) {
        std::array<char, 64> buffer{};
        const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), *real);
        return std::string(buffer.data(), written.ptr);
    }
    // A value whose JSON form is a string is returned bare, because dump would wrap it in quotes.
    const Json json = value.toJson();
    return json.is_string() ? json.get<std::string>() : json.dump();
}

// The static object gives callers something lasting to bind a reference to when a bundle has no
// usable Info.plist. Lookups then find nothing and each field takes its fallback, with no separate
// branch needed.
const PropertyListValue& emptyInfoDictionary() {
    static const PropertyListValue empty{PropertyListDictionary{}};
    return empty;
}

// Contents/Info.plist as a dictionary; none when missing, not a regular file, too large or not a
// dictionary.
std::optional<PropertyListValue> inventoryInfoPlist(const std::filesystem::path& bundle) {
    const auto file =
        AppBundleFiles::readRegularFile(bundle, {"Contents", "Info.plist"}, AppScanner::infoPlistMaximumBytes, true);
    if (!file) return std::nullopt;
    auto value = PropertyListReader::parse(file->bytes);
    if (!value || !value->dictionary()) return std::nullopt;
    return value;
}

// Returns false only when the token stops the search, and that false is passed up through every
// level. A folder that cannot be listed returns true, so its siblings are still searched. With
// depth 1, "Applications/A.app" and "Applications/Utilities/B.app" are found, but
// "Applications/X/Y/C.app" is not, since Y would be searched at depth -1.
bool collectAppBundles(const std::filesystem::path& folder, int depth, const ScanCancellationToken* token,
                       std::vector<std::filesystem::path>& bundles) {
    if (depth < 0) return true;
    if (token != nullptr && !token->waitIfPaused()) return false;
    const auto entries = fsu::folderEntries(folder, {.includeHidden = false, .typeEveryEntry = true});
    if (!entries) return true;
    for (const auto& entry : *entries) {
        if (token != nullptr && !token->waitIfPaused()) return false;
        // The length test keeps a name that is nothing but ".app" from counting as a bundle. The
        // suffix match is case-sensitive.
        const bool namedApp = entry.name.size() > 4 && entry.name.ends_with(".app");
        // A link is listed where its target lives, never here; a bundle is never searched inside.
        if (entry.kind != fsu::EntryKind::folder) continue;
        if (namedApp) {
            bundles.push_back(folder / entry.name);
        } else if (!collectAppBundles(folder / entry.name, depth - 1, token, bundles)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Roots may overlap: Setapp also lies inside Applications. As a root of its own it is searched one
// folder deeper than from its parent, and appInventory removes the bundles met twice.
std::vector<std::filesystem::path> AppScanner::defaultApplicationRoots(const ScanContext& context) {
    const auto& root = context.systemRoot;
    return {root / "Applications",          root / "System/Applications",      context.homeDirectory / "Applications",
            root / "opt/homebrew/Caskroom", root / "usr/local/Caskroom",       root / "opt/homebrew/Applications",
            root / "usr/local/Applications", root / "opt/local/Applications", root / "Applications/Setapp"};
}

// Each volume gives two roots, because a disk image often holds its app at the top while a full
// disk keeps apps in Applications. If the Volumes folder cannot be listed, there are no roots.
// Entries are not checked for being folders; one that cannot be listed yields no bundles.
std::vector<std::filesystem::path> AppScanner::mountedApplicationRoots(const ScanContext& context) {
    const auto volumes = context.systemRoot / "Volumes";
    const auto entries = fsu::folderEntries(volumes, {.includeHidden = false, .typeEveryEntry = false});
    std::vector<std::filesystem::path> roots;
    if (!entries) return roots;
    for (const auto& entry : *entries) {
        roots.push_back(volumes / entry.name);
        roots.push_back(volumes / entry.name / "Applications");
    }
    return roots;
}

std::vector<std::filesystem::path> AppScanner::appBundles(const std::filesystem::path& under, int maximumDepth,
                                                          const ScanCancellationToken* cancellationToken) {
    std::vector<std::filesystem::path> bundles;
    // The return value is dropped, so a stopped search gives the bundles found so far. A caller
    // has to ask the token to tell a complete list from a partial one.
    collectAppBundles(under, maximumDepth, cancellationToken, bundles);
    return bundles;
}

// The first match wins, so the order is part of the meaning: an app under
// "/Volumes/Disk/System/Applications/" is "System", not "Mounted Volume". The store receipt is
// looked for only when no path rule applies, so a store app on a mounted volume is reported by its
// location.
std::string AppScanner::installSource(const std::filesystem::path& bundle) {
    const auto path = fsu::standardizedPath(bundle).string();
    const auto has = [&](std::string_view part) { return path.find(part) != std::string::npos; };
    if (has("/System/Applications/") || path.ends_with("/System/Applications")) return "System";
    if (has("/Caskroom/")) return "Homebrew Cask";
    if (has("/opt/local/Applications/") || has("/Applications/MacPorts/")) return "MacPorts";
    if (has("/Applications/Setapp/")) return "Setapp";
    if (has("/Volumes/")) return "Mounted Volume";
    if (AppBundleFiles::entryState(bundle, {"Contents", "_MASReceipt", "receipt"}) ==
        AppBundleFiles::EntryState::regularFile) {
        return "Mac App Store";
    }
    return "Direct";
}

// Only checks that signature or receipt files exist and verifies nothing. "unknown" means there is
// something to examine and "invalid" means neither file was found. It never answers "valid"; that
// has to come from the signature checker in the deep stage.
std::string AppScanner::quickSignatureStatus(const std::filesystem::path& bundle) {
    using AppBundleFiles::EntryState;
    if (AppBundleFiles::entryState(bundle, {"Contents", "_CodeSignature", "CodeResources"}) == EntryState::regularFile ||
        AppBundleFiles::entryState(bundle, {"Contents", "_MASReceipt", "receipt"}) == EntryState::regularFile) {
        return "unknown";
    }
    return "invalid";
}

// The presence of a key counts, whatever its value. The set merges labels declared by two keys and
// puts them in alphabetical order: the camera key plus both location keys give "Camera, Location"
// and a count of 2.
std::pair<std::string, int> AppScanner::permissionSummary(const PropertyListValue& info) {
    std::set<std::string_view> labels;
    for (const auto& [key, label] : kInventoryPermissionKeys) {
        if (info.member(key)) labels.insert(label);
    }
    if (labels.empty()) return {"none declared", 0};
    std::string summary;
    for (const auto label : labels) {
        if (!summary.empty()) summary += ", ";
        summary += label;
    }
    return {summary, static_cast<int>(labels.size())};
}

// Optional keys are written only when the plist has a value for them, so absence means not
// declared. permissionCount is written for every bundle, even when it is "0".
std::map<std::string, std::string> AppScanner::appMetadata(const std::filesystem::path& bundle,
                                                           const PropertyListValue& info, const ScanContext& context) {
    std::map<std::string, std::string> metadata;
    if (const auto* feed = inventoryFirstText(info, "SUFeedURL", "SUFeedURLForSparkle")) {
        metadata["sparkleFeedURL"] = *feed;
    }
    if (const auto* catalog = inventoryText(info, "CorvaneUpdateCatalogID")) metadata["corvaneUpdateCatalogID"] = *catalog;
    if (const auto* vendor = inventoryFirstText(info, "CorvaneVendorUpdateURL", "VendorUpdateURL")) {
        metadata["vendorUpdateURL"] = *vendor;
    }
    // This identifier may be stored as a number or as text, so it goes through the conversion that
    // accepts every type instead of the text-only lookup.
    if (const auto* storeIdentifier = info.member("SoftwareVersionExternalIdentifier")) {
        metadata["appStoreIdentifier"] = inventoryValueText(*storeIdentifier);
    }
    const auto path = fsu::standardizedPath(bundle).string();
    // The closing slash keeps a sibling folder such as "/VolumesOld" from passing as the volumes
    // folder in the prefix test.
    const auto volumes = fsu::standardizedPath(context.systemRoot / "Volumes").string() + "/";
    if (path.find("/Volumes/") != std::string::npos || path.starts_with(volumes)) metadata["mountedVolumeApp"] = "true";
    metadata["permissionCount"] = std::to_string(permissionSummary(info).second);
    return metadata;
}

// A team identifier wins wherever it stands; otherwise the first authority line is used. Lines
// "Authority=A", "Authority=B", "TeamIdentifier=T1" give "T1". If the team is "not set", they give
// "A". With neither kind of line the result is empty.
std::optional<std::string> AppScanner::publisherFromSigningDetails(std::string_view output) {
    constexpr std::string_view team = "TeamIdentifier=";
    constexpr std::string_view authority = "Authority=";
    std::optional<std::string> firstAuthority;
    std::size_t start = 0;
    while (start <= output.size()) {
        // A last line without a newline ends at the text's size instead of npos. The start then
        // moves one past the size, which ends the loop: for "ab", end is 2 and start becomes 3.
        const auto end = std::min(output.find('\n', start), output.size());
        const auto line = output.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        // "not set" is what the tool prints for a signature without a team: it names no one.
        if (line.starts_with(team) && line.substr(team.size()) != "not set") return std::string(line.substr(team.size()));
        if (!firstAuthority && line.starts_with(authority)) firstAuthority = std::string(line.substr(authority.size()));
    }
    return firstAuthority;
}

std::optional<std::string> AppScanner::publisher(const std::filesystem::path& bundle,
                                                 const std::string& signatureStatus) const {
    // Names in a signature mean little unless it has been verified, so any other status returns
    // here before a process is started.
    if (signatureStatus != "valid") return std::nullopt;
    const ProcessRunner fallback;
    // The local runner is declared outside the choice so that the reference stays valid for the
    // whole call when none was injected.
    const ProcessRunning& runner = processRunner ? *processRunner : fallback;
    const auto output = runner.run(codesignToolPath, {"-dv", "--verbose=4", bundle.string()}, codesignTimeoutSeconds);
    // codesign prints its details to standard error, so both streams are read. The newline between
    // them stops the last line of one from merging with the first of the other. Output without the
    // expected lines, as after a failed run, gives no publisher.
    return publisherFromSigningDetails(output.standardOutput + "\n" + output.standardError);
}

// Reads only the start of the executable, since the architecture list sits in the header, and
// passes the full file size along with it. "missing executable" is kept for a file that is named
// but absent; an unusable name, an unreadable file or an empty list gives "unknown".
std::string AppScanner::architecture(const std::filesystem::path& bundle, const PropertyListValue& info) {
    const auto* executable = inventoryFileNameText(info, "CFBundleExecutable");
    if (!executable) return "unknown";
    const auto header = AppBundleFiles::readRegularFile(bundle, {"Contents", "MacOS", *executable},
                                                        MachOArchitectures::headerBytes, false);
    if (!header) {
        const auto state = AppBundleFiles::entryState(bundle, {"Contents", "MacOS", *executable});
        return state == AppBundleFiles::EntryState::missing ? "missing executable" : "unknown";
    }
    const auto names = trimmedWhitespaceAndNewlines(
        MachOArchitectures::architectureList(MachOArchitectures::slices(header->bytes, header->fileSize)));
    return names.empty() ? "unknown" : names;
}

// CFBundleIconName is tried only if CFBundleIconFile gives no usable name, not if the file it
// names is absent. "AppIcon" becomes "AppIcon.icns". The path is returned only when that regular
// file exists, so a non-empty result pointed to a real file at that time.
std::optional<std::string> AppScanner::iconPath(const std::filesystem::path& bundle, const PropertyListValue& info) {
    const auto* name = inventoryFileNameText(info, "CFBundleIconFile");
    if (!name) name = inventoryFileNameText(info, "CFBundleIconName");
    if (!name) return std::nullopt;
    const auto file = name->ends_with(".icns") ? *name : *name + ".icns";
    if (AppBundleFiles::entryState(bundle, {"Contents", "Resources", file}) != AppBundleFiles::EntryState::regularFile) {
        return std::nullopt;
    }
    return (fsu::standardizedPath(bundle) / "Contents/Resources" / file).string();
}

std::string AppScanner::normalizedName(std::string_view name) { return AppNameText::normalizedName(name); }

// A missing or unreadable Info.plist does not drop the app: its name falls back to the bundle's
// file name without ".app", and version and identifier keep their defaults.
std::optional<AppRecord> AppScanner::appRecord(const std::filesystem::path& bundle, const ScanContext& context,
                                               bool includeDeepMetadata) const {
    const auto path = fsu::standardizedPath(bundle);
    const auto readInfo = inventoryInfoPlist(path);
    const PropertyListValue& info = readInfo ? *readInfo : emptyInfoDictionary();

    AppRecord record;
    if (const auto* name = inventoryFirstText(info, "CFBundleDisplayName", "CFBundleName")) {
        record.name = *name;
    } else {
        record.name = path.stem().string();
    }
    if (const auto* version = inventoryFirstText(info, "CFBundleShortVersionString", "CFBundleVersion")) {
        record.version = *version;
    }
    if (const auto* identifier = inventoryText(info, "CFBundleIdentifier")) record.bundleIdentifier = *identifier;
    record.path = path.string();
    record.metadata = appMetadata(path, info, context);
    record.installSource = installSource(path);
    record.permissionsSummary = permissionSummary(info).first;
    record.signatureStatus = quickSignatureStatus(path);
    // The deep stage starts from the finished quick record and reads Info.plist again from the
    // record's path, so it needs nothing else from this function.
    if (includeDeepMetadata) return enrichedAppRecord(record, context);
    return record;
}

// Runs in fixed steps: choose roots, collect distinct bundles, add desktop applications, build
// records, sort. Injected roots replace the default and mounted ones completely and also switch
// off the desktop applications.
std::vector<AppRecord> AppScanner::appInventory(const ScanContext& context, bool includeDeepMetadata) const {
    std::vector<std::filesystem::path> roots;
    if (applicationRoots) {
        roots = *applicationRoots;
    } else {
        roots = defaultApplicationRoots(context);
        const auto mounted = mountedApplicationRoots(context);
        roots.insert(roots.end(), mounted.begin(), mounted.end());
    }

    // The bundles in the order found, each standardized path once (the first occurrence wins).
    const auto* token = context.cancellationToken.get();
    std::vector<std::filesystem::path> bundles;
    std::set<std::string> seen;
    for (const auto& root : roots) {
        // Homebrew nests casks as "Caskroom/name/version/App.app", two folders below the root, so
        // depth 1 would miss them. Depth 3 reaches that level and one more.
        const int depth = root.string().find("Caskroom") != std::string::npos ? 3 : 1;
        for (auto& bundle : appBundles(root, depth, token)) {
            auto standardized = fsu::standardizedPath(bundle);
            if (seen.insert(standardized.string()).second) bundles.push_back(std::move(standardized));
        }
        // Cancelling skips the remaining roots only; the bundles already collected still go on to
        // the later steps.
        if (token != nullptr && token->isCancelled()) break;
    }

    // The desktop's own applications (never at a bundle's path) before the bundles.
    std::vector<AppRecord> records;
    if (!applicationRoots && context.homeLayout.kind() == HomeLayoutKind::freedesktop) {
        for (auto& record : DesktopApplications::inventory(desktopSourcesFor(context), context, includeDeepMetadata)) {
            if (seen.insert(record.path).second) records.push_back(std::move(record));
        }
    }

    // Each record reads only its own bundle, so they are built side by side and kept in found order.
    std::vector<std::optional<AppRecord>> built(bundles.size());
    // No lock is needed because the vector has its final size beforehand and each task writes only
    // its own slot. With deep metadata, an injected signature checker or process runner can be
    // called from several threads at once and must allow that.
    runInParallel(
        bundles.size(), [&](std::size_t index) { built[index] = appRecord(bundles[index], context, includeDeepMetadata); },
        {}, maximumThreads);

    records.reserve(records.size() + built.size());
    for (auto& record : built) {
        // A slot is empty if no record was stored for that bundle; such slots are skipped without
        // shifting the order of the others.
        if (record) records.push_back(std::move(*record));
    }
    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);
    // Names that compare equal keep their earlier order, so desktop applications stay ahead of
    // bundles with the same name.
    std::stable_sort(records.begin(), records.end(),
                     [&](const AppRecord& a, const AppRecord& b) { return collator.compare(a.name, b.name) < 0; });
    return records;
}

DesktopApplicationSources AppScanner::desktopSourcesFor(const ScanContext& context) const {
    return desktopSources ? *desktopSources : DesktopApplicationSources::defaultFor(context, desktopLocale);
}

// Works on a copy and leaves the given record unchanged. Desktop records are handed over first,
// because the steps below expect a bundle folder at the record's path.
AppRecord AppScanner::enrichedAppRecord(const AppRecord& record, const ScanContext& context) const {
    if (DesktopApplications::isDesktopRecord(record)) {
        return DesktopApplications::enriched(record, desktopSourcesFor(context), context);
    }
    const std::filesystem::path bundle(record.path);
    const auto readInfo = inventoryInfoPlist(bundle);
    const PropertyListValue& info = readInfo ? *readInfo : emptyInfoDictionary();
    const PlatformCodeSignatureChecker platformChecker;
    const CodeSignatureChecking& signatures = codeSignatureChecker ? *codeSignatureChecker : platformChecker;

    AppRecord enriched = record;
    // "unknown" means no signature could be examined (no signing tool here): what the quick pass
    // found stands, so an unsigned app is never turned into an unknown, trusted-looking one.
    if (const auto checked = signatures.status(bundle); checked != CodeSignatureStatus::unknown) {
        enriched.signatureStatus = std::string(toString(checked));
    }
    // Anything nested deeper than bundleSizeDepth is outside this measurement, and a negative
    // result is raised to 0.
    enriched.sizeBytes =
        std::max<std::int64_t>(0, fsu::directorySize(bundle, bundleSizeDepth, context.cancellationToken.get()));
    // Must follow the signature check, since it takes the status just settled and returns nothing
    // unless that is "valid".
    enriched.publisher = publisher(bundle, enriched.signatureStatus);
    enriched.architecture = architecture(bundle, info);
    enriched.iconPath = iconPath(bundle, info);
    // Cleared first so that a value carried over from the given record does not survive when the
    // bundle's metadata cannot be read. Otherwise the bundle folder's access date serves as the
    // time of last opening.
    enriched.lastOpenedAt.reset();
    if (const auto metadata = fsu::metadata(bundle)) enriched.lastOpenedAt = metadata->contentAccessDate;
    return enriched;
}

} // namespace corvane
