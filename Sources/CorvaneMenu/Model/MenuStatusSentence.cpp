#include "CorvaneMenu/Model/MenuStatusSentence.hpp"

namespace corvane::menu {

std::string menuStatusSentence(const std::vector<MenuAlertItem>& alerts, const std::string& lowStorageVolume) {
    if (alerts.empty()) return "All clear";
    std::string sentence;
    for (const auto& alert : alerts) {
        if (!sentence.empty()) sentence += "; ";
        sentence += alert.title;
        if (alert.kind == MenuAlertKind::lowStorage && !lowStorageVolume.empty()) sentence += " on " + lowStorageVolume;
    }
    return sentence;
}

} // namespace corvane::menu
