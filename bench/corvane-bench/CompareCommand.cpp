// corvane-bench compare FILE... [--discard FILE] [--action moveToTrash|removePermanently]
//
// Opens the files as one similar-image group in the compare model (three panes, 512-pixel
// thumbnails, the real loader and hasher, permanent deletion allowed), waits until the first
// window has loaded, optionally discards one file, and prints the items, the files left out of
// the comparison (with why), the keeper, the similarity label, the removal plan and the
// candidates it gives as JSON. Changes nothing.

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Review/SimilarImageReviewModel.hpp"

namespace corvane::bench {
namespace {

namespace fs = std::filesystem;

const char* comparePhaseName(SimilarImagePaneState::Phase phase) {
    switch (phase) {
    case SimilarImagePaneState::Phase::idle: return "idle";
    case SimilarImagePaneState::Phase::loading: return "loading";
    case SimilarImagePaneState::Phase::loaded: return "loaded";
    case SimilarImagePaneState::Phase::failed: return "failed";
    }
    return "?";
}

int runCompareCommand(const CommandArguments& arguments) {
    const std::string discard = arguments.value("--discard");
    const std::string actionText = arguments.value("--action");
    const auto action = actionText.empty() ? std::optional(FileRemovalAction::moveToTrash)
                                           : parseFileRemovalAction(actionText);
    const auto files = arguments.operands();
    if (files.empty()) throw UsageError("no file given");
    if (!action) throw UsageError("--action takes moveToTrash or removePermanently");
    SimilarImageGroup group;
    for (const auto& file : files) {
        auto metadata = FileSystemUtilities::metadata(file);
        if (!metadata) {
            std::cerr << "corvane-bench compare: cannot read " << shellQuoted(file) << "\n";
            return 1;
        }
        group.files.push_back(*metadata);
    }
    const auto hasher = std::make_shared<SimilarImagePerceptualHasher>();
    group.perceptualHash = hasher->perceptualHash(group.files.front().url).value_or(0);

    const auto start = std::chrono::steady_clock::now();
    auto loop = std::make_shared<CompareEventLoop>();
    SimilarImageReviewModel::Configuration configuration;
    configuration.thumbnailLoader = std::make_shared<ImageIOThumbnailLoader>();
    configuration.perceptualHasher = hasher;
    configuration.allowsPermanentDelete = true;
    std::shared_ptr<SimilarImageReviewModel> model;
    SimilarImageReviewModel::make(group, configuration, loop, [&](auto made) { model = std::move(made); });
    loop->runUntil([&] { return model && model->runningThumbnailLoads() == 0 && model->runningHashLoads() == 0; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!model) return 1;
    if (!discard.empty()) model->discard(FileSystemUtilities::standardizedPath(discard).string());

    nlohmann::json items = nlohmann::json::array();
    for (const auto& item : model->items()) {
        const auto pane = model->paneState(item.path);
        nlohmann::json row{{"sizeBytes", item.sizeBytes},
                           {"pixelWidth", item.pixelWidth},
                           {"pixelHeight", item.pixelHeight},
                           {"isPhotosLibraryAsset", item.isPhotosLibraryAsset},
                           {"pane", comparePhaseName(pane.phase)}};
        setByteTextMember(row, "path", item.path);
        setByteTextMember(row, "displayName", item.displayName);
        if (pane.phase == SimilarImagePaneState::Phase::failed) setByteTextMember(row, "message", pane.message);
        if (const auto hash = model->hashesByPath().find(item.path); hash != model->hashesByPath().end()) {
            row["perceptualHash"] = perceptualHashText(hash->second);
        }
        items.push_back(std::move(row));
    }
    nlohmann::json leftOut = nlohmann::json::array();
    for (const auto& file : model->leftOut()) {
        nlohmann::json row = nlohmann::json::object();
        setByteTextMember(row, "path", file.path);
        setByteTextMember(row, "message", file.message);
        leftOut.push_back(std::move(row));
    }
    nlohmann::json output{{"items", items},
                          {"leftOut", leftOut},
                          {"keepPath", nullptr},
                          {"recommendedKeepPath", nullptr},
                          {"keepRecommendationReasons", model->keepRecommendationReasons()},
                          {"similarityLabel", model->comparisonSimilarityLabel() ? nlohmann::json(*model->comparisonSimilarityLabel())
                                                                                 : nlohmann::json()},
                          {"reclaimableBytes", model->reclaimableBytes()}};
    if (const auto keep = model->keepPath()) setByteTextMember(output, "keepPath", *keep);
    if (const auto keep = model->recommendedKeepPath()) setByteTextMember(output, "recommendedKeepPath", *keep);
    const auto plan = model->confirmDeletion(*action);
    output["plan"] = nullptr;
    if (plan) {
        // The plan's own JSON, its paths written with their exact bytes.
        nlohmann::json planJson = *plan;
        setByteTextMember(planJson, "keptPath", plan->keptPath);
        setByteTextListMember(planJson, "removalPaths", plan->removalPaths);
        setByteTextListMember(planJson, "photosWorkflowOnlyPaths", plan->photosWorkflowOnlyPaths);
        output["plan"] = std::move(planJson);
    }
    output["candidates"] = plan ? nlohmann::json(model->removalCandidates(*plan)) : nlohmann::json::array();
    printJson(output);
    std::cerr << "compare: " << files.size() << " file(s), first window loaded in " << seconds << " s\n";
    return 0;
}

const bool compareRegistered = registerCommand(
    "compare",
    {"FILE...", {textOption("--discard", "FILE"), choiceOption("--action", {"moveToTrash", "removePermanently"})}},
    runCompareCommand);

} // namespace
} // namespace corvane::bench
