// corvane-bench cloud-action evict|delete --home DIR --path P --state S [--source X]
//                            [--eviction-supported B] [--trash-supported B] [--dry-run] [--confirmed]
// Builds one cloudFile candidate for P (absolute or "~/...") whose metadata holds the given cloud
// state, evidence source and provider flags (each left out when not given), hands it to the cloud
// eviction or deletion service of DIR as the home folder (deletion moves into DIR's Trash) and
// prints the result as JSON.

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Cloud/CloudDeletion.hpp"
#include "CorvaneCore/Cloud/CloudEviction.hpp"
#include "CorvaneCore/Foundation/CloudFileState.hpp"

namespace corvane::bench {
namespace {

std::vector<std::string> cloudActionStateNames() {
    std::vector<std::string> names;
    for (const auto state : allCloudFileStates()) names.emplace_back(toString(state));
    return names;
}

int runCloudActionCommand(const CommandArguments& arguments) {
    const auto& operands = arguments.operands();
    if (operands.size() != 1 || (operands[0] != "evict" && operands[0] != "delete")) throw UsageError("say evict or delete");
    const std::string& verb = operands[0];
    const auto home = requireHome(arguments).folder;
    const std::string path = arguments.value("--path");
    const std::string state = arguments.value("--state");

    ScanCandidate candidate;
    candidate.module = CorvaneModule::cloud;
    candidate.kind = CandidateKind::cloudFile;
    candidate.displayName = std::filesystem::path(path).filename().string();
    candidate.path = path;
    candidate.detectedAt = std::chrono::system_clock::now();
    candidate.metadata["cloudState"] = state;
    if (const auto source = arguments.value("--source"); !source.empty()) candidate.metadata["cloudStateSource"] = source;
    if (const auto flag = arguments.value("--eviction-supported"); !flag.empty()) candidate.metadata["evictionSupported"] = flag;
    if (const auto flag = arguments.value("--trash-supported"); !flag.empty()) candidate.metadata["providerTrashSupported"] = flag;
    const bool dryRun = arguments.has("--dry-run");
    const bool confirmed = arguments.has("--confirmed");

    const Json result = verb == "evict" ? Json(CloudEvictionService(home).evictLocalCopy(candidate, dryRun, confirmed))
                                            : Json(CloudDeletionService(home).deleteFromCloudAndLocal(candidate, dryRun, confirmed));
    printJson(result);
    return 0;
}

const bool cloudActionRegistered = registerCommand(
    "cloud-action",
    {"evict|delete",
     {homeOption(), required(textOption("--path", "P")), required(choiceOption("--state", cloudActionStateNames())), textOption("--source", "X"),
      choiceOption("--eviction-supported", {"true", "false"}), choiceOption("--trash-supported", {"true", "false"}),
      dryRunOption(), confirmedOption()}},
    runCloudActionCommand);

} // namespace
} // namespace corvane::bench
