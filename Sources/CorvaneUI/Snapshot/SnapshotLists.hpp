#pragma once

// The snapshot runs' shared reading of their environment lists (the app's harness, the menu-bar
// agent's and the widget's captures): "light,dark" and the like, split at commas.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::ui {

// The non-empty pieces between commas, in order ("a,,b," gives a and b); nothing is trimmed.
std::vector<std::string> splitSnapshotList(std::string_view text);
// CORVANE_SNAPSHOT_APPEARANCES: unset gives light then dark; set, its pieces (possibly none).
std::vector<std::string> snapshotAppearances(const std::optional<std::string>& value);

} // namespace corvane::ui
