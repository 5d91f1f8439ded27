#pragma once

// The app's window as the program builds it (Main.qml with the ViewModel, Preferences, Screens and
// Shell singletons), over a view model on a temporary home whose engine runs scripted scanners. States
// are set through the view model; `capture` writes <output>/<name>.png and .json and returns the
// visible texts; `expectFixture` compares them with the committed fixture of that name.

#include <QtCore/QJsonArray>
#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "CorvaneApp/Composition/AppScreens.hpp"
#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Shell/ShellModel.hpp"
#include "Support/TempDir.hpp"

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace corvane::app::testing {

struct ScreenStageOptions {
    std::map<std::string, std::string> environment;
    bool hasCompletedOnboarding = true;
    std::optional<std::string> storedAppearance;
    // The checklist's evaluator; none: the neutral one (no items).
    std::shared_ptr<const PermissionReadinessEvaluating> permissions = nullptr;
    // Findings the clean module reports after its own one.
    std::vector<ScanCandidate> cleanFindings = {};
    // Findings other modules report after their own one (Files, Local AI and the rest of the
    // scripted modules; Local AI is scanned only when it has some).
    std::map<CorvaneModule, std::vector<ScanCandidate>> moduleFindings = {};
    // Modules whose scanner finds nothing at all, not even the stage's one finding (as Guard on a
    // home without threats).
    std::set<CorvaneModule> modulesFindingNothing = {};
    // The app's own recommendations and activity summary over the scan; otherwise none.
    bool insights = false;
    // Makes the Trash the view model moves to, lists and empties, for the stage's home; none: the
    // platform's Trash for that home.
    std::function<std::shared_ptr<TrashMoving>(const std::filesystem::path& home)> trash = nullptr;
    // Bytes of a settings file already on disk when the view model first reads it.
    std::optional<std::string> settingsFile = std::nullopt;
};

class ScreenStage {
public:
    explicit ScreenStage(ScreenStageOptions options = {});
    ~ScreenStage();
    ScreenStage(const ScreenStage&) = delete;
    ScreenStage& operator=(const ScreenStage&) = delete;

    bool loaded() const { return window_ != nullptr; }
    CorvaneViewModel& model() { return *model_; }
    AppPreferences& preferences() { return *preferences_; }
    ShellModel& shell() { return *shell_; }
    AppScreens& screens() { return *screens_; }
    QQuickWindow* window() const { return window_; }
    const std::filesystem::path& home() const { return home_.path(); }
    std::filesystem::path defaultsFile() const;

    // The named item (objectName) anywhere in the window, popups included, or null.
    QQuickItem* item(const QString& objectName) const;
    // The first visible item, in item-tree order, that the test accepts; or null.
    QQuickItem* visibleItemWhere(const std::function<bool(QQuickItem*)>& accepts) const;
    // Lets queued work and the next frames happen.
    void settle();
    // Runs a full scan through the scripted engine to its end.
    bool runScan();
    QJsonArray capture(const QString& name);

private:
    corvane::testing::TempDir home_;
    std::unique_ptr<CorvaneViewModel> model_;
    std::unique_ptr<AppPreferences> preferences_;
    std::unique_ptr<ShellModel> shell_;
    std::unique_ptr<AppScreens> screens_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow* window_ = nullptr;
};

// A scripted finding of a module: one user cache of 1000 bytes, safe by default, to the Trash.
ScanCandidate screenCandidate(CorvaneModule module, RemovalBehavior behavior = RemovalBehavior::moveToTrash);

// Compares with fixtures/<name>.json, or rewrites it when CORVANE_UPDATE_SCREEN_FIXTURES is "1".
void expectFixture(const QString& name, const QJsonArray& texts);

} // namespace corvane::app::testing
