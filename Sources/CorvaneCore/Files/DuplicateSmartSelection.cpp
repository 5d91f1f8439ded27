/*
 * Decides, for one group of identical files, which copy to keep, which to offer for removal and
 * which to leave to the user. The selection first gathers facts about each copy (location, cloud
 * state, user rules, date), then scores the copies against one another, sorts them to find the
 * keeper, and gives the others a role and a reason. Location is judged on lower-cased pieces of
 * the home-relative path, while user rules and cloud roots are matched on whole paths with their
 * case kept. Scores matter only between copies that agree on being in the trash and on having
 * another name on the disk, because the sort compares those two facts first.
 */
#include "CorvaneCore/Files/DuplicateSmartSelection.hpp"

#include <algorithm>
#include <array>

#include <unicode/locid.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {
namespace {

// The result is a view into the caller's text, so that string must outlive it. A text made only of
// slashes becomes empty.
std::string_view trimmedSlashes(std::string_view text) {
    while (!text.empty() && text.front() == '/') text.remove_prefix(1);
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return text;
}

// The slash test after the prefix keeps sibling names apart: "/a/bc" starts with "/a/b" but is not
// below it, while "/a/b/c" is. The comparison is case-sensitive.
bool equalsOrIsBelow(std::string_view path, std::string_view folder) {
    if (path == folder) return true;
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// Both sides of a path comparison go through this, so that differences in spelling alone do not
// hide a match.
std::string standardized(const std::filesystem::path& path) {
    return FileSystemUtilities::standardizedPath(path).string();
}

// The home-relative form split into lower-cased pieces, with every "~/" removed first.
std::vector<std::string> locationPieces(std::string_view homeRelative) {
    std::string text(homeRelative);
    for (auto at = text.find("~/"); at != std::string::npos; at = text.find("~/")) text.erase(at, 2);
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // Empty pieces are dropped, so "~/Documents/A//b.txt" gives "documents", "a", "b.txt". The
    // loop ends because the last piece sets start to one past the text's size.
    while (start <= text.size()) {
        auto end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(asciiLowercased(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return pieces;
}

// Empty text does not count as digits, so a bare ".trash-" is not taken for a bin.
bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ".Trash" at the top of the home folder and ".Trashes" on volumes, plus the freedesktop bins
// this system uses: ~/.local/share/Trash and ".Trash-<uid>" at the top of other mounts.
bool piecesAreInTrash(const std::vector<std::string>& pieces, bool homeRelative) {
    // The pieces must already be lower-cased, as all names here are compared in small letters. The
    // flag has to come separately because the pieces no longer show whether the path began with
    // "~/".
    if (pieces.empty()) return false;
    if (pieces.front() == ".trash") return true;
    if (homeRelative && pieces.size() >= 3 && pieces[0] == ".local" && pieces[1] == "share" && pieces[2] == "trash") {
        return true;
    }
    // These names count at any depth, since a volume may be mounted anywhere. The 7 skips
    // ".trash-": ".trash-1000" leaves "1000" and matches, while ".trash-old" does not.
    return std::any_of(pieces.begin(), pieces.end(), [](const std::string& piece) {
        return piece == ".trashes" || (piece.starts_with(".trash-") && isDigits(std::string_view(piece).substr(7)));
    });
}

bool isInTrashFolder(const std::string& homeRelative) {
    return piecesAreInTrash(locationPieces(homeRelative), homeRelative.starts_with("~/"));
}

// The first matching test wins, so their order is part of the rule: trash comes before everything,
// and "~/Downloads/Pictures/a.jpg" is a download because only its first piece is compared with the
// folder names. User rules and cloud storage never come out of here; select puts those above this
// result.
DuplicatePathPriority priorityOfPieces(const std::string& homeRelative) {
    auto pieces = locationPieces(homeRelative);
    if (pieces.empty()) return DuplicatePathPriority::generalUserFile;
    if (piecesAreInTrash(pieces, homeRelative.starts_with("~/"))) return DuplicatePathPriority::trash;
    const std::string& first = pieces.front();
    auto anyPiece = [&](std::initializer_list<std::string_view> names) {
        return std::any_of(pieces.begin(), pieces.end(), [&](const std::string& piece) {
            return std::find(names.begin(), names.end(), piece) != names.end();
        });
    };
    auto firstIs = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), first) != names.end();
    };
    // Being in the library is not enough: one of the pieces must also name a cache, log or
    // temporary folder. "~/Library/Caches/x" qualifies, while "~/Library/Mail/x" goes on to the
    // later tests.
    if (first == "library" && anyPiece({"caches", "logs", "tmp", "temporaryitems"})) {
        return DuplicatePathPriority::cacheOrTemporary;
    }
    if (firstIs({"tmp", "temp", "temporaryitems"})) return DuplicatePathPriority::cacheOrTemporary;
    if (first == "downloads") return DuplicatePathPriority::downloads;
    if (firstIs({"pictures", "movies", "music"})) return DuplicatePathPriority::mediaLibrary;
    // Searched in the whole text because it is the ending of a folder name, not a full piece. It
    // comes before the workspace test, so a photo library inside Documents still ranks as media.
    if (asciiLowercased(homeRelative).find(".photoslibrary") != std::string::npos) {
        return DuplicatePathPriority::mediaLibrary;
    }
    if (firstIs({"documents", "desktop", "developer", "projects", "work"})) return DuplicatePathPriority::userWorkspace;
    return DuplicatePathPriority::generalUserFile;
}

// The user's locale for comparing paths; the POSIX locale orders capitals apart from small
// letters, so it falls back to the root collation, which ignores case as intended.
icu::Locale pathCollationLocale() {
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX" || std::string_view(locale.getLanguage()).empty()) {
        return icu::Locale::getRoot();
    }
    return locale;
}

// Added only for copies below a cloud root; copies elsewhere keep a cloud score of 0, not the 5
// for localOnly. With the location's 75, an online-only copy reaches 120 before its date and name
// count.
std::int64_t cloudStateScore(CloudFileState state) {
    switch (state) {
    case CloudFileState::localOnly: return 5;
    case CloudFileState::cloudOnly: return 45;
    case CloudFileState::locallyCached: return 15;
    case CloudFileState::fullySynced: return 25;
    case CloudFileState::unknown: return 35;
    }
    return 0;
}

// The marker may stand anywhere in the lower-cased name without its last extension, so "Report
// (1).pdf" and "report copy 2.pdf" both match. The penalty is taken once, however many markers
// match.
std::int64_t copyNamePenalty(const std::filesystem::path& file) {
    static constexpr std::array<std::string_view, 7> markers{" copy", "-copy", "_copy", " duplicate", " (1)", " (2)", " (3)"};
    auto stem = asciiLowercased(file.filename().stem().string());
    for (auto marker : markers) {
        if (stem.find(marker) != std::string::npos) return -15;
    }
    return 0;
}

// What select learns about one copy before choosing. The score stays 0 until every copy has been
// gathered, because its date part depends on the whole group.
struct CopyAttributes {
    // Borrowed from the group's files, so the group must outlive these attributes.
    const FileMetadata* file = nullptr;
    DuplicatePathPriority pathPriority = DuplicatePathPriority::generalUserFile;
    std::optional<Date> creationDate;
    std::optional<CloudProvider> cloudProvider;
    CloudFileState cloudState = CloudFileState::localOnly;
    std::int64_t cloudScore = 0;
    std::optional<std::string> userRule;
    bool requiresManualReview = false;
    // Kept apart from the path priority, which a user rule or a cloud root can replace and so hide
    // that the file lies in the trash.
    bool inTrash = false;
    std::int64_t score = 0;
};

// The cloud state as the freedesktop layout's reasons say it.
std::string_view cloudStateWords(CloudFileState state) {
    switch (state) {
    case CloudFileState::localOnly: return "it is only on this computer";
    case CloudFileState::cloudOnly: return "it is kept online only";
    case CloudFileState::locallyCached: return "it is kept online with a downloaded copy here";
    case CloudFileState::fullySynced: return "it is kept online and in sync here";
    case CloudFileState::unknown: return "its sync state is unknown";
    }
    return "its sync state is unknown";
}

// Gives a clause with no capital or full stop, because select also places it after "because" in
// the reason of each copy offered for removal. Another name on the disk is answered first, since
// the sort puts that fact ahead of the score and the location would not explain the choice.
std::string keepReason(const CopyAttributes& copy, const DuplicateSelectionContext& context) {
    if (copy.file->linkCount > 1) return "it has another name on this disk, so removing it would free no space";
    std::string reason;
    switch (copy.pathPriority) {
    case DuplicatePathPriority::protectedByUserRule: reason = "it matches a user-protected path rule"; break;
    case DuplicatePathPriority::mediaLibrary: reason = "it is in a media library location"; break;
    case DuplicatePathPriority::userWorkspace: reason = "it is in a user workspace"; break;
    case DuplicatePathPriority::cloudStorage:
        reason = "it is in " + std::string(copy.cloudProvider ? title(*copy.cloudProvider) : std::string_view("cloud storage"));
        break;
    case DuplicatePathPriority::generalUserFile: reason = "it is in a general user-file location"; break;
    case DuplicatePathPriority::downloads: reason = "it is in Downloads"; break;
    case DuplicatePathPriority::cacheOrTemporary: reason = "it is in a cache or temporary location"; break;
    case DuplicatePathPriority::trash: reason = "it is already in Trash"; break;
    }
    // This layout gets a date in the user's locale and time zone and the cloud state in words; the
    // other form below uses an ISO 8601 date and the state's raw name.
    if (context.layout == HomeLayoutKind::freedesktop) {
        if (copy.creationDate) {
            reason += ", created " + LocaleFormatters(context.localeIdentifier, {"", context.timeZoneIdentifier})
                                         .date(*copy.creationDate);
        }
        if (copy.cloudProvider) reason += ", and " + std::string(cloudStateWords(copy.cloudState));
        return reason;
    }
    if (copy.creationDate) reason += ", created " + formatISO8601(*copy.creationDate);
    if (copy.cloudProvider) reason += ", cloud state is " + std::string(toString(copy.cloudState));
    return reason;
}

} // namespace

