#include "CorvaneUI/Snapshot/SnapshotLists.hpp"

namespace corvane::ui {

std::vector<std::string> splitSnapshotList(std::string_view text) {
    std::vector<std::string> pieces;
    while (true) {
        const auto comma = text.find(',');
        if (const auto piece = text.substr(0, comma); !piece.empty()) pieces.emplace_back(piece);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return pieces;
}

std::vector<std::string> snapshotAppearances(const std::optional<std::string>& value) {
    if (!value) return {"light", "dark"};
    return splitSnapshotList(*value);
}

} // namespace corvane::ui
