#include "ScreenStage.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "CorvaneApp/Model/InsightsServices.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"
#include "CorvaneCore/Scan/VellScanEngine.hpp"
#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "TextFixtures.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

namespace corvane::app::testing {
namespace {

ScreenStage* gScreenStage = nullptr;

// One finding per module (and the given extras), or none, the same on every run.
class ScreenScriptedScanner final : public VellScanModuleScanning {
public:
    ScreenScriptedScanner(CorvaneModule module, bool findsNothing, std::vector<ScanCandidate> extras = {})
        : module_(module), findsNothing_(findsNothing), extras_(std::move(extras)) {}
    VellScanModuleResult scan(const ScanContext&, const CorvaneSettings&, const VellScanLiveProgressHandler&) const override {
        if (findsNothing_) return {};
        std::vector<ScanCandidate> candidates{screenCandidate(module_)};
        candidates.insert(candidates.end(), extras_.begin(), extras_.end());
        return {std::move(candidates), {}};
    }

private:
    CorvaneModule module_;
    bool findsNothing_;
    std::vector<ScanCandidate> extras_;
};

std::shared_ptr<const VellScanEngine> screenEngine(std::vector<ScanCandidate> cleanFindings,
                                                   std::map<CorvaneModule, std::vector<ScanCandidate>> moduleFindings,
                                                   const std::set<CorvaneModule>& findingNothing) {
    const auto scanner = [&](CorvaneModule module, std::vector<ScanCandidate> extras = {}) {
        const auto more = moduleFindings.find(module);
        if (more != moduleFindings.end()) extras.insert(extras.end(), more->second.begin(), more->second.end());
        return std::make_shared<ScreenScriptedScanner>(module, findingNothing.count(module) > 0, std::move(extras));
    };
    auto engine = std::make_shared<VellScanEngine>();
    engine->cleanScanner = scanner(CorvaneModule::clean, std::move(cleanFindings));
    engine->guardScanner = scanner(CorvaneModule::guardModule);
    engine->tuneScanner = scanner(CorvaneModule::tune);
    engine->appScanner = scanner(CorvaneModule::apps);
    engine->fileScanner = scanner(CorvaneModule::files);
    if (moduleFindings.count(CorvaneModule::localAI) > 0) engine->localAIScanner = scanner(CorvaneModule::localAI);
    return engine;
}

template <typename T>
QObject* screenSingleton(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

void registerScreenSingletons() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    qmlRegisterSingletonType<CorvaneViewModel>("Corvane.App", 1, 0, "ViewModel", [](QQmlEngine*, QJSEngine*) {
        return screenSingleton(&gScreenStage->model());
    });
    qmlRegisterSingletonType<AppPreferences>("Corvane.App", 1, 0, "Preferences", [](QQmlEngine*, QJSEngine*) {
        return screenSingleton(&gScreenStage->preferences());
    });
    qmlRegisterSingletonType<AppScreens>("Corvane.App", 1, 0, "Screens", [](QQmlEngine*, QJSEngine*) {
        return screenSingleton(&gScreenStage->screens());
    });
    qmlRegisterSingletonType<ShellModel>("Corvane.App", 1, 0, "Shell", [](QQmlEngine*, QJSEngine*) {
        return screenSingleton(&gScreenStage->shell());
    });
}

QQuickItem* screenFindWhere(QQuickItem* item, const std::function<bool(QQuickItem*)>& accepts) {
    if (!item || !item->isVisible()) return nullptr;
    if (accepts(item)) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = screenFindWhere(child, accepts)) return found;
    }
    return nullptr;
}

QQuickItem* screenFind(QQuickItem* item, const QString& objectName) {
    if (!item) return nullptr;
    if (item->objectName() == objectName) return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = screenFind(child, objectName)) return found;
    }
    return nullptr;
}

} // namespace

ScanCandidate screenCandidate(CorvaneModule module, RemovalBehavior behavior) {
    ScanCandidate candidate;
    candidate.id = "screen-" + std::string(toString(module));
    candidate.module = module;
    candidate.kind = CandidateKind::userCache;
    candidate.displayName = std::string(title(module)) + " cache";
    candidate.path = "~/Library/Caches/" + std::string(toString(module));
    candidate.sizeBytes = 1000;
    candidate.safety = SafetyClassification::safeDefault;
    candidate.behavior = behavior;
    candidate.reason = "Rebuilt on demand.";
    return candidate;
}

