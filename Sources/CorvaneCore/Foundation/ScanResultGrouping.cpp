/*
 * Folds a list of scan findings into review cards. The collector builds a text key for each
 * finding and looks it up in a hash map of positions into the card vector, then either opens a
 * card or adds to the one found. Byte totals depend on the whole list, because a finding can lie
 * inside one on another card, so cards() settles them after the last add() and then sorts. The
 * grouper drives both steps in one pass, and the JSON functions write a finished card and read it
 * back.
 */
#include "CorvaneCore/Foundation/ScanResultGrouping.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/CandidateGroupKey.hpp"
#include "CorvaneCore/Foundation/JsonIntegers.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/SaturatingArithmetic.hpp"

namespace corvane {

namespace {

// Strings made once: a look-up with a literal would make one per call, per finding.
const std::string kGroupingMetadataKeys[] = {
    "provider", "source", "leftoverRole", "cacheRole", "artifactCategory", "scanRootName", "cloudProvider",
};

std::string replacingHyphensWithBlanks(std::string text) {
    std::replace(text.begin(), text.end(), '-', ' ');
    return text;
}

// Each word's first character in upper case and its other letters in lower case. The first
// character is taken as it stands (no skipping ahead to the first letter), so "3d" stays "3d".
std::string capitalizedWords(const std::string& text) {
    // Case mapping runs on a Unicode string, so letters beyond ASCII are handled too.
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // The root locale keeps the result the same for every user; under Turkish rules an "i" would
    // become a dotted capital.
    unicode.toTitle(nullptr, icu::Locale::getRoot(), U_TITLECASE_NO_BREAK_ADJUSTMENT);
    std::string out;
    unicode.toUTF8String(out);
    return out;
}

// Tries the module's own wording first, then the kind's, then a general title. The text comes from
// the card's first finding, so list order decides it where the findings of a card differ.
std::string cardTitle(const ScanCandidate& first, int count, HomeLayoutKind layout) {
    const std::string kindTitle(title(first.kind, layout));

    // A local AI finding without a provider drops to the switch below, whereas a cloud finding
    // always returns from its own branch.
    if (first.module == CorvaneModule::localAI) {
        if (const auto* provider = metadataValue(first, "provider")) {
            const auto* category = metadataValue(first, "artifactCategory");
            // A category "model-weights" reads "Model Weights" after the provider's name.
            return *provider + " " + (category ? capitalizedWords(replacingHyphensWithBlanks(*category)) : kindTitle);
        }
    } else if (first.module == CorvaneModule::cloud) {
        const std::string* provider = metadataValue(first, "provider");
        if (!provider) provider = metadataValue(first, "cloudProvider");
        return (provider ? *provider : std::string("Cloud")) + " " + asciiLowercased(kindTitle);
    }

    switch (first.kind) {
    case CandidateKind::duplicateFile:
        if (const auto* groupCount = metadataValue(first, "groupCount")) {
            // The number is the metadata's text, not the card's count, so the two may differ when
            // only part of a group was listed.
            return "Duplicate group (" + *groupCount + " files)";
        }
        break;
    case CandidateKind::similarImage:
        if (const auto* groupCount = metadataValue(first, "groupCount")) {
            return "Similar image group (" + *groupCount + " files)";
        }
        break;
    case CandidateKind::appBundle:
        // Behaviour is part of the grouping key, so this holds for every finding on the card.
        if (first.behavior == RemovalBehavior::update) return "App update reviews";
        break;
    case CandidateKind::appLeftover: {
        const std::string* role = metadataValue(first, "leftoverRole");
        if (!role) role = metadataValue(first, "uninstallRole");
        return "App leftovers: " + replacingHyphensWithBlanks(role ? *role : std::string("support files"));
    }
    default:
        break;
    }
    // A lone finding goes by its own name; several share the name of their kind.
    return count > 1 ? kindTitle : first.displayName;
}

// Disposition and safety are both in the grouping key, so those choices fit the whole card; the
// batch review check is made on the first finding alone.
std::string cardDetail(const ScanCandidate& first, VellScanSelectionDisposition disposition) {
    switch (disposition) {
    case VellScanSelectionDisposition::autoSelected:
        return "Safe cleanup candidate.";
    case VellScanSelectionDisposition::needsReview:
        return isReviewBatchCleanupEligible(first) ? "Can be handled through the batch review cleanup flow."
                                                   : "Needs confirmation before cleanup.";
    case VellScanSelectionDisposition::manualWorkflow:
        return "Open the guided workflow before changing this item.";
    case VellScanSelectionDisposition::blocked:
        return first.safety == SafetyClassification::highRisk ? "High-risk data requires explicit workflow review."
                                                              : "Blocked by permissions or safety policy.";
    }
    return {};
}

// Position of a disposition in its declaration order, the order cards sort in.
int dispositionRank(VellScanSelectionDisposition disposition) {
    // A value absent from the list would get the list's length as its rank and so sort last.
    const auto& all = allVellScanSelectionDispositions();
    return static_cast<int>(std::find(all.begin(), all.end(), disposition) - all.begin());
}

} // namespace

std::string scanResultGroupingKey(const ScanCandidate& candidate) {
    std::string key;
    key.reserve(128);
    appendScanResultGroupingKey(key, candidate, vellScanSelectionDisposition(candidate));
    return key;
}

void appendScanResultGroupingKey(std::string& key, const ScanCandidate& candidate,
                                 VellScanSelectionDisposition disposition) {
    // The finished text also becomes the card's id, so changing the order or spelling of the parts
    // changes the ids that callers see.
    key.append(toString(candidate.module)).append("|");
    key.append(toString(candidate.kind)).append("|");
    key.append(toString(candidate.safety)).append("|");
    key.append(toString(candidate.behavior)).append("|");
    key.append(toString(disposition));
    for (const auto& metadataKey : kGroupingMetadataKeys) {
        // The bar is written even when the value is absent, which keeps every part in its place:
        // provider "a" alone gives "|a|", source "a" alone gives "||a".
        key.append("|");
        if (const auto* value = metadataValue(candidate, metadataKey)) key.append(*value);
    }
    key.append("|");
    appendCandidateGroupKey(key, candidate);
}

VellScanSelectionDisposition ScanResultCardCollector::add(const ScanCandidate& candidate) {
    const auto disposition = vellScanSelectionDisposition(candidate);
    key_.clear();
    appendScanResultGroupingKey(key_, candidate, disposition);
    // The view goes through the transparent hash and equality, so the look-up builds no string.
    auto found = indexByKey_.find(std::string_view(key_));
    if (found == indexByKey_.end()) {
        // The map holds a position, not a pointer, because the vector may move its cards as it
        // grows. The size before push_back is the position the new card takes.
        found = indexByKey_.emplace(key_, cards_.size()).first;
        // The count starts at 0 because the shared code below counts the first finding like any
        // other.
        cards_.push_back(Card{&candidate, disposition, key_, 0, FindingNesting::Total(nesting_), nullptr});
    }
    // Taken only after a possible push_back, which could leave an earlier reference dangling.
    Card& card = cards_[found->second];
    card.count += 1;
    // Storage-map nodes, a map of the disk, count in no card.
    if (!isDiskMapNode(candidate)) card.bytes.add(added_);
    // Advances for storage-map nodes as well, since the nesting knows findings by their position
    // in the list.
    ++added_;
    // Keeps the first path met, which may come from a later finding than the one that names the
    // card. It points into the candidate, so nothing is copied until cards().
    if (!card.path && candidate.path) card.path = &*candidate.path;
    return disposition;
}

// Ends a walk: card keys are moved out and the collector is emptied, so a second call without new
// add() calls returns no cards.
std::vector<ScanResultGroup> ScanResultCardCollector::cards() {
    struct Sortable {
        ScanResultGroup group;
        int dispositionRank;
        std::string moduleTitle;
    };
    // A header over the cards adds each byte once, so a card counts only its findings that lie
    // inside no finding of any card (a folder's own children count with the folder's card).
    std::vector<std::size_t> kept;
    for (const auto& card : cards_) kept.insert(kept.end(), card.bytes.kept().begin(), card.bytes.kept().end());
    // The positions were joined card by card, not in list order: cards holding 0, 3 and 1, 2 give
    // 0, 3, 1, 2 before this sort.
    std::sort(kept.begin(), kept.end());
    const auto leftOut = nesting_.leftOut(kept);

    std::vector<Sortable> sortable;
    sortable.reserve(cards_.size());
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        auto& card = cards_[i];
        const ScanCandidate& first = *card.first;
        ScanResultGroup group{
            std::move(card.key),
            first.module,
            first.kind,
            first.safety,
            first.behavior,
            card.disposition,
            cardTitle(first, card.count, layout_),
            cardDetail(first, card.disposition),
            card.count,
            card.bytes.bytes(leftOut),
            card.path ? std::optional<std::string>(*card.path) : std::nullopt,
        };
        // The rank and module title are worked out once per card here, not again in every
        // comparison.
        sortable.push_back(Sortable{std::move(group), dispositionRank(card.disposition), std::string(title(first.module))});
    }
    cards_.clear();
    indexByKey_.clear();
    // Back to position 0, so that a new walk of the same list lines up with the nesting again.
    added_ = 0;

