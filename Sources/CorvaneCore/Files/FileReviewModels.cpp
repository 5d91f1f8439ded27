/*
 * Turns a flat list of findings into ordered review groups, one family for exact duplicates and
 * one for similar images, and converts both to and from JSON. Each groups() call buckets the
 * findings of its kind by key, builds every member through item(), then sorts the finished groups
 * by size. Metadata arrives as text, so the small readers at the top look values up and parse
 * them, and the caller supplies a fallback when a value is missing or malformed. The buckets point
 * into the caller's vector only while a call runs; the returned models own their data.
 */
#include "CorvaneCore/Files/FileReviewModels.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane {

namespace {

// A key that is present with empty text returns that empty text, not nothing, so fallbacks built
// on this apply only to absent keys.
std::optional<std::string> metadataText(const Metadata& metadata, const std::string& key) {
    const auto found = metadata.find(key);
    if (found == metadata.end()) return std::nullopt;
    return found->second;
}

// Exact comparison: "True", "1" and a missing key all count as false, because an empty optional
// never equals a string.
bool metadataFlagIsSet(const Metadata& metadata, const std::string& key) { return metadataText(metadata, key) == "true"; }

std::string metadataTextOr(const Metadata& metadata, const std::string& key, std::string fallback) {
    return metadataText(metadata, key).value_or(std::move(fallback));
}

using Group = std::pair<std::string, std::vector<const ScanCandidate*>>;

// The findings of one kind, grouped by key; inside a group sorted by display name with the
// locale's case-insensitive comparison, equal names keeping their input order.
template <typename KeyOf>
std::vector<Group> groupedInReviewOrder(const std::vector<ScanCandidate>& candidates, CandidateKind kind, KeyOf keyOf) {
    // The pointers refer to elements of the caller's vector, so it must stay alive and unchanged
    // while the groups are in use.
    std::map<std::string, std::vector<const ScanCandidate*>> byKey;
    for (const auto& candidate : candidates) {
        // A bucket comes into being only when its first member is added, so no group is ever
        // empty. Both groups() methods rely on this when they call members.front().
        if (candidate.kind == kind) byKey[keyOf(candidate)].push_back(&candidate);
    }
    // The order depends on the process's default locale, so the same findings may be listed
    // differently on another system. It also decides which member comes first and thereby supplies
    // the group-level metadata.
    const LocaleCollator collator(icu::Locale::getDefault(), LocaleCollator::Sensitivity::ignoreCase);
    std::vector<Group> groups(byKey.begin(), byKey.end());
    for (auto& [key, members] : groups) {
        std::stable_sort(members.begin(), members.end(), [&collator](const ScanCandidate* a, const ScanCandidate* b) {
            return collator.compare(a->displayName, b->displayName) < 0;
        });
    }
    return groups;
}

// Larger first; equal sizes by group key in plain code-point order.
template <typename Model, typename Bytes>
void sortGroups(std::vector<Model>& models, Bytes bytes) {
    // std::sort is not stable, but the group keys come from a map and are unique, so the key
    // settles every tie. Groups b with 300, a with 300 and c with 500 bytes come out as c, a, b.
    std::sort(models.begin(), models.end(), [&bytes](const Model& a, const Model& b) {
        if (bytes(a) != bytes(b)) return bytes(a) > bytes(b);
        return a.groupKey < b.groupKey;
    });
}

std::int64_t sizeSum(const std::vector<const ScanCandidate*>& members) {
    std::int64_t total = 0;
    // A plain signed addition that overflowed would be undefined behavior, hence the helper.
    for (const auto* member : members) total = saturatingAdd(total, member->sizeBytes);
    return total;
}

std::string removingAll(std::string text, std::string_view needle) {
    // The search resumes at the point of removal, since the following text has moved down to it.
    // The needle must not be empty: it would match at the same place forever. "duplicate:ab12"
    // without "duplicate:" gives "ab12".
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at)) text.erase(at, needle.size());
    return text;
}

