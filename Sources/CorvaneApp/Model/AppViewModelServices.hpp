#pragma once

// The app's own collaborators for the view model: the real service of each subsystem that has
// one, the neutral stand-in for the rest. The entry builds them once, from the user's paths and
// the environment it read; tests build their own.

#include <map>
#include <string>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"

namespace corvane::app {

ViewModelServices appViewModelServices(const CorvanePaths& paths, const std::map<std::string, std::string>& environment);

} // namespace corvane::app
