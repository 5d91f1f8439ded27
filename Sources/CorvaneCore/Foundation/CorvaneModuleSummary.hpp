#pragma once

// The one-line summary that tiles and hints show for a care module ("Caches, logs, trash, mail,
// dev debris."), defined beside the titles in CorvaneModule.cpp. Modules without a summary of their
// own give their title. The guard module reads its privacy variant in an edition without the
// malware scanner. Declared apart from CorvaneModule.hpp, which nearly every source includes, so
// the few readers of a summary are the only ones that depend on it.

#include <string_view>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"

namespace corvane {

// Asks the running program's edition (CorvaneDistributionPolicy::current()) each time.
std::string_view shortSummary(CorvaneModule module);
std::string_view shortSummary(CorvaneModule module, const CorvaneDistributionPolicy& policy);

} // namespace corvane
