/*
 * Decides how a file candidate is to be removed and which words describe that removal. A request
 * first passes the support check; refused candidates come back with the refusal recorded, and
 * supported ones are prepared either for the Trash or for permanent removal. Permanent requests
 * take their wording from the language policy and need a separate flag for the user's explicit
 * choice. The input candidate is left as it was, and the outcome travels in the returned copy's
 * removal behaviour and metadata.
 */
#include "CorvaneCore/Files/FileRemovalPolicy.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/MetadataText.hpp"

namespace corvane {

std::string_view toString(FileRemovalAction action) { return kFileRemovalActionNames.name(action); }

std::optional<FileRemovalAction> parseFileRemovalAction(std::string_view rawValue) {
    return kFileRemovalActionNames.parse(rawValue);
}

// The member names must match those read in from_json, or a stored text would not decode again.
void to_json(nlohmann::json& json, const FileDeletionLanguage& language) {
    json = nlohmann::json{
        {"actionTitle", language.actionTitle},
        {"confirmationTitle", language.confirmationTitle},
        {"warning", language.warning},
        {"usesSecureDeleteLanguage", language.usesSecureDeleteLanguage},
        {"technicalReason", language.technicalReason},
    };
}

// All members are decoded into a local value first, so an exception part-way through leaves the
// caller's object unchanged.
void from_json(const nlohmann::json& json, FileDeletionLanguage& language) {
    FileDeletionLanguage decoded;
    decoded.actionTitle = requireMember<std::string>(json, "actionTitle");
    decoded.confirmationTitle = requireMember<std::string>(json, "confirmationTitle");
    decoded.warning = requireMember<std::string>(json, "warning");
    decoded.usesSecureDeleteLanguage = requireMember<bool>(json, "usesSecureDeleteLanguage");
    decoded.technicalReason = requireMember<std::string>(json, "technicalReason");
    language = std::move(decoded);
}

// Picks between two fixed sets of texts, with only the display name filled in. The secure wording
// needs both the capability argument and the candidate's own metadata flag; if either is missing,
// the cautious wording is used.
FileDeletionLanguage FileDeletionLanguagePolicy::language(const ScanCandidate& candidate,
                                                          bool fileSystemSecureEraseCapable) const {
    if (fileSystemSecureEraseCapable && hasMetadataValue(candidate, "secureDeleteTechnicallyAccurate", "true")) {
        return FileDeletionLanguage{
            "Secure Delete",
            "Securely delete " + candidate.displayName + "?",
            "This operation is intended for storage where overwrite-based secure deletion is technically supported.",
            true,
            "The candidate and file system both report overwrite-based secure deletion support.",
        };
    }
    // The flag in this result is false, and candidate() copies it into
    // "secureDeleteLanguageAllowed", so the stored metadata agrees with the texts shown.
    return FileDeletionLanguage{
        "Permanent Delete",
        "Permanently delete " + candidate.displayName + "?",
        "This bypasses Trash. On APFS, SSDs, snapshots, or backed-up volumes, Corvane cannot promise "
        "unrecoverable secure deletion.",
        false,
        "Corvane labels this as permanent deletion because modern macOS storage can prevent guaranteed secure "
        "erase semantics.",
    };
}

// The Photos marker is tested before the kind, so a library item is refused even when its kind,
// such as similarImage, is on the list. A new candidate kind is unsupported until it is added to
// the switch.
bool FileRemovalPolicy::supports(const ScanCandidate& candidate) const {
    if (!candidate.path || hasMetadataValue(candidate, "photosLibrary", "true")) return false;
    switch (candidate.kind) {
    case CandidateKind::largeFile:
    case CandidateKind::duplicateFile:
    case CandidateKind::similarImage:
    case CandidateKind::download:
    case CandidateKind::cloudFile:
        return true;
    default:
        return false;
    }
}

// The order of the branches matters: unsupported candidates leave first, then Trash requests, so
// the code after those two handles only permanent removals of supported files.
ScanCandidate FileRemovalPolicy::candidate(const ScanCandidate& candidate, FileRemovalAction action,
                                           bool permanentDeleteExplicitlyChosen) const {
    // The requested action is recorded where it was not carried out as asked, which lets a reader
    // compare the request with the outcome.
    const std::string requested(toString(action));
    if (!supports(candidate)) {
        // supports() returns false for every Photos item, so this branch catches them all,
        // including one without a path. They are set to unsupported and given the Photos workflow,
        // while other refused candidates keep the removal behaviour they came with.
        if (hasMetadataValue(candidate, "photosLibrary", "true")) {
            return candidate.replacing(std::nullopt, RemovalBehavior::unsupported, std::nullopt,
                                       Metadata{
                                           {"fileRemovalSupported", "false"},
                                           {"requestedFileRemovalAction", requested},
                                           {"directFileRemovalBlockedReason", "photos-recently-deleted-required"},
                                           {"photosRemovalWorkflow", "photos-recently-deleted"},
                                       });
        }
        // The empty second argument leaves the removal behaviour alone; only the two metadata
        // entries are added.
        return candidate.replacing(std::nullopt, std::nullopt, std::nullopt,
                                   Metadata{
                                       {"fileRemovalSupported", "false"},
                                       {"requestedFileRemovalAction", requested},
                                   });
    }

    // The explicit-choice flag is not consulted here. A Trash request made with the flag set to
    // true still records "permanentDeleteExplicitlyChosen" as "false", because nothing permanent
    // was chosen.
    if (action == FileRemovalAction::moveToTrash) {
        return candidate.replacing(std::nullopt, RemovalBehavior::moveToTrash, std::nullopt,
                                   Metadata{
                                       {"fileRemovalSupported", "true"},
                                       {"fileRemovalAction", "moveToTrash"},
                                       {"trashBypass", "false"},
                                       {"permanentDeleteExplicitlyChosen", "false"},
                                       {"deletionActionLabel", "Move to Trash"},
                                       {"secureDeleteLanguageAllowed", "false"},
                                   });
    }

    // Prepared removals never claim a secure erase: the file system is declared not capable.
    const FileDeletionLanguage wording = FileDeletionLanguagePolicy().language(candidate, false);
    // Both outcomes below use the "Permanent Delete" wording, since the capability was passed as
    // false. Only the confirmed one sets removePermanently and stores the warning; the other
    // stores "requires-explicit-user-choice" as the reason it was held back.
    if (permanentDeleteExplicitlyChosen) {
        return candidate.replacing(std::nullopt, RemovalBehavior::removePermanently, std::nullopt,
                                   Metadata{
                                       {"fileRemovalSupported", "true"},
                                       {"fileRemovalAction", "removePermanently"},
                                       {"trashBypass", "true"},
                                       {"permanentDeleteExplicitlyChosen", "true"},
                                       {"deletionActionLabel", wording.actionTitle},
                                       {"secureDeleteLanguageAllowed", metadataFlag(wording.usesSecureDeleteLanguage)},
                                       {"deletionWarning", wording.warning},
                                       {"deletionLanguageReason", wording.technicalReason},
                                   });
    }
    // Without the user's explicit choice a permanent removal falls back to the Trash.
    return candidate.replacing(std::nullopt, RemovalBehavior::moveToTrash, std::nullopt,
                               Metadata{
                                   {"fileRemovalSupported", "true"},
                                   {"fileRemovalAction", "moveToTrash"},
                                   {"requestedFileRemovalAction", requested},
                                   {"trashBypass", "false"},
                                   {"permanentDeleteExplicitlyChosen", "false"},
                                   {"permanentDeleteBlockedReason", "requires-explicit-user-choice"},
                                   {"deletionActionLabel", wording.actionTitle},
                                   {"secureDeleteLanguageAllowed", metadataFlag(wording.usesSecureDeleteLanguage)},
                                   {"deletionLanguageReason", wording.technicalReason},
                               });
}

} // namespace corvane
