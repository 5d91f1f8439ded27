#pragma once

// In-memory watcher and scanner for the real-time controller, a private home folder with the
// controller's stores in it, and short ways to read what the controller published.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionController.hpp"
#include "Support/TempDir.hpp"

namespace corvane::testing {

// Keeps the handlers of the last start; report() calls them as the watcher's thread would.
class RealtimeFakeWatcher final : public RealtimeFileWatching {
public:
    void start(const std::vector<std::string>& paths, Handler handler, NoticeHandler noticeHandler) override {
        std::lock_guard lock(mutex_);
        ++starts;
        startedPaths = paths;
        handler_ = std::move(handler);
        noticeHandler_ = std::move(noticeHandler);
    }
    void stop() override {
        std::lock_guard lock(mutex_);
        ++stops;
        handler_ = nullptr;
        noticeHandler_ = nullptr;
    }
    // The handler of the running watch (empty when stopped), to call later as a late report.
    Handler currentHandler() const {
        std::lock_guard lock(mutex_);
        return handler_;
    }
    void report(const std::vector<std::string>& paths) const {
        if (auto handler = currentHandler()) handler(paths);
    }
    void notice(RealtimeWatchNotice kind) const {
        NoticeHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = noticeHandler_;
        }
        if (handler) handler(kind);
    }

    int starts = 0;
    int stops = 0;
    std::vector<std::string> startedPaths;

private:
    mutable std::mutex mutex_;
    Handler handler_;
    NoticeHandler noticeHandler_;
};

// Answers from a table by absolute path; records every path it was asked about.
class RealtimeFakeScanner final : public RealtimeFileScanning {
public:
    std::string databaseVersion() const override { return "fake-db-3"; }
    std::vector<ScanCandidate> scan(const std::filesystem::path& file, const std::filesystem::path&) const override {
        std::lock_guard lock(mutex_);
        scannedPaths.push_back(file.string());
        if (failing.count(file.string()) > 0) throw CorvaneError("The disk refused the read.");
        const auto found = results.find(file.string());
        return found == results.end() ? std::vector<ScanCandidate>{} : found->second;
    }

    std::map<std::string, std::vector<ScanCandidate>> results;
    std::set<std::string> failing;
    mutable std::vector<std::string> scannedPaths;

private:
    mutable std::mutex mutex_;
};

class RealtimeProtectionFixture : public ::testing::Test {
protected:
    TempDir temp;
    std::filesystem::path home = temp.mkdir("home");
    std::filesystem::path downloads = temp.mkdir("home/Downloads");
    CorvanePaths paths{home};
    std::filesystem::path quarantine = paths.quarantineDirectory();
    std::filesystem::path archiveFolder = temp / "tmp" / "CorvaneArchiveScans";
    std::shared_ptr<RealtimeFakeWatcher> watcher = std::make_shared<RealtimeFakeWatcher>();
    std::shared_ptr<RealtimeFakeScanner> scanner = std::make_shared<RealtimeFakeScanner>();

    // A long debounce, so that batches run only when a test flushes.
    RealtimeProtectionConfiguration configuration() const {
        RealtimeProtectionConfiguration configuration;
        configuration.watcher = watcher;
        configuration.scanner = scanner;
        configuration.stateStore = ProtectionStateStore{paths.defaultProtectionStateURL()};
        configuration.activityStore = ActivityStore(paths.defaultActivityURL());
        configuration.safetyEvaluator = SafetyRuleEvaluator(SafetyRulePayload::defaultLocalRules(), home);
        configuration.debounceInterval = 3600;
        configuration.maximumFilesPerBatch = 64;
        configuration.homeDirectory = home;
        configuration.watchedRoots = std::vector<std::filesystem::path>{downloads};
        configuration.quarantineDirectory = quarantine;
        configuration.ownSupportDirectory = paths.applicationSupportDirectory();
        configuration.archiveWorkingDirectory = archiveFolder;
        return configuration;
    }

    static CorvaneSettings realtimeOn() {
        CorvaneSettings settings;
        settings.malwareRealtimeMonitorEnabled = true;
        return settings;
    }

    // A marker finding as the signature scanner makes it.
    ScanCandidate finding(const std::filesystem::path& file, const std::string& signatureID = "CORVANE.LOCAL.SUSPICIOUS-LAUNCHER",
                          SafetyClassification safety = SafetyClassification::reviewRecommended) const {
        ScanCandidate candidate;
        candidate.module = CorvaneModule::guardModule;
        candidate.kind = CandidateKind::malwareThreat;
        candidate.displayName = "Suspicious launcher marker";
        candidate.path = FileSystemUtilities::pathRelativeToHome(file, home);
        candidate.safety = safety;
        candidate.behavior = RemovalBehavior::quarantine;
        candidate.metadata = {{"threatClass", "launcher"}, {"confidence", "suspicious"}, {"databaseVersion", "db-9"}};
        if (!signatureID.empty()) candidate.metadata["signatureID"] = signatureID;
        return candidate;
    }

    // Drains the stream: the case names of everything published since the last call.
    static std::vector<std::string> eventNames(RealtimeProtectionController& controller) {
        std::vector<std::string> names;
        for (const auto& event : controller.events().drain()) names.emplace_back(event.caseName());
        return names;
    }

    // Waits (at most a minute) for the next event of the given case, skipping others.
    static std::optional<RealtimeProtectionEvent> nextEvent(RealtimeProtectionController& controller,
                                                            std::string_view caseName) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (std::chrono::steady_clock::now() < deadline) {
            auto event = controller.events().next(std::chrono::milliseconds(200));
            if (event && event->caseName() == caseName) return event;
        }
        return std::nullopt;
    }
};

} // namespace corvane::testing
