// The app's entry: refuses a link it does not know with a sentence and status 2, running or not;
// hands a link to a running instance when there is one (a link it cannot take ends the launch the
// same way); otherwise creates the application, the view
// model over the real user's home (the only place that reads it), the window, and listens for
// later launches. With CORVANE_SNAPSHOT_DIR set, the snapshot harness renders the window's screens
// into that folder after the start-up task and then quits, over a private copy of the stores.

#include <QtCore/QTimer>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <unistd.h>

#include "AppIcon.hpp"
#include "LeftScreenRelease.hpp"
#include "CorvaneApp/Composition/AppScreens.hpp"
#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/AppViewModelServices.hpp"
#include "CorvaneApp/Model/CorvaneDeepLink.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/Model/LinkChannel.hpp"
#include "CorvaneApp/Shell/ShellModel.hpp"
#include "CorvaneApp/Snapshot/SnapshotHarness.hpp"
#include "CorvaneApp/Snapshot/SnapshotStores.hpp"
#include "CorvaneApp/Snapshot/ViewModelSnapshotSubject.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"
#include "CorvaneCore/Maintenance/ScreenCleaningServices.hpp"
#include "CorvaneCore/Platform/SupportFolderMove.hpp"
#include "CorvaneCore/Platform/OwnedTemporaryFolders.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"
#include "CorvaneDesktop/TerminationSignals.hpp"
#include "CorvaneUI/Qt/Fonts.hpp"
#include "CorvaneUI/Snapshot/SnapshotRunCaches.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_UIPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_AppPlugin)

extern char** environ;

namespace {

std::map<std::string, std::string> processEnvironment() {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals != std::string::npos) environment.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return environment;
}

std::optional<std::string> environmentValue(const std::map<std::string, std::string>& environment, const char* name) {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

} // namespace

int main(int argc, char** argv) {
    using namespace corvane;
    using namespace corvane::app;
    limitAllocatorHoarding();
    limitImageAtlas();

    const auto environment = processEnvironment();
    const auto snapshotFolder = environmentValue(environment, "CORVANE_SNAPSHOT_DIR");
    const QString link = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const auto socket = LinkChannel::socketPath(environment);

    // A link the app does not know (another scheme, a module it has no page for) is refused here,
    // whether or not an instance runs: a launch never ends quietly with nothing done.
    if (!link.isEmpty() && !snapshotFolder && !CorvaneDeepLink::module(link)) {
        std::fprintf(stderr, "Corvane cannot take this link: %s is not a link to one of its modules.\n",
                     link.toLocal8Bit().constData());
        return 2;
    }

    // A later launch: the running instance takes the link (none: it shows its window). One it
    // cannot take ends this launch; only a launch that finds no running instance starts the app.
    if (!snapshotFolder) {
        const auto sent = LinkChannel::sendToRunningInstance(socket, link);
        if (sent.delivery == LinkChannel::Delivery::delivered) return 0;
        if (sent.delivery == LinkChannel::Delivery::refused) {
            std::fprintf(stderr, "%s\n", sent.message.c_str());
            return 2;
        }
    }

    // Temporary folders a killed run of one of our programs left behind go first.
    removeAbandonedTemporaryFolders();
    // A snapshot run leaves no cache in the home: Qt's and the driver's are turned off, and the
    // program's own cache folder, which the graphical effects write regardless, goes at the end.
    std::optional<ui::SnapshotRunLeftovers> snapshotLeftovers;
    if (snapshotFolder) {
        ui::keepSnapshotRunCachesOutOfTheHome();
        // Qt keeps it in the XDG cache folder whatever layout names our places.
        const auto home = environmentValue(environment, "HOME").value_or("");
        const auto ownCache = HomeLayout::freedesktop(home, environment).ownCacheFolder();
        if (ownCache && ownCache->is_absolute()) snapshotLeftovers.emplace(std::vector{*ownCache});
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    desktop::quitOnTerminationSignals();
    // A screen-cleaning lock still held when the app quits is released first.
    QObject::connect(&application, &QCoreApplication::aboutToQuit,
                     [] { AppTerminationObserver::shared()->applicationWillTerminate(); });
    const std::filesystem::path programFolder = QCoreApplication::applicationDirPath().toStdString();
    ui::registerInterfaceFonts();
    installAppIcon(programFolder);

    ViewModelContext context;
    context.paths = CorvanePaths::currentUser();
    // Stores an older build kept at the Mac place move to this layout's place before any is opened.
    if (const auto moved = moveSupportFolderToItsPlace(context.paths); moved.error) {
        std::fprintf(stderr, "%s\n", moved.error->c_str());
    }
    // A snapshot run renders from what the user's stores hold and writes none of them: the view
    // model, its services and the appearance store work on a private copy.
    std::optional<SnapshotStores> snapshotStores;
    if (snapshotFolder) {
        try {
            snapshotStores.emplace(context.paths);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        if (snapshotStores->error()) std::fprintf(stderr, "%s\n", snapshotStores->error()->c_str());
        context.paths = snapshotStores->paths();
    }
    context.environment = environment;
    // The bundle the agent and helper are looked for in (else the bare executable of a build
    // folder), which also decides whether notifications apply at all.
    context.applicationBundle = desktop::runningProgramBundle();
    if (context.applicationBundle.empty()) {
        context.applicationBundle = QCoreApplication::applicationFilePath().toStdString();
    }
    context.services = appViewModelServices(context.paths, environment);
    CorvaneViewModel model(context);
    AppPreferences preferences(UserDefaultsStore(UserDefaultsStore::defaultURL(context.paths)),
                               environmentValue(environment, "CORVANE_FORCE_APPEARANCE"));
    model.reportPreferenceWriteFailures(preferences);
    AppScreens screens(model);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    qmlRegisterSingletonInstance("Corvane.App", 1, 0, "ViewModel", &model);
    qmlRegisterSingletonInstance("Corvane.App", 1, 0, "Preferences", &preferences);
    qmlRegisterSingletonInstance("Corvane.App", 1, 0, "Screens", &screens);
    ShellModel shell(model, environment);
    qmlRegisterSingletonInstance("Corvane.App", 1, 0, "Shell", &shell);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/App/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return 1;
    LeftScreenRelease leftScreens(shell);

    LinkChannel links;
    if (!snapshotFolder) {
        if (!links.listen(socket) && links.lastError()) {
            std::fprintf(stderr, "Links from later launches are not received: %s\n", links.lastError()->c_str());
        }
        QObject::connect(&links, &LinkChannel::lineReceived, window, [&model, window](const QString& line) {
            if (!line.isEmpty()) model.openLink(line);
            window->show();
            window->raise();
            window->requestActivate();
        });
    }

    // The window's start-up task, once its content is up; the snapshot harness is its last step.
    ViewModelSnapshotSubject snapshotSubject(model);
    UserDefaultsSnapshotAppearanceStore snapshotAppearance(UserDefaultsStore(UserDefaultsStore::defaultURL(context.paths)),
                                                           preferences);
    QTimer::singleShot(0, &model, [&] {
        model.runStartupTask();
        if (!link.isEmpty() && !snapshotFolder) model.openLink(link);
        runSnapshotHarnessIfRequested(&model, snapshotSubject, snapshotAppearance, [window] { return window; });
    });
    return QApplication::exec();
}
