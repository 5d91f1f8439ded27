#pragma once

// How a file the user wants gone is removed, and how a permanent removal is worded.
//
// The Trash is the default: a permanent removal happens only when the user chose it explicitly,
// otherwise the request is turned into a move to the Trash and the refusal is recorded. Items of
// the Photos library are never removed as files; they are routed to the Photos "Recently
// Deleted" workflow. Every decision is written into the candidate's metadata. Nothing here
// throws or touches the file system.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/EnumTable.hpp"
#include "CorvaneCore/Foundation/ScanRecords.hpp"

namespace corvane {

enum class FileRemovalAction { moveToTrash, removePermanently };

inline constexpr EnumTable<FileRemovalAction, 2> kFileRemovalActionNames{{{
    {FileRemovalAction::moveToTrash, "moveToTrash"},
    {FileRemovalAction::removePermanently, "removePermanently"},
}}};

std::string_view toString(FileRemovalAction action);
std::optional<FileRemovalAction> parseFileRemovalAction(std::string_view rawValue);
CORVANE_JSON_ENUM(FileRemovalAction, kFileRemovalActionNames)

// The texts of one removal: button, confirmation dialog, warning and why they were chosen.
struct FileDeletionLanguage {
    std::string actionTitle;
    std::string confirmationTitle;
    std::string warning;
    bool usesSecureDeleteLanguage = false;
    std::string technicalReason;

    bool operator==(const FileDeletionLanguage&) const = default;
};

void to_json(nlohmann::json& json, const FileDeletionLanguage& language);
void from_json(const nlohmann::json& json, FileDeletionLanguage& language);

// Modern storage (SSDs, copy-on-write file systems, snapshots, backups) can keep old blocks, so
// the secure-erase wording is used only when both the candidate and the file system vouch for it.
class FileDeletionLanguagePolicy {
public:
    FileDeletionLanguage language(const ScanCandidate& candidate, bool fileSystemSecureEraseCapable) const;
};

class FileRemovalPolicy {
public:
    // The candidate has a path, is not a Photos-library item ("photosLibrary" exactly "true") and
    // is a large file, duplicate, similar image, download or cloud file.
    bool supports(const ScanCandidate& candidate) const;

    // A copy of the candidate with the removal decided: behaviour set by the outcome (Trash,
    // permanent, refused permanent, Photos workflow, or unchanged for anything else) and the
    // decision merged over its metadata.
    ScanCandidate candidate(const ScanCandidate& candidate, FileRemovalAction action,
                            bool permanentDeleteExplicitlyChosen) const;
};

} // namespace corvane
