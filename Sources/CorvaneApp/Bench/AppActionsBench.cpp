// corvane-app-actions-bench: moves the files <folder>/f00000 ... to the Trash through the app's
// view model, as a section's "Clean safe items" does (one confirmation token per file, a fresh
// action executor, the batch on the worker, one activity write), and times it from the call to
// the published results. The view model's home, and so its Trash and stores, is --home.
//
//   corvane-app-actions-bench --home DIR --folder DIR --count N
//
// Prints one JSON object: seconds, completed, skipped, failed.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

int main(int argc, char** argv) {
    using namespace corvane;
    using namespace corvane::app;
    QCoreApplication application(argc, argv);

    std::filesystem::path home;
    std::filesystem::path folder;
    long count = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--home") home = value;
        else if (option == "--folder") folder = value;
        else if (option == "--count") count = std::strtol(value.c_str(), nullptr, 10);
        else {
            std::fprintf(stderr, "Unknown option: %s\n", option.c_str());
            return 2;
        }
    }
    if (home.empty() || folder.empty() || count <= 0 || count > 1'000'000) {
        std::fprintf(stderr, "usage: corvane-app-actions-bench --home DIR --folder DIR --count N\n");
        return 2;
    }

    ViewModelContext context;
    context.paths = CorvanePaths(home);
    CorvaneViewModel model(std::move(context));

    std::vector<ScanCandidate> candidates;
    candidates.reserve(static_cast<std::size_t>(count));
    for (long index = 0; index < count; ++index) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05ld", index);
        ScanCandidate candidate;
        candidate.kind = CandidateKind::userCache;
        candidate.displayName = name;
        candidate.path = (folder / name).string();
        candidate.sizeBytes = 1;
        candidate.safety = SafetyClassification::safeDefault;
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidates.push_back(std::move(candidate));
    }

    QElapsedTimer timer;
    QObject::connect(&model, &CorvaneViewModel::actionsFinished, &application, &QCoreApplication::quit);
    timer.start();
    model.executeCandidates(candidates, "bench cleanup action(s)", false, false);
    if (model.isExecutingActions()) application.exec();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    long completed = 0, skipped = 0, failed = 0;
    for (const auto& result : model.actionExecutionResults()) {
        completed += result.status == ActionExecutionStatus::completed;
        skipped += result.status == ActionExecutionStatus::skipped;
        failed += result.status == ActionExecutionStatus::failed;
    }
    std::printf("{\"seconds\": %.6f, \"completed\": %ld, \"skipped\": %ld, \"failed\": %ld}\n", seconds, completed,
                skipped, failed);
    return failed == 0 && skipped == 0 ? 0 : 1;
}