std::string_view toString(DuplicateSelectionRole role) { return kDuplicateSelectionRoleNames.name(role); }
std::optional<DuplicateSelectionRole> parseDuplicateSelectionRole(std::string_view rawValue) {
    return kDuplicateSelectionRoleNames.parse(rawValue);
}
std::string_view toString(DuplicatePathPriority priority) { return kDuplicatePathPriorityNames.name(priority); }
std::optional<DuplicatePathPriority> parseDuplicatePathPriority(std::string_view rawValue) {
    return kDuplicatePathPriorityNames.parse(rawValue);
}

// The location's share of the score. A copy under a user rule scores at least 100 + 120 - 5 - 15 =
// 200, and an unprotected one at most 75 + 45 + 20 = 140, so changing these numbers can break the
// rule that protected copies outscore the rest.
std::int64_t pathPriorityScore(DuplicatePathPriority priority) {
    switch (priority) {
    case DuplicatePathPriority::protectedByUserRule: return 100;
    case DuplicatePathPriority::mediaLibrary: return 90;
    case DuplicatePathPriority::userWorkspace: return 80;
    case DuplicatePathPriority::cloudStorage: return 75;
    case DuplicatePathPriority::generalUserFile: return 55;
    case DuplicatePathPriority::downloads: return 25;
    case DuplicatePathPriority::cacheOrTemporary: return 10;
    case DuplicatePathPriority::trash: return 0;
    }
    return 0;
}