// An absent value writes no key at all rather than a null. Call it after the object has been
// assigned, because that assignment replaces the whole value.
void putOptional(nlohmann::json& json, const char* key, const std::optional<std::string>& value) {
    if (value) json[key] = *value;
}

// A missing key and an explicit null both read as absent; any other value must pass requireMember
// as a string.
std::optional<std::string> optionalText(const nlohmann::json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || found->is_null()) return std::nullopt;
    return requireMember<std::string>(json, key);
}

} // namespace

std::optional<std::int64_t> metadataInteger(const Metadata& metadata, const std::string& key) {
    const auto text = metadataText(metadata, key);
    if (!text || text->empty()) return std::nullopt;
    std::string_view digits = *text;
    // from_chars takes "-" but not "+"; a "+" may not be followed by another sign.
    if (digits.front() == '+') {
        digits.remove_prefix(1);
        // A lone "+" leaves nothing to parse, and "+-5" would otherwise be accepted as -5 once its
        // plus is gone.
        if (digits.empty() || digits.front() == '-') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
    // Both checks are needed: "12px" parses as 12 without an error but stops at "p", while
    // 9223372036854775808 consists of digits only and fails as out of range.
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Follows the same steps as metadataInteger. from_chars also accepts "inf" and "nan", so the
// result can be non-finite, and callers that write it out must allow for that.
std::optional<double> metadataReal(const Metadata& metadata, const std::string& key) {
    const auto text = metadataText(metadata, key);
    if (!text || text->empty()) return std::nullopt;
    std::string_view literal = *text;
    if (literal.front() == '+') {
        literal.remove_prefix(1);
        if (literal.empty() || literal.front() == '-') return std::nullopt;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (error != std::errc{} || end != literal.data() + literal.size()) return std::nullopt;
    return value;
}

// ---- Duplicates -----------------------------------------------------------------------------

DuplicateReviewItem DuplicateReviewPresenter::item(const ScanCandidate& candidate, const std::string& groupKey,
                                                   const std::optional<DuplicateReviewSelectionState>& selection) const {
    const auto& metadata = candidate.metadata;
    // Kept as raw text because the default selection below compares it directly, apart from the
    // parsed role stored in the item.
    const auto role = metadataText(metadata, "smartSelectionRole");
    DuplicateReviewItem item;
    item.stableKey = candidate.stableKey();
    item.groupKey = groupKey;
    item.name = metadataTextOr(metadata, "fileName", candidate.displayName);
    item.location = metadataTextOr(metadata, "location", candidate.path.value_or(std::string{}));
    item.creationDate = metadataTextOr(metadata, "creationDate", "unknown");
    // The allocated size wins when it parses as an integer; text such as "12 KB" does not, and the
    // candidate's own size is used.
    item.sizeBytes = metadataInteger(metadata, "allocatedSizeBytes").value_or(candidate.sizeBytes);
    item.previewKind = parseFilePreviewKind(metadataTextOr(metadata, "previewKind", "")).value_or(FilePreviewKind::generic);
    item.previewSourcePath = metadataText(metadata, "previewSourcePath");
    item.metadataSummary = metadataTextOr(metadata, "metadataSummary", "");
    item.smartSelectionRole = parseDuplicateSelectionRole(role.value_or("")).value_or(DuplicateSelectionRole::review);
    item.recommendedKeepName = metadataText(metadata, "recommendedKeepName");
    item.recommendedKeepPath = metadataText(metadata, "recommendedKeepPath");
    // A selection state replaces the role completely, even for an item marked "remove". Without a
    // state, a missing role compares unequal and leaves the item unselected.
    item.selected = selection ? selection->isSelected(candidate) : role == "remove";
    return item;
}

std::vector<DuplicateReviewGroupModel> DuplicateReviewPresenter::groups(
    const std::vector<ScanCandidate>& candidates, const std::optional<DuplicateReviewSelectionState>& selection) const {
    // The key is looked up in the metadata first, then asked of the candidate. Findings with
    // neither all share the single "duplicate:unknown" group.
    const auto grouped = groupedInReviewOrder(candidates, CandidateKind::duplicateFile, [](const ScanCandidate& c) {
        if (auto key = metadataText(c.metadata, "duplicateGroupKey")) return *key;
        return c.groupKey().value_or("duplicate:unknown");
    });
    std::vector<DuplicateReviewGroupModel> models;
    for (const auto& [key, members] : grouped) {
        // Group-level values are read from the first member in display order. Later members are
        // not consulted, even if the first lacks a value they carry.
        const auto& first = members.front()->metadata;
        DuplicateReviewGroupModel model;
        model.groupKey = key;
        // Without a stored hash the group key stands in, stripped of its prefix: "duplicate:ab12"
        // yields "ab12".
        model.duplicateHash = metadataText(first, "duplicateHash").value_or(removingAll(key, "duplicate:"));
        // The stored count may differ from the number of items: a "groupCount" of "5" with three
        // findings present gives fileCount 5 and three items.
        model.fileCount = metadataInteger(first, "groupCount").value_or(static_cast<std::int64_t>(members.size()));
        model.reclaimableBytes = metadataInteger(first, "groupReclaimableBytes").value_or(sizeSum(members));
        for (const auto* member : members) {
            model.items.push_back(item(*member, key, selection));
            // Counted from the items just built, so it matches their selected flags, unlike
            // fileCount, which may come from metadata.
            if (model.items.back().selected) ++model.selectedCount;
        }
        models.push_back(std::move(model));
    }
    sortGroups(models, [](const DuplicateReviewGroupModel& m) { return m.reclaimableBytes; });
    return models;
}

// ---- Similar images -------------------------------------------------------------------------

SimilarImageReviewItem SimilarImageReviewPresenter::item(
    const ScanCandidate& candidate, const std::optional<SimilarImageReviewSelectionState>& selection) const {
    const auto& metadata = candidate.metadata;
    SimilarImageReviewItem item;
    item.stableKey = candidate.stableKey();
    item.name = metadataTextOr(metadata, "fileName", candidate.displayName);
    item.path = candidate.path;
    item.thumbnailSourcePath = metadataText(metadata, "thumbnailSourcePath");
    // Taken straight from the candidate; the allocated size that duplicates prefer is not looked
    // at here.
    item.sizeBytes = candidate.sizeBytes;
    // Zero stands for an unknown dimension, whether the key is missing or its text is not an
    // integer.
    item.width = metadataInteger(metadata, "imageWidth").value_or(0);
    item.height = metadataInteger(metadata, "imageHeight").value_or(0);
    item.sharpnessScore = metadataReal(metadata, "sharpnessScore").value_or(0);
    item.favoriteHint = metadataFlagIsSet(metadata, "favoriteHint");
    item.editedHint = metadataFlagIsSet(metadata, "editedHint");
    item.metadataCompletenessScore = metadataInteger(metadata, "metadataCompletenessScore").value_or(0);
    item.recommendedKeep = metadataFlagIsSet(metadata, "recommendedKeep");
    // The default is the reverse of the duplicates' one: there an item needs a mark to be
    // selected, here it needs a mark to be left out.
    item.selected = selection ? selection->isSelected(candidate) : !item.recommendedKeep;
    return item;
}

std::vector<SimilarImageReviewGroupModel> SimilarImageReviewPresenter::groups(
    const std::vector<ScanCandidate>& candidates,
    const std::optional<SimilarImageReviewSelectionState>& selection) const {
    // Only the candidate's own key is used here, with no metadata key ahead of it; findings
    // without one share a single group.
    const auto grouped = groupedInReviewOrder(candidates, CandidateKind::similarImage, [](const ScanCandidate& c) {
        return c.groupKey().value_or("similar-image:unknown");
    });
    std::vector<SimilarImageReviewGroupModel> models;
    for (const auto& [key, members] : grouped) {
        // As with duplicates, the first member in display order speaks for the whole group.
        const auto& first = members.front()->metadata;
        SimilarImageReviewGroupModel model;
        model.groupKey = key;
        model.perceptualHash = metadataTextOr(first, "perceptualHash", "");
        model.fileCount = metadataInteger(first, "groupCount").value_or(static_cast<std::int64_t>(members.size()));
        model.totalSizeBytes = metadataInteger(first, "groupTotalBytes").value_or(sizeSum(members));
        model.recommendedKeepPath = metadataText(first, "recommendedKeepPath");
        for (const auto* member : members) {
            model.items.push_back(item(*member, selection));
            if (model.items.back().selected) ++model.selectedCount;
            // Items without a thumbnail add nothing, so this list can be shorter than items and
            // its indexes need not line up with them.
            if (const auto& thumbnail = model.items.back().thumbnailSourcePath) {
                model.thumbnailSourcePaths.push_back(*thumbnail);
            }
        }
        models.push_back(std::move(model));
    }
    sortGroups(models, [](const SimilarImageReviewGroupModel& m) { return m.totalSizeBytes; });
    return models;
}

// ---- JSON -----------------------------------------------------------------------------------

void to_json(nlohmann::json& json, const DuplicateReviewItem& item) {
    // The mandatory members are assigned first, since this replaces whatever the value held;
    // optional ones are then added to the finished object.
    json = nlohmann::json{
        {"stableKey", item.stableKey},
        {"groupKey", item.groupKey},
        {"name", item.name},
        {"location", item.location},
        {"creationDate", item.creationDate},
        {"sizeBytes", item.sizeBytes},
        {"previewKind", item.previewKind},
        {"metadataSummary", item.metadataSummary},
        {"smartSelectionRole", item.smartSelectionRole},
        {"selected", item.selected},
    };
    putOptional(json, "previewSourcePath", item.previewSourcePath);
    putOptional(json, "recommendedKeepName", item.recommendedKeepName);
    putOptional(json, "recommendedKeepPath", item.recommendedKeepPath);
}

void from_json(const nlohmann::json& json, DuplicateReviewItem& item) {
    // Everything is read into a local and moved over at the end, so a read that throws midway
    // leaves the caller's item as it was. The other from_json functions do the same.
    DuplicateReviewItem decoded;
    decoded.stableKey = requireMember<std::string>(json, "stableKey");
    decoded.groupKey = requireMember<std::string>(json, "groupKey");
    decoded.name = requireMember<std::string>(json, "name");
    decoded.location = requireMember<std::string>(json, "location");
    decoded.creationDate = requireMember<std::string>(json, "creationDate");
    decoded.sizeBytes = requireInt64(json, "sizeBytes");
    decoded.previewKind = requireMember<FilePreviewKind>(json, "previewKind");
    decoded.previewSourcePath = optionalText(json, "previewSourcePath");
    decoded.metadataSummary = requireMember<std::string>(json, "metadataSummary");
    decoded.smartSelectionRole = requireMember<DuplicateSelectionRole>(json, "smartSelectionRole");
    decoded.recommendedKeepName = optionalText(json, "recommendedKeepName");
    decoded.recommendedKeepPath = optionalText(json, "recommendedKeepPath");
    decoded.selected = requireMember<bool>(json, "selected");
    item = std::move(decoded);
}

void to_json(nlohmann::json& json, const DuplicateReviewGroupModel& group) {
    // The items array is built by the library calling the item's own to_json for each element.
    json = nlohmann::json{
        {"groupKey", group.groupKey},
        {"duplicateHash", group.duplicateHash},
        {"fileCount", group.fileCount},
        {"reclaimableBytes", group.reclaimableBytes},
        {"selectedCount", group.selectedCount},
        {"items", group.items},
    };
}

void from_json(const nlohmann::json& json, DuplicateReviewGroupModel& group) {
    DuplicateReviewGroupModel decoded;
    decoded.groupKey = requireMember<std::string>(json, "groupKey");
    decoded.duplicateHash = requireMember<std::string>(json, "duplicateHash");
    decoded.fileCount = requireInt64(json, "fileCount");
    decoded.reclaimableBytes = requireInt64(json, "reclaimableBytes");
    // The counts are taken as stored and not compared with the items that follow, so edited JSON
    // can hold a selectedCount that disagrees with them.
    decoded.selectedCount = requireInt64(json, "selectedCount");
    decoded.items = requireMember<std::vector<DuplicateReviewItem>>(json, "items");
    group = std::move(decoded);
}

void to_json(nlohmann::json& json, const SimilarImageReviewItem& item) {
    // JSON has no notation for infinity or NaN, and the library would print null, which could not
    // be read back as a number. A non-finite sharpness is therefore written as 0 and comes back as
    // 0.
    json = nlohmann::json{
        {"stableKey", item.stableKey},
        {"name", item.name},
        {"sizeBytes", item.sizeBytes},
        {"width", item.width},
        {"height", item.height},
        {"sharpnessScore", std::isfinite(item.sharpnessScore) ? item.sharpnessScore : 0.0},
        {"favoriteHint", item.favoriteHint},
        {"editedHint", item.editedHint},
        {"metadataCompletenessScore", item.metadataCompletenessScore},
        {"recommendedKeep", item.recommendedKeep},
        {"selected", item.selected},
    };
    putOptional(json, "path", item.path);
    putOptional(json, "thumbnailSourcePath", item.thumbnailSourcePath);
}

void from_json(const nlohmann::json& json, SimilarImageReviewItem& item) {
    SimilarImageReviewItem decoded;
    decoded.stableKey = requireMember<std::string>(json, "stableKey");
    decoded.name = requireMember<std::string>(json, "name");
    decoded.path = optionalText(json, "path");
    decoded.thumbnailSourcePath = optionalText(json, "thumbnailSourcePath");
    decoded.sizeBytes = requireInt64(json, "sizeBytes");
    decoded.width = requireInt64(json, "width");
    decoded.height = requireInt64(json, "height");
    decoded.sharpnessScore = requireMember<double>(json, "sharpnessScore");
    decoded.favoriteHint = requireMember<bool>(json, "favoriteHint");
    decoded.editedHint = requireMember<bool>(json, "editedHint");
    decoded.metadataCompletenessScore = requireInt64(json, "metadataCompletenessScore");
    decoded.recommendedKeep = requireMember<bool>(json, "recommendedKeep");
    decoded.selected = requireMember<bool>(json, "selected");
    item = std::move(decoded);
}

void to_json(nlohmann::json& json, const SimilarImageReviewGroupModel& group) {
    // An empty thumbnail list is still written as an empty array, because from_json requires that
    // key; only recommendedKeepPath may be left out.
    json = nlohmann::json{
        {"groupKey", group.groupKey},
        {"perceptualHash", group.perceptualHash},
        {"thumbnailSourcePaths", group.thumbnailSourcePaths},
        {"fileCount", group.fileCount},
        {"totalSizeBytes", group.totalSizeBytes},
        {"selectedCount", group.selectedCount},
        {"items", group.items},
    };
    putOptional(json, "recommendedKeepPath", group.recommendedKeepPath);
}

void from_json(const nlohmann::json& json, SimilarImageReviewGroupModel& group) {
    SimilarImageReviewGroupModel decoded;
    decoded.groupKey = requireMember<std::string>(json, "groupKey");
    decoded.perceptualHash = requireMember<std::string>(json, "perceptualHash");
    // Restored as stored, not rebuilt from the thumbnails of the decoded items.
    decoded.thumbnailSourcePaths = requireMember<std::vector<std::string>>(json, "thumbnailSourcePaths");
    decoded.fileCount = requireInt64(json, "fileCount");
    decoded.totalSizeBytes = requireInt64(json, "totalSizeBytes");
    decoded.selectedCount = requireInt64(json, "selectedCount");
    decoded.recommendedKeepPath = optionalText(json, "recommendedKeepPath");
    decoded.items = requireMember<std::vector<SimilarImageReviewItem>>(json, "items");
    group = std::move(decoded);
}

} // namespace corvane
