// corvane-bench login-item install|status|remove --home H [--program P]
//   Runs the menu-bar agent's login item manager on H as the home folder (launch agent file,
//   autostart entry and logs folder of H's paths) and prints the resulting state as JSON; status
//   judges against P when given.

#include <iostream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/MenuSupport/MenuLoginItem.hpp"

namespace corvane::bench {
namespace {

constexpr const char* loginItemUsage = "install|status|remove --home H [--program P]";

int loginItemFail(const std::string& message) {
    std::cerr << "corvane-bench login-item: " << message << "\nusage: corvane-bench login-item " << loginItemUsage << "\n";
    return 2;
}

int runLoginItemCommand(const std::vector<std::string>& arguments) {
    const std::string verb = arguments.empty() ? std::string() : arguments.front();
    const auto home = requireHome(arguments);
    const auto manager = MenuLoginItemManager::forPaths(home.paths, home.layout.kind());
    const std::string program = optionValue(arguments, "--program");
    try {
        MenuLoginItemState state;
        if (verb == "install") {
            if (program.empty()) return loginItemFail("install needs --program P");
            state = manager.install(program);
        } else if (verb == "status") {
            state = manager.status(program.empty() ? std::nullopt : std::optional<std::filesystem::path>(program));
        } else if (verb == "remove") {
            state = manager.remove();
        } else {
            return loginItemFail("install, status or remove?");
        }
        printJson(nlohmann::json(state), -1);
        return 0;
    } catch (const std::exception& error) {
        printJson(nlohmann::json{{"error", error.what()}}, -1);
        return 1;
    }
}

const bool loginItemRegistered = registerCommand("login-item", loginItemUsage, runLoginItemCommand);

} // namespace
} // namespace corvane::bench
