#pragma once

// The per-user folder for what must stay private while the programs run (the app's link socket,
// the sign-in hand-off page): "$XDG_RUNTIME_DIR/corvane" when that variable is absolute, else
// "corvane-<uid>" in the temporary folder (TMPDIR when absolute, else /tmp). Whoever uses it
// makes it 0700 and checks that it is a real folder of ours, closed to everyone else, first.

#include <filesystem>
#include <map>
#include <string>

namespace corvane {

std::filesystem::path privateRuntimeFolder(const std::map<std::string, std::string>& environment);
// privateRuntimeFolder() of this process's environment.
std::filesystem::path privateRuntimeFolder();

} // namespace corvane
