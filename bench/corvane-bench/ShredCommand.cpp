// corvane-bench shred --home H [--passes 1|3] --add P... [--confirm P...]
//
// The shredder page's road without the page: adds every --add path to a queue in one call,
// confirms the rows of the --confirm paths, runs the confirmed rows through the shredder
// executor (1 MiB chunks, the built-in safety rules, H as home and only allowed root, the activity
// log of H's support folder, where the app and the menu-bar agent read it) and prints the queue
// message, each row's path, status and message, the batch
// summary and the run's seconds as JSON.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Actions/ShredQueue.hpp"
#include "CorvaneCore/Actions/ShredderExecutor.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Safety/SafetyRules.hpp"

namespace corvane::bench {
namespace {

namespace fs = std::filesystem;

int runShred(const CommandArguments& arguments) {
    const auto home = requireHome(arguments);
    const auto passes = arguments.value("--passes") == "3" ? 3 : 1;
    const auto added = arguments.values("--add");
    const fs::path homePath = FileSystemUtilities::standardizedPath(home.folder);
    ShredQueue queue;
    std::vector<fs::path> urls(added.begin(), added.end());
    const std::string message = queue.addFiles(urls);
    for (const auto& confirmed : arguments.values("--confirm")) {
        const auto wanted = FileSystemUtilities::standardizedPath(confirmed);
        for (const auto& item : queue.items()) {
            if (FileSystemUtilities::standardizedPath(item.url) == wanted) queue.confirm(item.id);
        }
    }

    const ShredderExecutor executor(passes == 1 ? ShredPassPlan::singleRandom() : ShredPassPlan::threePassPattern(),
                                    ActivityStore(home.paths.defaultActivityURL()),
                                    SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), homePath),
                                    std::vector<fs::path>{homePath}, homePath);
    const auto start = std::chrono::steady_clock::now();
    std::string summary;
    if (auto run = queue.beginRun()) {
        const auto batch = executor.shred(run->requests, false, nullptr,
                                          [&](const ShredProgress& progress) { queue.applyProgress(*run, progress); });
        queue.applyResults(*run, batch);
        summary = batch.summaryMessage();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    nlohmann::json rows = nlohmann::json::array();
    for (const auto& item : queue.items()) {
        nlohmann::json row{{"status", std::string(toString(item.status))}};
        setByteTextMember(row, "path", item.url.string());
        setByteTextMember(row, "message", item.message.value_or(""));
        rows.push_back(std::move(row));
    }
    nlohmann::json output{{"rows", rows}, {"seconds", seconds}};
    setByteTextMember(output, "queueMessage", message);
    setByteTextMember(output, "summary", summary);
    printJson(output);
    std::cerr << "shred: " << queue.items().size() << " row(s) in " << seconds << " s\n";
    return 0;
}

const bool shredRegistered = registerCommand(
    "shred",
    {"", {homeOption(), choiceOption("--passes", {"1", "3"}), required(listOption("--add", "P")), listOption("--confirm", "P")}},
    runShred);

} // namespace
} // namespace corvane::bench
