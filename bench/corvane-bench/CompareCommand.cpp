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
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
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

int runCompareCommand(const std::vector<std::string>& arguments) {
    const std::string discard = optionValue(arguments, "--discard");
    const std::string actionText = optionValue(arguments, "--action");
    const auto action = actionText.empty() ? std::optional(FileRemovalAction::moveToTrash)
                                           : parseFileRemovalAction(actionText);
    const auto files = positionalArguments(arguments);
    if (files.empty() || !action) {
        std::cerr << "usage: corvane-bench compare FILE... [--discard FILE] [--action moveToTrash|removePermanently]\n";
        return 2;
    }
    SimilarImageGroup group;
    for (const auto& file : files) {
        auto metadata = FileSystemUtilities::metadata(file);
        if (!metadata) {
            std::cerr << "compare: cannot read " << file << "\n";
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
        nlohmann::json row{{"path", item.path},
                           {"displayName", item.displayName},
                           {"sizeBytes", item.sizeBytes},
                           {"pixelWidth", item.pixelWidth},
                           {"pixelHeight", item.pixelHeight},
                           {"isPhotosLibraryAsset", item.isPhotosLibraryAsset},
                           {"pane", comparePhaseName(pane.phase)}};
        if (pane.phase == SimilarImagePaneState::Phase::failed) row["message"] = pane.message;
        if (const auto hash = model->hashesByPath().find(item.path); hash != model->hashesByPath().end()) {
            row["perceptualHash"] = perceptualHashText(hash->second);
        }
        items.push_back(std::move(row));
    }
    nlohmann::json leftOut = nlohmann::json::array();
    for (const auto& file : model->leftOut()) leftOut.push_back({{"path", file.path}, {"message", file.message}});
    nlohmann::json output{{"items", items},
                          {"leftOut", leftOut},
                          {"keepPath", model->keepPath() ? nlohmann::json(*model->keepPath()) : nlohmann::json()},
                          {"recommendedKeepPath",
                           model->recommendedKeepPath() ? nlohmann::json(*model->recommendedKeepPath()) : nlohmann::json()},
                          {"keepRecommendationReasons", model->keepRecommendationReasons()},
                          {"similarityLabel", model->comparisonSimilarityLabel() ? nlohmann::json(*model->comparisonSimilarityLabel())
                                                                                 : nlohmann::json()},
                          {"reclaimableBytes", model->reclaimableBytes()}};
    const auto plan = model->confirmDeletion(*action);
    output["plan"] = plan ? nlohmann::json(*plan) : nlohmann::json();
    output["candidates"] = plan ? nlohmann::json(model->removalCandidates(*plan)) : nlohmann::json::array();
    std::cout << output.dump(2) << "\n";
    std::cerr << "compare: " << files.size() << " file(s), first window loaded in " << seconds << " s\n";
    return 0;
}

const bool compareRegistered = registerCommand(
    "compare", "FILE... [--discard FILE] [--action moveToTrash|removePermanently]", runCompareCommand);

} // namespace
} // namespace corvane::bench
