#pragma once

// The tray's one sentence of what stands, beside the product's name in its tooltip: "All clear"
// without an alert; else each standing alert's title in the policy's order, joined by "; ", with
// low storage naming its volume ("Low storage on /home").

#include <string>
#include <vector>

#include "CorvaneCore/MenuSupport/MenuAlerts.hpp"

namespace corvane::menu {

std::string menuStatusSentence(const std::vector<MenuAlertItem>& alerts, const std::string& lowStorageVolume);

} // namespace corvane::menu
