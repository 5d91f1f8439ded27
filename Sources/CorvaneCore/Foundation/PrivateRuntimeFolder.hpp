#pragma once

// The per-user folder for what must stay private while the programs run (the app's link socket,
// the sign-in hand-off page): "$XDG_RUNTIME_DIR/corvane" when that variable is absolute, else
// "corvane-<uid>" in the temporary folder (TMPDIR when absolute, else /tmp). Whoever uses it
// makes it 0700 and checks that it is a real folder of ours, closed to everyone else, first.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

std::filesystem::path privateRuntimeFolder(const std::map<std::string, std::string>& environment);
// privateRuntimeFolder() of this process's environment.
std::filesystem::path privateRuntimeFolder();

// Makes the folder (0700) when missing; a sentence naming it as `noun` ("the link folder") when it
// is a link, not a folder, not ours, or open to group or others; nothing when it is fit for use.
std::optional<std::string> preparePrivateRuntimeFolder(const std::filesystem::path& folder,
                                                       std::string_view noun = "private folder");

} // namespace corvane