// Turns the settings' lists into sets, which drops repeated entries. The time zone is not set here
// and keeps its default. The ignored keys are only carried along: select decides without reading
// them.
DuplicateSelectionContext DuplicateSelectionContext::make(const ScanContext& context, const CorvaneSettings& settings,
                                                          std::vector<CloudRoot> cloudRoots) {
    DuplicateSelectionContext out;
    out.homeDirectory = context.homeDirectory;
    out.layout = context.homeLayout.kind();
    out.localeIdentifier = settings.preferredLocaleIdentifier;
    out.cloudRoots = std::move(cloudRoots);
    out.protectedPathPrefixes = {settings.excludedPaths.begin(), settings.excludedPaths.end()};
    out.ignoredCandidateKeys = {settings.ignoredCandidateKeys.begin(), settings.ignoredCandidateKeys.end()};
    out.ignoredGroupKeys = {settings.ignoredGroupKeys.begin(), settings.ignoredGroupKeys.end()};
    return out;
}

// Returns a copy of the first keep decision, or nothing when the group had no files.
std::optional<DuplicateSelectionDecision> DuplicateSmartSelectionGroup::recommendedKeep() const {
    for (const auto& decision : decisions) {
        if (decision.role == DuplicateSelectionRole::keep) return decision;
    }
    return std::nullopt;
}

