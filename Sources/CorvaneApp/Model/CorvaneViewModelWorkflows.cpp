// Findings that need more than a confirmation: the place where the user can act on them (a
// settings pane, a guided tool narrowing a module screen, the file manager), the launch of a
// catalogue tool, and the similar-image compare sheet whose confirmed removal becomes a batch for
// the batch alert.
//
// On this platform a System Settings address of the other platform opens nowhere, so the
// workspace answers false and the written instruction is shown; "Opened ..." is only ever said
// after the desktop took the request.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <QtCore/QPointer>

#include "CorvaneApp/Model/SimilarImageCompareBridge.hpp"
#include "CorvaneApp/Model/ViewModelCompareScheduler.hpp"
#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/DistributionPolicy.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Imaging/PerceptualHash.hpp"
#include "CorvaneCore/Review/SimilarImageThumbnailLoading.hpp"

namespace corvane::app {

namespace {

constexpr std::string_view workflowSettingsScheme = "x-apple.systempreferences:";

// Only a System Settings address is ever opened from a finding's metadata.
bool isSystemSettingsAddress(const std::string& text) {
    return asciiStartsWithIgnoringCase(text, workflowSettingsScheme) && text.size() > workflowSettingsScheme.size();
}

std::string workflowManagementActionOr(const ScanCandidate& candidate, std::string fallback) {
    if (const auto* management = metadataValue(candidate, "managementAction")) return *management;
    return fallback;
}

} // namespace

std::filesystem::path CorvaneViewModel::expandedURL(const std::string& path) const {
    if (path == "~") return paths_.homeDirectory();
    if (path.starts_with("~/")) return paths_.homeDirectory() / path.substr(2);
    return path;
}

void CorvaneViewModel::openCandidateWorkflow(const ScanCandidate& candidate) {
    actionMessageModule_ = candidate.module;
    const std::string& name = candidate.displayName;
    switch (candidate.behavior) {
    case RemovalBehavior::revokePermission: {
        const auto* settingsURL = metadataValue(candidate, "settingsURL");
        if (settingsURL && isSystemSettingsAddress(*settingsURL) && services_.workspace->openURL(*settingsURL)) {
            actionExecutionMessage_ = "Opened System Settings \u2014 revoke the " + name + " permission there.";
        } else {
            actionExecutionMessage_ = workflowManagementActionOr(
                candidate, HomeLayout::processKind() == HomeLayoutKind::freedesktop
                               ? "Revoke this app permission in your desktop's Settings or the app's own settings."
                               : "Open System Settings and revoke this app permission from the relevant Privacy & "
                                 "Security pane.");
        }
        break;
    }
    case RemovalBehavior::disable:
        // No login-items pane to open here: the written instruction.
        actionExecutionMessage_ = workflowManagementActionOr(
            candidate, HomeLayout::processKind() == HomeLayoutKind::freedesktop
                           ? "Turn off " + name + " in your desktop's startup applications, or remove its autostart entry."
                           : "Open System Settings \u2192 Users & Groups \u2192 Login Items to disable " + name + ".");
        break;
    default: {
        // The Trash's own review: what it holds and its guarded emptying.
        if (candidate.kind == CandidateKind::trash) {
            openTrashReview();
            return;
        }
        for (const auto& tool : ToolCatalog::ofProcess().tools()) {
            if (!tool.scope.matches(candidate)) continue;
            launchTool(tool);
            const std::int64_t count = activeToolLaunch_ ? activeToolLaunch_->matchingCandidateCount : 0;
            actionExecutionMessage_ = "Showing " + tool.displayName + " \u2014 " + std::to_string(count) +
                                      (count == 1 ? " item" : " items") +
                                      " in scope. The review banner is at the top of this surface.";
            emit actionStateChanged();
            return;
        }
        if (candidate.behavior == RemovalBehavior::update) {
            actionExecutionMessage_ = workflowManagementActionOr(
                candidate, "Open the app updater workflow and review source, trust, and release notes before updating.");
        } else if (candidate.path) {
            revealCandidateInFinder(candidate);
            return;
        } else {
            actionExecutionMessage_ = workflowManagementActionOr(candidate, candidate.reason);
        }
    }
    }
    emit actionStateChanged();
}

std::string CorvaneViewModel::revealFailedMessage(const std::string& name) {
    return "Could not show " + name + " in the file manager.";
}

bool CorvaneViewModel::revealCandidateInFinder(const ScanCandidate& candidate) {
    actionMessageModule_ = candidate.module;
    bool revealed = false;
    if (!candidate.path) {
        actionExecutionMessage_ = "No file path is available for " + candidate.displayName + ".";
    } else if (!services_.workspace->revealInFileManager(expandedURL(*candidate.path))) {
        actionExecutionMessage_ = revealFailedMessage(candidate.displayName);
    } else {
        // The file manager shows the item; an earlier line about it would no longer be true.
        actionExecutionMessage_.clear();
        revealed = true;
    }
    emit actionStateChanged();
    return revealed;
}

void CorvaneViewModel::launchTool(const CorvaneTool& tool) {
    try {
        activeToolLaunch_ = ToolCatalog::ofProcess().launch(tool.id, report_ ? &*report_ : nullptr, &toolUsageStore_, now());
    } catch (const std::exception&) {
        activeToolLaunch_.reset();
    }
    frequentTools_ = loadFrequentTools(toolUsageStore_);
    emit workflowChanged();
    setSelectedModule(tool.parentModule);
    if (tool.scope.requiresFreshScan && !report_) runVellScan();
}

void CorvaneViewModel::openSimilarImageCompare(const std::vector<ScanCandidate>& candidates) {
    if (isPreparingSimilarImageCompare_) return;
    auto group = SimilarImageCompareBridge::group(candidates, paths_.homeDirectory());
    if (!group) {
        similarImageCompareMessage_ = "Those image files are no longer readable on disk, so there is nothing to compare.";
        emit workflowChanged();
        return;
    }
    isPreparingSimilarImageCompare_ = true;
    similarImageCompareMessage_.clear();
    emit workflowChanged();

    if (!compareScheduler_) compareScheduler_ = std::make_shared<ViewModelCompareScheduler>(this);
    SimilarImageReviewModel::Configuration configuration;
    configuration.thumbnailMaxPixelSize = 512;
    configuration.maximumComparisonPanes = 3;
    configuration.thumbnailLoader = std::make_shared<ImageIOThumbnailLoader>();
    configuration.perceptualHasher = std::make_shared<SimilarImagePerceptualHasher>();
    configuration.allowsPermanentDelete =
        CorvaneDistributionPolicy::current().channel() == CorvaneDistributionPolicy::directChannel;
    QPointer<CorvaneViewModel> weakSelf(this);
    // The sheet marks the copy the scan keeps, so it recommends what the list said.
    SimilarImageReviewModel::make(
        std::move(*group), std::move(configuration), compareScheduler_,
        [weakSelf](std::shared_ptr<SimilarImageReviewModel> model) {
            if (!weakSelf) return;
            weakSelf->isPreparingSimilarImageCompare_ = false;
            weakSelf->pendingSimilarImageCompare_ = std::move(model);
            emit weakSelf->workflowChanged();
        },
        SimilarImageCompareBridge::scanRecommendation(candidates, paths_.homeDirectory()));
}

void CorvaneViewModel::confirmSimilarImageCompareRemoval(const SimilarImageRemovalPlan& plan,
                                                         const SimilarImageReviewModel& model) {
    auto removal = model.removalCandidates(plan);
    // A removed image must leave the report's lists and counts with its batch: the report names
    // it by its own path text ("~/..."), which the batch then carries, so their stable keys agree.
    if (report_) {
        for (auto& candidate : removal) {
            if (!candidate.path) continue;
            const auto url = FileSystemUtilities::standardizedPath(*candidate.path);
            for (const auto& finding : report_->candidates) {
                if (finding.kind == CandidateKind::similarImage && finding.path &&
                    FileSystemUtilities::standardizedPath(expandedURL(*finding.path)) == url) {
                    candidate.path = finding.path;
                    break;
                }
            }
        }
    }
    const auto keepAlive = pendingSimilarImageCompare_;
    pendingSimilarImageCompare_.reset();
    if (removal.empty()) {
        similarImageCompareMessage_ = "No removable copies in that comparison.";
    } else {
        BatchActionRequest request;
        request.scopeName = "Similar images";
        request.candidates = std::move(removal);
        request.allowsPermanentDelete = plan.action == FileRemovalAction::removePermanently;
        pendingBatchActionRequest_ = std::move(request);
        emit actionStateChanged();
    }
    emit workflowChanged();
}

void CorvaneViewModel::cancelSimilarImageCompare() {
    if (pendingSimilarImageCompare_) pendingSimilarImageCompare_->cancelAllLoads();
    pendingSimilarImageCompare_.reset();
    similarImageCompareMessage_.clear();
    emit workflowChanged();
}

void CorvaneViewModel::dismissSimilarImageCompareMessage() {
    if (similarImageCompareMessage_.empty()) return;
    similarImageCompareMessage_.clear();
    emit workflowChanged();
}

// ---- The tools screen's search

void CorvaneViewModel::setSelectedToolQuery(const QString& query) {
    const std::string text = query.toStdString();
    if (text == selectedToolQuery_) return;
    selectedToolQuery_ = text;
    emit workflowChanged();
}

void CorvaneViewModel::openModuleShortcut(const QString& moduleRawValue) {
    const auto module = parseCorvaneModule(moduleRawValue.toStdString());
    if (!module) return;
    setSelectedModule(*module);
    setSelectedToolQuery(QString());
}

} // namespace corvane::app
