#include "CorvaneApp/Model/AppViewModelServices.hpp"

#include "CorvaneApp/Model/NeutralViewModelServices.hpp"

namespace corvane::app {

ViewModelServices appViewModelServices(const CorvanePaths& paths, const std::map<std::string, std::string>& environment) {
    (void)paths;
    (void)environment;
    ViewModelServices services;
    // One line per subsystem that has landed its service; the rest stay neutral.
    return withNeutralDefaults(std::move(services));
}

} // namespace corvane::app