std::vector<DuplicateSelectionDecision> DuplicateSmartSelectionGroup::selectedForRemoval() const {
    std::vector<DuplicateSelectionDecision> out;
    for (const auto& decision : decisions) {
        if (decision.role == DuplicateSelectionRole::remove) out.push_back(decision);
    }
    return out;
}

std::vector<DuplicateSelectionDecision> DuplicateSmartSelectionGroup::reviewRequired() const {
    std::vector<DuplicateSelectionDecision> out;
    for (const auto& decision : decisions) {
        if (decision.role == DuplicateSelectionRole::review) out.push_back(decision);
    }
    return out;
}

// Tests each rule in two forms: expanded to an absolute path, and as written against the
// home-relative path. With home "/home/u", the rule "~/Work" becomes "/home/u/Work" and covers
// "/home/u/Work/a.txt". The result is a fixed label, not the rule that matched.
std::optional<std::string> duplicateProtectedPathRule(const std::filesystem::path& file,
                                                      const std::filesystem::path& homeDirectory,
                                                      const std::set<std::string>& rules) {
    if (rules.empty()) return std::nullopt;
    const std::string absolute = standardized(file);
    const std::string homeRelative = FileSystemUtilities::pathRelativeToHome(file, homeDirectory);
    // Views into the two strings above, which therefore have to stay alive as named locals.
    const std::string_view p = trimmedSlashes(absolute);
    const std::string_view h = trimmedSlashes(homeRelative);
    for (const auto& rule : rules) {
        const std::string written = trimmedWhitespaceAndNewlines(rule);
        std::string expanded;
        if (written == "~") {
            expanded = standardized(homeDirectory);
        } else if (written.starts_with("~/")) {
            expanded = standardized(std::filesystem::path(homeDirectory.string() + "/" + written.substr(2)));
        } else if (written.starts_with("/")) {
            expanded = standardized(std::filesystem::path(written));
        } else {
            // A rule without a leading slash is kept as it is. Since slashes are trimmed on both
            // sides, "home/u/Work" still covers "/home/u/Work/a.txt".
            expanded = written;
        }
        // The empty checks stop a blank rule from matching a path that trims to nothing.
        if (!expanded.empty() && equalsOrIsBelow(p, trimmedSlashes(expanded))) return std::string("protectedPath");
        if (!written.empty() && equalsOrIsBelow(h, trimmedSlashes(written))) return std::string("protectedPath");
    }
    return std::nullopt;
}

// Ranks by place alone; user rules and cloud roots are not considered.
DuplicatePathPriority duplicateLocationPriority(const std::filesystem::path& file,
                                                const std::filesystem::path& homeDirectory) {
    return priorityOfPieces(FileSystemUtilities::pathRelativeToHome(file, homeDirectory));
}

