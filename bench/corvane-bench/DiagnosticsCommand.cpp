// corvane-bench diagnostics --home DIR --out DIR
// Builds the support diagnostics bundle from the stores of DIR's support folder (settings,
// activity, action audit, protection state, network throughput history) and the running system,
// exports it into the --out folder and prints the written file's path; the time taken goes to
// stderr. Exit status 1 when the export fails.

#include <chrono>
#include <iostream>

#include "BenchCommand.hpp"
#include "CorvaneCore/Insights/SupportDiagnostics.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"

namespace corvane::bench {
namespace {

int runDiagnosticsCommand(const CommandArguments& arguments) {
    const std::string outOption = arguments.value("--out");
    const auto home = requireHome(arguments);
    const CorvanePaths& paths = home.paths;

    SupportDiagnosticsEnvironment environment = SupportDiagnosticsEnvironment::current();
    environment.homeDirectory = home.folder;
    environment.monitorSources = SystemMonitorSources{};
    environment.monitorSources.malwareDatabase = MalwareDatabaseStore::atDefaultLocation(paths);
    const SupportDiagnosticsBuilder builder(
        SettingsStore(paths.defaultSettingsURL(), home.layout.kind()), ActivityStore(paths.defaultActivityURL()),
        ActionAuditStore(paths.defaultActionAuditURL()), ProtectionStateStore{paths.defaultProtectionStateURL()},
        NetworkThroughputHistoryStore::agentStore(paths.defaultNetworkThroughputHistoryURL()), environment);

    const auto started = std::chrono::steady_clock::now();
    // A bundle that cannot be written throws: main names the step and the file, as for any store.
    const auto file = builder.exportBundle(std::filesystem::absolute(outOption), std::chrono::system_clock::now());
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::cout << file.string() << "\n";
    std::cerr << "diagnostics: " << elapsed << " ms\n";
    return 0;
}

const bool diagnosticsRegistered = registerCommand(
    "diagnostics", {"", {homeOption(), required(textOption("--out", "DIR"))}}, runDiagnosticsCommand);

} // namespace
} // namespace corvane::bench