    const LocaleCollator collator(icu::Locale(systemFormattingLocaleIdentifier().c_str()),
                                  LocaleCollator::Sensitivity::ignoreCase);
    // Within one disposition and module, 900 bytes come before 400, and equal totals go by title.
    // Titles that the collator finds equal keep the order in which their cards were opened.
    std::stable_sort(sortable.begin(), sortable.end(), [&](const Sortable& a, const Sortable& b) {
        if (a.dispositionRank != b.dispositionRank) return a.dispositionRank < b.dispositionRank;
        if (a.moduleTitle != b.moduleTitle) return a.moduleTitle < b.moduleTitle; // code point order
        if (a.group.totalBytes != b.group.totalBytes) return a.group.totalBytes > b.group.totalBytes;
        return collator.compare(a.group.title, b.group.title) < 0;
    });

    std::vector<ScanResultGroup> result;
    result.reserve(sortable.size());
    for (auto& entry : sortable) result.push_back(std::move(entry.group));
    return result;
}

std::vector<ScanResultGroup> ScanResultGrouper::groups(const std::vector<ScanCandidate>& candidates) const {
    // Must be built from the very list walked below, and must outlive the collector, which holds
    // only a reference to it.
    const FindingNesting nesting(candidates);
    ScanResultCardCollector collector(nesting, layout);
    for (const auto& candidate : candidates) collector.add(candidate);
    return collector.cards();
}

