// The settings screen's small operations: the four exclusion fields, the module screens' finding
// lists, the recommendation record after a readiness refresh, saving the settings, and the
// activity export.

#include "CorvaneApp/Model/CorvaneViewModel.hpp"

#include <algorithm>
#include <system_error>

#include "CorvaneApp/Model/ViewModelSupport.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/ExcludedPaths.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane::app {

namespace {

constexpr std::string_view kSettingsSavedMessage = "Settings saved.";
constexpr std::string_view kExcludedPathFormMessage =
    "An excluded path must be a full path or start with ~/, such as ~/Projects/keep.";

// An edit after a save makes "Settings saved." untrue; a failure stays until the next save.
void clearSavedMessage(std::string& message) {
    if (message == kSettingsSavedMessage) message.clear();
}

} // namespace

void CorvaneViewModel::addTrimmed(std::string& field, std::set<std::string>& target) {
    auto value = trimmedBlanks(field);
    if (value.empty()) return;
    target.insert(std::move(value));
    field.clear();
    clearSavedMessage(settingsSaveMessage_);
    emit settingsChanged();
    emit exclusionFieldsChanged();
}

// Stored in the one normal form the scan and the executor compare ("~/…" inside the home, else a
// full path, no trailing slash), so the list shows each folder once however it was typed. Text
// that names no folder stays in the field with a sentence instead of becoming a dead entry.
void CorvaneViewModel::addExcludedPath() {
    if (trimmedBlanks(newExcludedPath_).empty()) return;
    auto normal = normalizedExcludedPath(newExcludedPath_, paths_.homeDirectory());
    if (!normal) {
        // Said beside the field it is about, not at the page's foot.
        excludedPathProblem_ = std::string(kExcludedPathFormMessage);
        emit exclusionFieldsChanged();
        return;
    }
    excludedPathProblem_.clear();
    newExcludedPath_ = std::move(*normal);
    addTrimmed(newExcludedPath_, settings_.excludedPaths);
}
void CorvaneViewModel::addExcludedAppBundleIdentifier() {
    addTrimmed(newExcludedAppBundleIdentifier_, settings_.excludedAppBundleIdentifiers);
}
void CorvaneViewModel::addIgnoredCandidateKey() { addTrimmed(newIgnoredCandidateKey_, settings_.ignoredCandidateKeys); }
void CorvaneViewModel::addIgnoredGroupKey() { addTrimmed(newIgnoredGroupKey_, settings_.ignoredGroupKeys); }

void CorvaneViewModel::setNewExcludedPath(const QString& text) {
    newExcludedPath_ = text.toStdString();
    // A new text is not yet the one the sentence was about.
    excludedPathProblem_.clear();
    emit exclusionFieldsChanged();
}
void CorvaneViewModel::setNewExcludedAppBundleIdentifier(const QString& text) {
    newExcludedAppBundleIdentifier_ = text.toStdString();
    emit exclusionFieldsChanged();
}
void CorvaneViewModel::setNewIgnoredCandidateKey(const QString& text) {
    newIgnoredCandidateKey_ = text.toStdString();
    emit exclusionFieldsChanged();
}
void CorvaneViewModel::setNewIgnoredGroupKey(const QString& text) {
    newIgnoredGroupKey_ = text.toStdString();
    emit exclusionFieldsChanged();
}

std::vector<ScanCandidate> CorvaneViewModel::candidates(CorvaneModule module) const {
    const std::vector<ScanCandidate>* source = nullptr;
    if (isScanning_ && scanProgress_) source = &scanProgress_->liveCandidates;
    else if (report_) source = &report_->candidates;
    if (!source) return {};
    const ToolLaunchScope* scope =
        activeToolLaunch_ && activeToolLaunch_->tool.scope.destinationModule == module ? &activeToolLaunch_->tool.scope
                                                                                      : nullptr;
    std::vector<ScanCandidate> listed;
    for (const auto& candidate : *source) {
        if (candidate.module != module) continue;
        if (scope && !scope->matches(candidate)) continue;
        listed.push_back(candidate);
    }
    return listed;
}

void CorvaneViewModel::setSettings(CorvaneSettings settings) {
    settings_ = std::move(settings);
    clearSavedMessage(settingsSaveMessage_);
    emit settingsChanged();
}

void CorvaneViewModel::saveSettings() {
    // The menu alert rows show a byte threshold below 1 GB as "1 GB"; raise it so the agent
    // applies what the row shows.
    for (auto* bytes : {&settings_.menuLowStorageBytesThreshold, &settings_.menuLowExternalDriveBytesThreshold}) {
        *bytes = std::max<std::int64_t>(*bytes, 1'000'000'000);
    }
    // The log and the status line say "saved" only when the store wrote the file.
    try {
        const auto aside = settingsStore_.save(settings_);
        settingsSaveMessage_ = aside ? std::string(kSettingsSavedMessage) + " " + settingsMovedAsideMessage(*aside)
                                     : std::string(kSettingsSavedMessage);
    } catch (const std::exception& error) {
        settingsSaveMessage_ = "Settings could not be saved: " + errorSentenceBody(error) + ".";
    }
    // The rest runs either way: the login item follows the setting in memory.
    applyMenuLoginItemPreference();
    ActivityEvent event;
    event.date = now();
    event.type = ActivityEventType::settingsChanged;
    event.module = CorvaneModule::settings;
    event.message = settingsSaveMessage_;
    try {
        activityStore_.append(event);
    } catch (const std::exception&) {
    }
    reloadActivity();
    refreshDatabaseStatus();
    refreshReadinessAndRecommendations(report_, health_);
    emit settingsChanged();
}

std::optional<std::filesystem::path> CorvaneViewModel::exportActivity(
    const std::optional<std::filesystem::path>& destination) {
    const auto url = destination.value_or(paths_.activityExportURL());
    auto record = [this](const std::string& message) {
        ActivityEvent event;
        event.date = now();
        event.type = ActivityEventType::actionCompleted;
        event.module = CorvaneModule::activity;
        event.message = message;
        activityStore_.append(event);
    };
    std::optional<std::filesystem::path> exported;
    try {
        const std::string data = activityStore_.exportData();
        std::filesystem::create_directories(url.parent_path());
        StoreFile::writeAtomically(url, data);
        activityMessage_ = "Activity exported to " + FileSystemUtilities::pathRelativeToHome(url, paths_.homeDirectory()) + ".";
        exported = url;
        record("Activity exported to " + url.string() + ".");
    } catch (const std::exception& error) {
        // A file written but not logged is still exported.
        if (!exported) activityMessage_ = "Activity export failed: " + errorSentenceBody(error) + ".";
        try {
            if (!exported) record(activityMessage_);
        } catch (const std::exception&) {
        }
    }
    reloadActivity();
    return exported;
}

QString CorvaneViewModel::exportActivityFile() {
    const auto exported = exportActivity();
    return exported ? QString::fromStdString(exported->string()) : QString();
}

} // namespace corvane::app
