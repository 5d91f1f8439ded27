#pragma once

// The desktop hand-offs of the app on this platform, over the file review actions (the file
// manager's D-Bus service for a reveal, the desktop's opener for a folder; both take items only
// as percent-encoded file:// addresses, through the process runner). An address of the other
// platform's System Settings has no handler here, so openURL() answers false and the caller
// shows its written instruction. Nothing here changes a file.

#include <filesystem>
#include <memory>
#include <string>

#include "CorvaneApp/Model/ViewModelServices.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"

namespace corvane::app {

class DesktopWorkspace final : public WorkspaceOpening {
public:
    explicit DesktopWorkspace(std::filesystem::path homeDirectory, std::shared_ptr<const ProcessRunning> runner = nullptr);

    bool openURL(const std::string& url) override;
    bool revealInFileManager(const std::filesystem::path& item) override;
    bool openFolder(const std::filesystem::path& folder) override;

private:
    std::filesystem::path homeDirectory_;
    std::shared_ptr<const ProcessRunning> runner_;
};

// The installed applications as the applications scanner reads them.
class ScannerInstalledApplications final : public InstalledApplicationsReading {
public:
    std::vector<AppRecord> inventory(const ScanContext& context, const std::string& localeIdentifier) const override;
    AppRecord enriched(const AppRecord& record, const ScanContext& context) const override;
    AppUninstallPlan uninstallPlan(const AppRecord& record, const ScanContext& context) const override;
};

} // namespace corvane::app
