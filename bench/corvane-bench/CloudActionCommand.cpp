// corvane-bench cloud-action evict|delete --home DIR --path P --state S [--source X]
//                            [--eviction-supported B] [--trash-supported B] [--dry-run] [--confirmed]
// Builds one cloudFile candidate for P (absolute or "~/...") whose metadata holds the given cloud
// state, evidence source and provider flags (each left out when not given), hands it to the cloud
// eviction or deletion service of DIR as the home folder (deletion moves into DIR's Trash) and
// prints the result as JSON.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Cloud/CloudDeletion.hpp"
#include "CorvaneCore/Cloud/CloudEviction.hpp"

namespace corvane::bench {
namespace {

constexpr const char* cloudActionUsage =
    "evict|delete --home DIR --path P --state S [--source X] [--eviction-supported B] [--trash-supported B] "
    "[--dry-run] [--confirmed]";

int cloudActionUsageError(const std::string& message) {
    std::cerr << "corvane-bench cloud-action: " << message << "\nusage: corvane-bench cloud-action " << cloudActionUsage
              << "\n";
    return 2;
}

int runCloudActionCommand(const std::vector<std::string>& arguments) {
    const auto has = [&](const char* flag) { return std::find(arguments.begin(), arguments.end(), flag) != arguments.end(); };
    // The verb comes first: the shared positional lookup would take a flag's neighbour for its value.
    const std::string verb = arguments.empty() ? std::string() : arguments.front();
    if (verb != "evict" && verb != "delete") return cloudActionUsageError("say evict or delete first");
    const auto home = requireHome(arguments).folder;
    const std::string path = optionValue(arguments, "--path");
    if (path.empty()) return cloudActionUsageError("--path is required");
    const std::string state = optionValue(arguments, "--state");
    if (state.empty()) return cloudActionUsageError("--state is required");

    ScanCandidate candidate;
    candidate.module = CorvaneModule::cloud;
    candidate.kind = CandidateKind::cloudFile;
    candidate.displayName = std::filesystem::path(path).filename().string();
    candidate.path = path;
    candidate.detectedAt = std::chrono::system_clock::now();
    candidate.metadata["cloudState"] = state;
    if (const auto source = optionValue(arguments, "--source"); !source.empty()) candidate.metadata["cloudStateSource"] = source;
    if (const auto flag = optionValue(arguments, "--eviction-supported"); !flag.empty()) candidate.metadata["evictionSupported"] = flag;
    if (const auto flag = optionValue(arguments, "--trash-supported"); !flag.empty()) candidate.metadata["providerTrashSupported"] = flag;
    const bool dryRun = has("--dry-run");
    const bool confirmed = has("--confirmed");

    const Json result = verb == "evict" ? Json(CloudEvictionService(home).evictLocalCopy(candidate, dryRun, confirmed))
                                            : Json(CloudDeletionService(home).deleteFromCloudAndLocal(candidate, dryRun, confirmed));
    printJson(result);
    return 0;
}

const bool cloudActionRegistered = registerCommand("cloud-action", cloudActionUsage, runCloudActionCommand);

} // namespace
} // namespace corvane::bench
