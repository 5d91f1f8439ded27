#pragma once

// What the tests of the view model's operations share: a temporary home with the macOS layout, an
// engine of one scripted scanner that reports the findings a test hands it, a Trash inside the
// temporary home that a test can hold at one move or make fail for chosen items, a workspace that
// records what it was asked to open, and waits on the view model's completion signals (a generous
// guard, never a timing).

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>

#include "CorvaneApp/Composition/AppScreens.hpp"
#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneCore/Platform/Trash.hpp"
#include "Support/TempDir.hpp"

namespace corvane::app::vmtest {

// Reports exactly the findings it is given, for the clean module.
class OperationsScriptedScanner final : public VellScanModuleScanning {
public:
    VellScanModuleResult scan(const ScanContext&, const CorvaneSettings&, const VellScanLiveProgressHandler&) const override {
        std::lock_guard lock(mutex);
        return {findings, {}};
    }
    void set(std::vector<ScanCandidate> candidates) {
        std::lock_guard lock(mutex);
        findings = std::move(candidates);
    }

    mutable std::mutex mutex;
    std::vector<ScanCandidate> findings;
};

// The real Trash of the temporary home; the move numbered `holdAt` (1-based) waits until
// released, and moves of the paths in `failing` fail as a full bin would.
class OperationsTrash final : public TrashMoving {
public:
    explicit OperationsTrash(const std::filesystem::path& home)
        : trash_(home, home / ".local/share", Trash::Environment{}) {}

    TrashedItem moveToTrash(const std::filesystem::path& item) override { return gated(item, [&] { return trash_.moveToTrash(item); }); }
    TrashedItem moveEntryToTrash(int folder, const std::filesystem::path& item) override {
        return gated(item, [&] { return trash_.moveEntryToTrash(folder, item); });
    }
    std::vector<DesktopTrashBin> trashBins() const override { return trash_.trashBins(); }

    void holdMove(int number) {
        std::lock_guard lock(mutex_);
        holdAt_ = number;
    }
    void failFor(const std::filesystem::path& item) {
        std::lock_guard lock(mutex_);
        failing_.insert(item.filename().string());
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        condition_.wait(lock, [&] { return held_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        condition_.notify_all();
    }

private:
    template <class Move>
    TrashedItem gated(const std::filesystem::path& item, Move move) {
        {
            std::unique_lock lock(mutex_);
            ++moves_;
            if (moves_ == holdAt_) {
                held_ = true;
                condition_.notify_all();
                condition_.wait(lock, [&] { return released_; });
            }
            if (failing_.contains(item.filename().string())) throw TrashError(item, "The Trash is full.");
        }
        return move();
    }

    Trash trash_;
    std::mutex mutex_;
    std::condition_variable condition_;
    int moves_ = 0;
    int holdAt_ = 0;
    bool held_ = false;
    bool released_ = false;
    std::set<std::string> failing_;
};

class RecordingWorkspace final : public WorkspaceOpening {
public:
    bool openURL(const std::string& url) override {
        openedURLs.push_back(url);
        return accepts;
    }
    bool revealInFileManager(const std::filesystem::path& item) override {
        revealed.push_back(item);
        return accepts;
    }
    bool openFolder(const std::filesystem::path& folder) override {
        openedFolders.push_back(folder);
        return accepts;
    }

    bool accepts = true;
    std::vector<std::string> openedURLs;
    std::vector<std::filesystem::path> revealed;
    std::vector<std::filesystem::path> openedFolders;
};

struct OperationsFixture : ::testing::Test {
    corvane::testing::TempDir home;
    std::map<std::string, std::string> environment{{"CORVANE_HOME_LAYOUT", "macos"}};
    std::shared_ptr<OperationsScriptedScanner> scanner = std::make_shared<OperationsScriptedScanner>();
    std::shared_ptr<OperationsTrash> trash = std::make_shared<OperationsTrash>(home.path());
    std::shared_ptr<RecordingWorkspace> workspace = std::make_shared<RecordingWorkspace>();
    ViewModelServices services;
    bool awaitReadiness = true;
    // Scanners a test gives the engine beside the scripted clean one.
    std::function<void(VellScanEngine&)> moreScanners;

    std::unique_ptr<CorvaneViewModel> makeModel(ViewModelContext context = {}) {
        context.paths = CorvanePaths(home.path());
        context.environment = environment;
        auto engine = std::make_shared<VellScanEngine>();
        engine->cleanScanner = scanner;
        if (moreScanners) moreScanners(*engine);
        context.engine = engine;
        context.actionServices.trash = trash;
        services.workspace = workspace;
        context.services = services;
        auto model = std::make_unique<CorvaneViewModel>(std::move(context));
        // Tests start from the published start-up readiness (unless its answer is held back).
        if (awaitReadiness) {
            EXPECT_TRUE(waitForReadiness(*model));
        }
        return model;
    }

    // A user cache file at ~/Library/Caches/<name>, safe to move to the Trash.
    ScanCandidate cacheFinding(const std::string& name, std::int64_t size = 4096) const {
        home.write("Library/Caches/" + name, std::string(16, 'x'));
        ScanCandidate candidate;
        candidate.module = CorvaneModule::clean;
        candidate.kind = CandidateKind::userCache;
        candidate.displayName = name;
        candidate.path = "~/Library/Caches/" + name;
        candidate.sizeBytes = size;
        candidate.safety = SafetyClassification::safeDefault;
        candidate.behavior = RemovalBehavior::moveToTrash;
        candidate.reason = "Cache files are rebuilt when needed.";
        return candidate;
    }

    static bool waitFor(CorvaneViewModel& model, void (CorvaneViewModel::*signal)(), const std::function<bool()>& done) {
        if (done()) return true;
        QEventLoop loop;
        QObject::connect(&model, signal, &loop, [&] {
            if (done()) loop.quit();
        });
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    }
    static bool waitForActions(CorvaneViewModel& model) {
        return waitFor(model, &CorvaneViewModel::actionsFinished, [&] { return !model.isExecutingActions(); });
    }
    // Until the readiness refreshes asked for so far have been published.
    static bool waitForReadiness(CorvaneViewModel& model) {
        return waitFor(model, &CorvaneViewModel::readinessRefreshed, [&] { return !model.isRefreshingReadiness(); });
    }
    static bool scan(CorvaneViewModel& model) {
        model.runVellScan();
        return waitFor(model, &CorvaneViewModel::scanFinished, [&] { return !model.isScanning(); });
    }
    std::size_t actionEventCount(const CorvaneViewModel& model) const {
        std::size_t count = 0;
        for (const auto& event : model.activityEvents()) count += event.type == ActivityEventType::actionCompleted;
        return count;
    }
};

} // namespace corvane::app::vmtest
