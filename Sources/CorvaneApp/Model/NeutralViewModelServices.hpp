#pragma once

// Stand-ins for the view model's collaborators whose subsystems have not landed: no items, no
// readings, nothing started, and plain sentences where a status line asks. Each is replaced by the
// real service when its subsystem lands; nothing here pretends that work was done.

#include "CorvaneApp/Model/ViewModelServices.hpp"

namespace corvane::app {

inline constexpr const char* realtimeProtectionNotAvailableMessage =
    "Real-time protection is not available in this build.";
inline constexpr const char* notificationsNotAvailableMessage = "Desktop notifications are not available in this build";

// Every service a neutral stand-in; fields left empty by a caller are filled from here too.
ViewModelServices neutralViewModelServices();
ViewModelServices withNeutralDefaults(ViewModelServices services);

} // namespace corvane::app
