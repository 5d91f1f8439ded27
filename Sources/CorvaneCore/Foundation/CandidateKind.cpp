/*
 * Maps candidate kinds to their raw values and back, and to the titles shown to users. Raw values
 * and titles live in separate tables, so a title can be reworded without changing what is stored
 * or parsed. The title lookup that takes a layout overrides a few entries and leaves the rest to
 * the plain one.
 */
#include "CorvaneCore/Foundation/CandidateKind.hpp"

#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane {

namespace {
// Display titles; not a raw-value table (they are never parsed back).
constexpr EnumTable<CandidateKind, 36> kCandidateKindTitles{{{
    {CandidateKind::userCache, "User caches"},
    {CandidateKind::userLog, "User logs"},
    {CandidateKind::systemCache, "System caches"},
    {CandidateKind::systemLog, "System logs"},
    {CandidateKind::trash, "Trash"},
    {CandidateKind::xcodeJunk, "Xcode junk"},
    {CandidateKind::iOSBackup, "iOS backups"},
    {CandidateKind::brokenPreference, "Broken preferences"},
    {CandidateKind::brokenLoginItem, "Broken login items"},
    {CandidateKind::documentVersion, "Document versions"},
    {CandidateKind::deletedUserRemnant, "Deleted user remnants"},
    {CandidateKind::languageResource, "Language resources"},
    {CandidateKind::universalBinary, "Universal binaries"},
    {CandidateKind::mailAttachment, "Mail attachments"},
    {CandidateKind::largeFile, "Large files"},
    {CandidateKind::duplicateFile, "Duplicate files"},
    {CandidateKind::similarImage, "Similar images"},
    {CandidateKind::download, "Downloads"},
    {CandidateKind::appBundle, "Applications"},
    {CandidateKind::appLeftover, "App leftovers"},
    {CandidateKind::appInstaller, "App installers"},
    {CandidateKind::malwareThreat, "Malware threats"},
    {CandidateKind::privacyItem, "Privacy items"},
    {CandidateKind::appPermission, "App permissions"},
    {CandidateKind::loginItem, "Login items"},
    {CandidateKind::backgroundItem, "Background items"},
    {CandidateKind::maintenanceTask, "Maintenance tasks"},
    {CandidateKind::timeMachineSnapshot, "Time Machine snapshots"},
    {CandidateKind::cloudFile, "Cloud files"},
    {CandidateKind::storageNode, "Storage map nodes"},
    {CandidateKind::aiModelWeight, "AI model weights"},
    {CandidateKind::aiCache, "AI caches"},
    {CandidateKind::aiPromptHistory, "Prompt histories"},
    {CandidateKind::vectorDatabase, "Vector databases"},
    {CandidateKind::ssdSwapWriteRisk, "SSD swap write risk"},
    {CandidateKind::memoryPressure, "Memory pressure"},
}}};
} // namespace

std::string_view toString(CandidateKind kind) { return kCandidateKindNames.name(kind); }

// Goes through the same table as toString, so the two directions cannot drift apart; text that is
// no raw value must be handled by the caller through the optional.
std::optional<CandidateKind> parseCandidateKind(std::string_view rawValue) {
    return kCandidateKindNames.parse(rawValue);
}

// The array is static because a reference to it is returned; it is built at compile time, so calls
// cost nothing. The size 36 is also written in the title table, and both must change when a kind
// is added or removed.
const std::array<CandidateKind, 36>& allCandidateKinds() {
    static constexpr auto cases = kCandidateKindNames.allCases();
    return cases;
}

// Gives the Mac wording whatever the layout, so a caller that knows the layout should use the
// overload below.
std::string_view title(CandidateKind kind) { return kCandidateKindTitles.name(kind); }

std::string_view title(CandidateKind kind, HomeLayoutKind layout) {
    // Only these two kinds are worded differently: loginItem reads "Startup items" under
    // freedesktop and "Login items" otherwise, while trash reads "Trash" under both. A new
    // layout-specific title belongs in this branch, before the fallback.
    if (layout == HomeLayoutKind::freedesktop) {
        if (kind == CandidateKind::loginItem) return "Startup items";
        if (kind == CandidateKind::brokenLoginItem) return "Broken startup items";
    }
    return title(kind);
}

} // namespace corvane