ScreenStage::ScreenStage(ScreenStageOptions options) {
    ViewModelContext context;
    context.paths = CorvanePaths(home_.path());
    context.environment = options.environment;
    context.engine = screenEngine(std::move(options.cleanFindings), std::move(options.moduleFindings),
                                  options.modulesFindingNothing);
    if (options.trash) context.actionServices.trash = options.trash(home_.path());
    context.services.permissions = options.permissions;
    if (options.insights) {
        context.services.recommendations = std::make_shared<InsightsRecommendations>();
        context.services.activitySummary = std::make_shared<InsightsActivitySummary>();
    }
    const UserDefaultsStore defaults(UserDefaultsStore::defaultURL(context.paths));
    defaults.setBoolean(UserDefaultsStore::hasCompletedOnboardingKey, options.hasCompletedOnboarding);
    if (options.storedAppearance) defaults.setString(UserDefaultsStore::appearanceKey, *options.storedAppearance);
    if (options.settingsFile) {
        const auto file = context.paths.defaultSettingsURL();
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << *options.settingsFile;
    }
    model_ = std::make_unique<CorvaneViewModel>(std::move(context));
    preferences_ = std::make_unique<AppPreferences>(defaults, std::nullopt);
    model_->reportPreferenceWriteFailures(*preferences_); // as the program does
    shell_ = std::make_unique<ShellModel>(*model_, options.environment);
    screens_ = std::make_unique<AppScreens>(*model_);

    gScreenStage = this;
    registerScreenSingletons();
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/App/Main.qml")));
    if (engine_->rootObjects().isEmpty()) return;
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
    if (!window_) return;
    window_->resize(1440, 900);
    // The virtual display starts with its pointer in the middle of the screen, over the window:
    // whatever lies under it would show hovered, and take the hover from what the keyboard
    // focuses, depending on the layout. The pointer waits in the screen's far corner instead.
    if (QScreen* screen = window_->screen()) QCursor::setPos(screen, screen->geometry().bottomRight());
    if (!QTest::qWaitForWindowExposed(window_)) {
        window_ = nullptr;
        return;
    }
    // Keys (Escape on an alert) go to the active window, as they do for a person at the desktop.
    window_->requestActivate();
    if (!QTest::qWaitForWindowActive(window_)) ADD_FAILURE() << "the window never became active";
    model_->runStartupTask();
    settle();
}

ScreenStage::~ScreenStage() {
    engine_.reset();
    if (gScreenStage == this) gScreenStage = nullptr;
}

std::filesystem::path ScreenStage::defaultsFile() const {
    return UserDefaultsStore::defaultURL(CorvanePaths(home_.path()));
}

QQuickItem* ScreenStage::item(const QString& objectName) const {
    if (!window_) return nullptr;
    return screenFind(window_->contentItem(), objectName);
}

QQuickItem* ScreenStage::visibleItemWhere(const std::function<bool(QQuickItem*)>& accepts) const {
    return window_ ? screenFindWhere(window_->contentItem(), accepts) : nullptr;
}

void ScreenStage::settle() {
    // Readiness refreshes publish from a worker: the state shown is the one after them.
    if (model_->isRefreshingReadiness()) {
        QEventLoop loop;
        QObject::connect(model_.get(), &CorvaneViewModel::readinessRefreshed, &loop, [&] {
            if (!model_->isRefreshingReadiness()) loop.quit();
        });
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit); // a guard against a hang, not a timing
        loop.exec();
    }
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        if (window_) window_->contentItem()->polish();
        QCoreApplication::sendPostedEvents();
    }
}

bool ScreenStage::runScan() {
    model_->runVellScan();
    if (model_->isScanning()) {
        QEventLoop loop;
        QObject::connect(model_.get(), &CorvaneViewModel::scanFinished, &loop, &QEventLoop::quit);
        QTimer::singleShot(60'000, &loop, &QEventLoop::quit); // a guard against a hang, not a timing
        loop.exec();
    }
    settle();
    return !model_->isScanning() && model_->report().has_value();
}

QJsonArray ScreenStage::capture(const QString& name) {
    settle();
    const char* output = std::getenv("CORVANE_SCREEN_OUTPUT");
    const QString folder = output && *output ? QString::fromLocal8Bit(output) : QDir::tempPath();
    QDir().mkpath(folder);
    QString error;
    EXPECT_TRUE(ui::writeScreenCapture(window_, QDir(folder).filePath(name + QStringLiteral(".png")), &error))
        << error.toStdString();
    QFile json(QDir(folder).filePath(name + QStringLiteral(".json")));
    if (!json.open(QIODevice::ReadOnly)) return {};
    QJsonArray texts = QJsonDocument::fromJson(json.readAll()).array();
    // A report carries the wall-clock time of its scan: its exact "Updated <date>" text becomes one
    // fixed placeholder, so a fixture still pins the format and where the line stands.
    if (model_->report()) {
        const QString updated = QStringLiteral("Updated ") +
                                QString::fromStdString(LocaleFormatters(model_->settings().preferredLocaleIdentifier)
                                                           .date(model_->report()->completedAt));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            QJsonObject entry = texts[i].toObject();
            if (entry.value(QStringLiteral("text")).toString() != updated) continue;
            entry.insert(QStringLiteral("text"), QStringLiteral("Updated <time of the scan>"));
            texts[i] = entry;
        }
    }
    return texts;
}

void expectFixture(const QString& name, const QJsonArray& texts) {
    ui::testing::expectTextFixture("CORVANE_SCREEN_FIXTURES", "CORVANE_UPDATE_SCREEN_FIXTURES", name, texts);
}

} // namespace corvane::app::testing