DuplicateSmartSelectionGroup DuplicateSmartSelector::select(const DuplicateGroup& group,
                                                            const DuplicateSelectionContext& context) const {
    DuplicateSmartSelectionGroup result;
    result.duplicateHash = group.hash;
    // The keeper is later taken from the front of the sorted copies, which needs at least one
    // file.
    if (group.files.empty()) return result;

    // Standardized once per group rather than per file. The indexes match context.cloudRoots,
    // which is how the provider is found below.
    std::vector<std::string> rootPaths;
    rootPaths.reserve(context.cloudRoots.size());
    for (const auto& root : context.cloudRoots) rootPaths.push_back(standardized(root.url));

    std::vector<CopyAttributes> copies;
    copies.reserve(group.files.size());
    for (const auto& file : group.files) {
        CopyAttributes copy;
        copy.file = &file;
        const std::string absolute = standardized(file.url);
        const std::string homeRelative = FileSystemUtilities::pathRelativeToHome(file.url, context.homeDirectory);
        // The first root that contains the file wins, so the order of the roots matters when one
        // lies inside another. The cloud state is looked up only for files below a root.
        for (std::size_t i = 0; i < rootPaths.size(); ++i) {
            if (!equalsOrIsBelow(absolute, rootPaths[i])) continue;
            copy.cloudProvider = context.cloudRoots[i].provider;
            copy.cloudState = cloudStateEvidence(file.url, nullptr, nullptr, *cloudStatus_).state;
            copy.cloudScore = cloudStateScore(copy.cloudState);
            break;
        }
        // A copy that exists only online, or whose state is unknown, must not be offered for
        // removal without the user looking at it.
        const bool cloudReview = copy.cloudProvider && (copy.cloudState == CloudFileState::cloudOnly ||
                                                        copy.cloudState == CloudFileState::unknown);
        copy.userRule = duplicateProtectedPathRule(file.url, context.homeDirectory, context.protectedPathPrefixes);
        // A user rule outranks the cloud location, but the provider and cloud state found above
        // stay recorded and still count in the score and the review check.
        if (copy.userRule) {
            copy.pathPriority = DuplicatePathPriority::protectedByUserRule;
        } else if (copy.cloudProvider) {
            copy.pathPriority = DuplicatePathPriority::cloudStorage;
        } else {
            copy.pathPriority = priorityOfPieces(homeRelative);
        }
        copy.requiresManualReview = copy.userRule.has_value() || cloudReview;
        copy.inTrash = isInTrashFolder(homeRelative);
        // Falls back to the modification date, so what is called the creation date from here on
        // may be either.
        copy.creationDate = file.contentCreationDate ? file.contentCreationDate : file.contentModificationDate;
        copies.push_back(std::move(copy));
    }

    // Dates are scored relative to the group, so all copies must be gathered before the first
    // score can be set.
    std::optional<Date> earliest;
    std::optional<Date> latest;
    for (const auto& copy : copies) {
        if (!copy.creationDate) continue;
        if (!earliest || *copy.creationDate < *earliest) earliest = copy.creationDate;
        if (!latest || *copy.creationDate > *latest) latest = copy.creationDate;
    }
    for (auto& copy : copies) {
        std::int64_t dateTerm = 0;
        if (copy.creationDate) {
            // The earliest date is tested first, so when all dated copies share one date each gets
            // 20 and none loses 5. Both limits are set whenever some copy has a date, which makes
            // reading them valid here.
            if (*copy.creationDate == *earliest) dateTerm = 20;
            else if (*copy.creationDate == *latest) dateTerm = -5;
            else dateTerm = 5;
        }
        // For example, the oldest copy at "~/Documents/a.pdf" scores 80 + 20 = 100, and the newest
        // at "~/Downloads/a (1).pdf" scores 25 - 5 - 15 = 5, so the first is kept.
        copy.score = pathPriorityScore(copy.pathPriority) + copy.cloudScore + (copy.userRule ? 120 : 0) + dateTerm +
                     copyNamePenalty(copy.file->url);
    }

    LocaleCollator collator(pathCollationLocale(), LocaleCollator::Sensitivity::ignoreCase);
    // Pointers into copies, so nothing may be added to or removed from that vector from here on.
    std::vector<const CopyAttributes*> keepOrder;
    for (const auto& copy : copies) keepOrder.push_back(&copy);
    std::stable_sort(keepOrder.begin(), keepOrder.end(), [&](const CopyAttributes* a, const CopyAttributes* b) {
        // Comes before the score, so even a protected copy in the trash, with 200 points or more,
        // loses to a plain copy outside it. A trashed copy is kept only when all copies are in the
        // trash.
        if (a->inTrash != b->inTrash) return !a->inTrash;
        // A file that keeps another name frees nothing when this name goes: keep it, offer the others.
        if ((a->file->linkCount > 1) != (b->file->linkCount > 1)) return a->file->linkCount > 1;
        if (a->score != b->score) return a->score > b->score;
        if (a->creationDate.has_value() != b->creationDate.has_value()) return a->creationDate.has_value();
        // The line above has already settled the case where only one copy has a date, so b has one
        // whenever a does.
        if (a->creationDate && *a->creationDate != *b->creationDate) return *a->creationDate < *b->creationDate;
        return collator.compare(a->file->url.string(), b->file->url.string()) < 0;
    });

    const CopyAttributes& keeper = *keepOrder.front();
    // The keeper by its place where the name alone could be any of the copies (they often share it).
    const std::string keeperName = context.layout == HomeLayoutKind::freedesktop
                                       ? FileSystemUtilities::pathRelativeToHome(keeper.file->url, context.homeDirectory)
                                       : keeper.file->url.filename().string();
    const std::string keeperReason = keepReason(keeper, context);
    for (const CopyAttributes* copy : keepOrder) {
        DuplicateSelectionDecision decision;
        decision.file = *copy->file;
        // The branch order sets the outcome: the keeper first, then copies with another name, then
        // those needing review. Only a copy that passes all three is marked for removal, so a
        // protected copy that is not the keeper goes to review.
        if (copy->file->url == keeper.file->url) {
            decision.role = DuplicateSelectionRole::keep;
            decision.reason = keeperReason;
        } else if (copy->file->linkCount > 1) {
            decision.role = DuplicateSelectionRole::review;
            decision.reason = "This copy has another name on this disk, so removing it would free no space; "
                              "recommended keeper is " + keeperName + ".";
        } else if (copy->requiresManualReview) {
            decision.role = DuplicateSelectionRole::review;
            decision.reason = "Duplicate copy requires manual review because it is protected by cloud state or user "
                              "rules; recommended keeper is " + keeperName + ".";
        } else {
            decision.role = DuplicateSelectionRole::remove;
            decision.reason = "Lower-priority duplicate copy; recommended keeper is " + keeperName + " because " +
                              keeperReason + ".";
        }
        decision.score = copy->score;
        decision.pathPriority = copy->pathPriority;
        // The location's part on its own, while the score above also holds the cloud, rule, date
        // and name parts.
        decision.pathPriorityScore = pathPriorityScore(copy->pathPriority);
        decision.creationDate = copy->creationDate;
        decision.cloudProvider = copy->cloudProvider;
        decision.cloudState = copy->cloudState;
        decision.userRule = copy->userRule;
        result.decisions.push_back(std::move(decision));
    }
    // Replaces the keep order with one for display: by role, in the order the enum's values
    // compare, then by path without regard to case. Copies that tie stay in keep order because the
    // sort is stable.
    std::stable_sort(result.decisions.begin(), result.decisions.end(),
                     [&](const DuplicateSelectionDecision& a, const DuplicateSelectionDecision& b) {
                         if (a.role != b.role) return a.role < b.role;
                         return collator.compare(a.file.url.string(), b.file.url.string()) < 0;
                     });
    return result;
}

} // namespace corvane
