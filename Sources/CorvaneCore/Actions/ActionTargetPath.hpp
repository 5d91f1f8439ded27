#pragma once

// Where a candidate's file action lands, and the path guards every file action passes.
//
// A candidate path is "~" (the home folder), "~/rest" (below it) or an absolute path; anything
// else (a relative path, "~user/...") is refused, since it would act relative to whatever folder
// the program happens to run in. The guards test two forms of the path: as written (standardized)
// and with its folders resolved, so "~/link-to-root/etc" or a folder link into /usr/bin cannot
// pass a test that only reads the text. The action itself then opens the resolved folder without
// following any link and works on the entry by name, so nothing swapped in after the test can
// redirect it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct ActionTarget {
    std::filesystem::path writtenPath;   // standardized absolute path, "~" expanded
    std::filesystem::path resolvedPath;  // the same with every folder above the item resolved

    // The item's own name: the last component of the written path.
    std::string name() const { return writtenPath.filename().string(); }
};

namespace ActionTargetPath {

inline constexpr std::string_view relativePathRefusal = "Skipped because file actions require an absolute path.";
inline constexpr std::string_view protectedRootRefusal =
    "Skipped because file actions cannot target a filesystem, volume, users, or home-directory root.";
inline constexpr std::string_view systemCriticalRefusal = "Skipped because the path is system critical.";
inline constexpr std::string_view symbolicLinkRefusal = "Skipped because file actions do not operate on symbolic links.";

// The target of a candidate path against the home folder; nothing for a path that is neither
// "~", "~/..." nor absolute.
std::optional<ActionTarget> resolve(std::string_view candidatePath, const std::filesystem::path& homeDirectory);

// The first refusal among: a protected root (either form, against the home folder as given and
// resolved), a system-critical location (either form), a symbolic link as the item itself.
// Nothing when the target passes.
std::optional<std::string> refusal(const ActionTarget& target, const std::filesystem::path& homeDirectory);

} // namespace ActionTargetPath

} // namespace corvane
