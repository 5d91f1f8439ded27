/*
 * Pins the wording shown for a deletion and the decision that turns a requested removal into a
 * prepared candidate. The language policy picks between secure and permanent wording. The removal
 * policy checks whether a candidate is supported, then returns one with a new behavior and with
 * its decision written into the metadata as strings. That metadata is merged into what the
 * candidate already carried, so a candidate can be decided more than once and older keys can
 * outlive a later decision.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Files/FileRemovalPolicy.hpp"

namespace corvane {
namespace {

// Builds a finding that passes every support check by default, so a test changes only the part it
// is about. The behavior starts as revealOnly, which makes a switch to moveToTrash,
// removePermanently or unsupported visible in the result.
ScanCandidate fileFinding(CandidateKind kind = CandidateKind::largeFile, Metadata metadata = {}) {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::files;
    candidate.kind = kind;
    candidate.displayName = "Report.pdf";
    candidate.path = "~/Documents/Report.pdf";
    candidate.behavior = RemovalBehavior::revealOnly;
    candidate.metadata = std::move(metadata);
    return candidate;
}

const std::string kPermanentWarning = "This bypasses Trash. On APFS, SSDs, snapshots, or backed-up volumes, Corvane "
                                      "cannot promise unrecoverable secure deletion.";
const std::string kPermanentReason = "Corvane labels this as permanent deletion because modern macOS storage can "
                                     "prevent guaranteed secure erase semantics.";

TEST(FileDeletionLanguagePolicy, SecureWordingNeedsBothTheCandidateAndTheFileSystem) {
    // An empty accurate means the metadata key is left out altogether, which is a different input
    // from a key with some other value.
    struct Case {
        std::optional<std::string> accurate;
        bool capable;
        bool secure;
    };
    // Secure wording needs the exact text "true" on the candidate and a capable file system. The
    // first row has both; the second loses the file system, the third the key. "TRUE" and "yes"
    // fail even with a capable file system, because the match is case-sensitive and knows no
    // synonyms.
    const Case cases[] = {
        {"true", true, true}, {"true", false, false}, {std::nullopt, true, false},
        {"TRUE", true, false}, {"yes", true, false},
    };
    for (const auto& c : cases) {
        Metadata metadata;
        if (c.accurate) metadata["secureDeleteTechnicallyAccurate"] = *c.accurate;
        const auto language = FileDeletionLanguagePolicy().language(fileFinding(CandidateKind::largeFile, metadata), c.capable);
        EXPECT_EQ(language.usesSecureDeleteLanguage, c.secure) << c.accurate.value_or("<none>") << " " << c.capable;
        // Both branches compare the whole record, so title, question, warning, flag and reason
        // must change together. A secure title next to the permanent warning would fail here.
        if (c.secure) {
            EXPECT_EQ(language, (FileDeletionLanguage{
                                    "Secure Delete", "Securely delete Report.pdf?",
                                    "This operation is intended for storage where overwrite-based secure deletion is "
                                    "technically supported.",
                                    true, "The candidate and file system both report overwrite-based secure deletion support."}));
        } else {
            EXPECT_EQ(language, (FileDeletionLanguage{"Permanent Delete", "Permanently delete Report.pdf?", kPermanentWarning,
                                                      false, kPermanentReason}));
        }
    }
}

TEST(FileDeletionLanguagePolicy, RoundTripsThroughJsonAndRefusesMissingKeys) {
    const auto language = FileDeletionLanguagePolicy().language(fileFinding(), false);
    const nlohmann::json json = language;
    EXPECT_EQ(json.get<FileDeletionLanguage>(), language);
    // Erasing one key from otherwise valid JSON shows that decoding throws instead of filling in
    // an empty warning. The cast to void drops the value, since only the throw matters.
    auto missing = json;
    missing.erase("warning");
    EXPECT_ANY_THROW((void)missing.get<FileDeletionLanguage>());
}

TEST(FileRemovalPolicy, SupportsOnlyFileKindsWithAPathOutsidePhotos) {
    struct Case {
        CandidateKind kind;
        bool hasPath;
        std::optional<std::string> photos;
        bool supported;
    };
    // The first five rows are the accepted kinds, each with a path and no Photos mark. The rest
    // break one condition at a time: a cache kind, a missing path, then photosLibrary set to
    // "true". As with the secure wording, only that exact text counts, so "TRUE" and "yes" leave
    // the image supported.
    const Case cases[] = {
        {CandidateKind::largeFile, true, std::nullopt, true},
        {CandidateKind::duplicateFile, true, std::nullopt, true},
        {CandidateKind::similarImage, true, std::nullopt, true},
        {CandidateKind::download, true, std::nullopt, true},
        {CandidateKind::cloudFile, true, std::nullopt, true},
        {CandidateKind::userCache, true, std::nullopt, false},
        {CandidateKind::largeFile, false, std::nullopt, false},
        {CandidateKind::similarImage, true, "true", false},
        {CandidateKind::similarImage, true, "TRUE", true},
        {CandidateKind::similarImage, true, "yes", true},
    };
    for (const auto& c : cases) {
        auto candidate = fileFinding(c.kind);
        if (!c.hasPath) candidate.path.reset();
        if (c.photos) candidate.metadata["photosLibrary"] = *c.photos;
        EXPECT_EQ(FileRemovalPolicy().supports(candidate), c.supported)
            << toString(c.kind) << " path=" << c.hasPath << " photos=" << c.photos.value_or("<none>");
    }
}

TEST(FileRemovalPolicy, DecidesEachOutcomeAndRecordsIt) {
    // The written field holds the metadata expected after the call, apart from the "keep" entry
    // that the loop adds. In the photos row it also repeats photosLibrary, which comes from the
    // input and not from the decision.
    struct Case {
        const char* name;
        ScanCandidate input;
        FileRemovalAction action;
        bool explicitChoice;
        RemovalBehavior behavior;
        Metadata written;
    };
    const Metadata prior{{"keep", "me"}};
    auto photos = fileFinding(CandidateKind::similarImage, {{"keep", "me"}, {"photosLibrary", "true"}});
    auto cache = fileFinding(CandidateKind::userCache, prior);
    // An explicit choice matters only for permanent removal: the second row sets it, yet still
    // records permanentDeleteExplicitlyChosen as "false" because the action is Trash. Without that
    // choice a permanent request falls back to Trash, and the original request is kept under
    // requestedFileRemovalAction with the reason for the block. Unsupported input gets no
    // fileRemovalAction key at all. A Photos item then becomes unsupported, while the cache item
    // keeps its revealOnly behavior.
    const Case cases[] = {
        {"trash", fileFinding(CandidateKind::largeFile, prior), FileRemovalAction::moveToTrash, false,
         RemovalBehavior::moveToTrash,
         {{"fileRemovalSupported", "true"},
          {"fileRemovalAction", "moveToTrash"},
          {"trashBypass", "false"},
          {"permanentDeleteExplicitlyChosen", "false"},
          {"deletionActionLabel", "Move to Trash"},
          {"secureDeleteLanguageAllowed", "false"}}},
        {"trash even when chosen", fileFinding(CandidateKind::download, prior), FileRemovalAction::moveToTrash, true,
         RemovalBehavior::moveToTrash,
         {{"fileRemovalSupported", "true"},
          {"fileRemovalAction", "moveToTrash"},
          {"trashBypass", "false"},
          {"permanentDeleteExplicitlyChosen", "false"},
          {"deletionActionLabel", "Move to Trash"},
          {"secureDeleteLanguageAllowed", "false"}}},
        {"permanent", fileFinding(CandidateKind::largeFile, prior), FileRemovalAction::removePermanently, true,
         RemovalBehavior::removePermanently,
         {{"fileRemovalSupported", "true"},
          {"fileRemovalAction", "removePermanently"},
          {"trashBypass", "true"},
          {"permanentDeleteExplicitlyChosen", "true"},
          {"deletionActionLabel", "Permanent Delete"},
          {"secureDeleteLanguageAllowed", "false"},
          {"deletionWarning", kPermanentWarning},
          {"deletionLanguageReason", kPermanentReason}}},
        {"refused permanent", fileFinding(CandidateKind::largeFile, prior), FileRemovalAction::removePermanently, false,
         RemovalBehavior::moveToTrash,
         {{"fileRemovalSupported", "true"},
          {"fileRemovalAction", "moveToTrash"},
          {"requestedFileRemovalAction", "removePermanently"},
          {"trashBypass", "false"},
          {"permanentDeleteExplicitlyChosen", "false"},
          {"permanentDeleteBlockedReason", "requires-explicit-user-choice"},
          {"deletionActionLabel", "Permanent Delete"},
          {"secureDeleteLanguageAllowed", "false"},
          {"deletionLanguageReason", kPermanentReason}}},
        {"photos", photos, FileRemovalAction::removePermanently, true, RemovalBehavior::unsupported,
         {{"photosLibrary", "true"},
          {"fileRemovalSupported", "false"},
          {"requestedFileRemovalAction", "removePermanently"},
          {"directFileRemovalBlockedReason", "photos-recently-deleted-required"},
          {"photosRemovalWorkflow", "photos-recently-deleted"}}},
        {"other", cache, FileRemovalAction::moveToTrash, false, RemovalBehavior::revealOnly,
         {{"fileRemovalSupported", "false"}, {"requestedFileRemovalAction", "moveToTrash"}}},
    };
    for (const auto& c : cases) {
        const auto result = FileRemovalPolicy().candidate(c.input, c.action, c.explicitChoice);
        // Every input carries "keep", so adding it to each expected map proves that the policy
        // merges its keys into the existing metadata. Comparing the full maps also catches a stray
        // key, such as a deletionWarning on a plain Trash move.
        Metadata expected = c.written;
        expected["keep"] = "me";
        EXPECT_EQ(result.behavior, c.behavior) << c.name;
        EXPECT_EQ(result.metadata, expected) << c.name;
        // The decision may change behavior and metadata only. The id has to survive so that the
        // prepared candidate can still be matched to the finding it came from.
        EXPECT_EQ(result.id, c.input.id) << c.name;
        EXPECT_EQ(result.safety, c.input.safety) << c.name;
        EXPECT_EQ(result.reason, c.input.reason) << c.name;
    }
}

TEST(FileRemovalPolicy, SecureClaimOnTheCandidateNeverReachesAPreparedRemoval) {
    // This mark would allow secure wording if the file system were reported as capable.
    // candidate() has no parameter for that, and the expected labels are those of a file system
    // that is not capable.
    const auto candidate = fileFinding(CandidateKind::largeFile, {{"secureDeleteTechnicallyAccurate", "true"}});
    const auto result = FileRemovalPolicy().candidate(candidate, FileRemovalAction::removePermanently, true);
    EXPECT_EQ(result.metadata.at("deletionActionLabel"), "Permanent Delete");
    EXPECT_EQ(result.metadata.at("secureDeleteLanguageAllowed"), "false");
}

TEST(FileRemovalPolicy, NewDecisionReplacesAnOlderOne) {
    const auto first = FileRemovalPolicy().candidate(fileFinding(), FileRemovalAction::removePermanently, true);
    // The first result is fed back in, so its metadata already says trashBypass "true" and
    // removePermanently. The second decision must overwrite both. Because the old warning stays, a
    // reader should take the outcome from fileRemovalAction or behavior and not from the presence
    // of deletionWarning.
    const auto second = FileRemovalPolicy().candidate(first, FileRemovalAction::moveToTrash, false);
    EXPECT_EQ(second.behavior, RemovalBehavior::moveToTrash);
    EXPECT_EQ(second.metadata.at("trashBypass"), "false");
    EXPECT_EQ(second.metadata.at("fileRemovalAction"), "moveToTrash");
    // Keys the new outcome does not write keep their older value.
    EXPECT_EQ(second.metadata.at("deletionWarning"), kPermanentWarning);
}

} // namespace
} // namespace corvane