void to_json(nlohmann::json& json, const ScanResultGroup& group) {
    json = nlohmann::json{
        {"id", group.id},
        {"module", group.module},
        {"kind", group.kind},
        {"safety", group.safety},
        {"behavior", group.behavior},
        {"disposition", group.disposition},
        {"title", group.title},
        {"detail", group.detail},
        {"count", group.count},
        {"totalBytes", group.totalBytes},
    };
    if (group.representativePath) json["representativePath"] = *group.representativePath;
}

void from_json(const nlohmann::json& json, ScanResultGroup& group) {
    // Filled aside and moved in at the end, so a missing or unfit member that throws leaves the
    // caller's group unchanged.
    ScanResultGroup decoded;
    decoded.id = requireMember<std::string>(json, "id");
    decoded.module = requireMember<CorvaneModule>(json, "module");
    decoded.kind = requireMember<CandidateKind>(json, "kind");
    decoded.safety = requireMember<SafetyClassification>(json, "safety");
    decoded.behavior = requireMember<RemovalBehavior>(json, "behavior");
    decoded.disposition = requireMember<VellScanSelectionDisposition>(json, "disposition");
    decoded.title = requireMember<std::string>(json, "title");
    decoded.detail = requireMember<std::string>(json, "detail");
    decoded.count = requireInt(json, "count");
    decoded.totalBytes = requireInt64(json, "totalBytes");
    decoded.representativePath = optionalMember<std::string>(json, "representativePath");
    group = std::move(decoded);
}

} // namespace corvane
