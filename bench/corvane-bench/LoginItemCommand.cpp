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

int runLoginItemCommand(const CommandArguments& arguments) {
    const auto& operands = arguments.operands();
    const std::string verb = operands.size() == 1 ? operands.front() : std::string();
    if (verb != "install" && verb != "status" && verb != "remove") throw UsageError("say install, status or remove");
    const auto home = requireHome(arguments);
    const auto manager = MenuLoginItemManager::forPaths(home.paths, home.layout.kind());
    const std::string program = arguments.value("--program");
    if (verb == "install" && program.empty()) throw UsageError("install needs --program P");
    try {
        MenuLoginItemState state;
        if (verb == "install") {
            state = manager.install(program);
        } else if (verb == "status") {
            state = manager.status(program.empty() ? std::nullopt : std::optional<std::filesystem::path>(program));
        } else {
            state = manager.remove();
        }
        printJson(nlohmann::json(state), -1);
        return 0;
    } catch (const std::exception& error) {
        printJson(nlohmann::json{{"error", error.what()}}, -1);
        return 1;
    }
}

const bool loginItemRegistered = registerCommand(
    "login-item", {"install|status|remove", {homeOption(), textOption("--program", "P")}}, runLoginItemCommand);

} // namespace
} // namespace corvane::bench
