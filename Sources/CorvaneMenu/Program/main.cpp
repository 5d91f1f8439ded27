// The menu-bar agent's entry. One per user: a second start finds the first one's lock and ends at
// once. It lives in the panel without a window of its own: the tray icon, the popover it opens,
// the context menu, the app opened on a module, the confirmed hung-app quit and the alert
// notifications. It takes no options but --help: anything else refuses the start. With CORVANE_SNAPSHOT_DIR set it takes no lock and shows
// no icon: it renders the popover into that folder and quits (MenuSnapshotHarness), with status 1
// when an image could not be written, leaving no cache in the home.

#include <QtCore/QCoreApplication>
#include <QtQml/QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <cstdio>
#include <memory>
#include <optional>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"
#include "CorvaneCore/MenuSupport/HungApps.hpp"
#include "CorvaneCore/MenuSupport/MenuNotifications.hpp"
#include "CorvaneDesktop/DesktopNotifyClient.hpp"
#include "CorvaneDesktop/MainAppLocator.hpp"
#include "CorvaneDesktop/ProgramArguments.hpp"
#include "CorvaneDesktop/UserNotificationMenuDeliverer.hpp"
#include "CorvaneDesktop/TerminationSignals.hpp"
#include "CorvaneMenu/App/MenuPopoverHost.hpp"
#include "CorvaneMenu/App/MenuPopoverPublisher.hpp"
#include "CorvaneMenu/App/MenuSnapshotHarness.hpp"
#include "CorvaneMenu/App/MenuStatusItem.hpp"
#include "CorvaneCore/MenuSupport/MenuInstanceLock.hpp"
#include "CorvaneCore/Platform/OwnedTemporaryFolders.hpp"
#include "CorvaneMenu/Qt/MenuAgentController.hpp"
#include "CorvaneMenu/Qt/MenuPopoverModel.hpp"
#include "CorvaneUI/Qt/Fonts.hpp"
#include "CorvaneUI/Snapshot/SnapshotRunCaches.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_UIPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_MenuPlugin)

namespace {

void menuLog(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

bool menuConfirmHungAppQuit(const corvane::menu::MenuHungAppPrompt& prompt) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(prompt.title), QString::fromStdString(prompt.message));
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(QString::fromStdString(prompt.informativeText));
    box.setDetailedText(QString::fromStdString(prompt.detailedText));
    QPushButton* quit = box.addButton(QString::fromStdString(prompt.confirmTitle), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QString::fromStdString(prompt.cancelTitle), QMessageBox::RejectRole);
    box.setDefaultButton(prompt.confirmIsDefault ? quit : cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == quit;
}

} // namespace

int main(int argc, char** argv) {
    using namespace corvane;
    using namespace corvane::menu;

    const auto arguments = desktop::ProgramArguments::parse("CorvaneMenu", {}, argc, argv);
    if (const auto status = desktop::finishRefusedStart(arguments)) return *status;

    const auto snapshot = MenuSnapshotSettings::read(MenuSnapshotSettings::processEnvironment());
    if (snapshot) ui::keepSnapshotRunCachesOutOfTheHome();
    std::optional<MenuInstanceLock> lock;
    if (!snapshot) {
        lock.emplace(MenuInstanceLock::acquire(privateRuntimeFolder()));
        if (lock->state() == MenuInstanceLock::State::heldElsewhere) {
            menuLog(lock->message());
            return 0;
        }
        // Better a second agent than none: a folder we cannot use only costs the guard.
        if (lock->state() == MenuInstanceLock::State::unavailable) menuLog(lock->message());
    }

    // Temporary folders a killed run of one of our programs left behind go first.
    removeAbandonedTemporaryFolders();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CorvaneMenu"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    desktop::quitOnTerminationSignals();
    ui::registerInterfaceFonts();

    const auto paths = CorvanePaths::currentUser();
    // A snapshot run renders from what it reads: it notifies nobody and writes none of the
    // user's stores, so the running agent's cooldowns and histories stay as they were.
    std::shared_ptr<const MenuNotificationService> notifications;
    if (!snapshot) {
        notifications = std::make_shared<const MenuNotificationService>(
            MenuNotificationStore(paths.defaultMenuNotificationHistoryURL()),
            std::make_shared<desktop::UserNotificationMenuDeliverer>(desktop::DesktopNotifyClient::shared(),
                                                                     desktop::runningProgramBundle()),
            3'600, 604'800, 500);
    }
    // One hung-app detector for the refreshes and the quit action: a process counts as hung only
    // after readings some time apart, so both must share what earlier readings saw.
    const auto hungAppDetector = std::make_shared<HungAppDetector>();
    auto environment = MenuRefreshEnvironment::system(paths, notifications);
    environment.writesStores = !snapshot;
    environment.hungApps = hungAppDetector;
    MenuPopoverModel model(std::move(environment));
    MenuPopoverPublisher publisher(model);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    MenuPopoverHost host(engine, publisher);

    if (snapshot) {
        model.refresh();
        MenuSnapshotHarness::Options options;
        options.settings = *snapshot;
        options.refresh = [&model] { model.refresh(); };
        options.isRefreshing = [&model] { return model.isRefreshing(); };
        options.makeWindow = [&host]() -> QQuickWindow* {
            QString error;
            QQuickWindow* window = host.createWindow(true, &error);
            if (!window) menuLog("Could not build the popover: " + error.toStdString());
            return window;
        };
        options.beforeCapture = [&publisher] { publisher.rebuild(); };
        MenuSnapshotHarness harness(options);
        QObject::connect(&model, &MenuPopoverModel::refreshFinished, &harness, &MenuSnapshotHarness::refreshFinished);
        QObject::connect(&harness, &MenuSnapshotHarness::finished, &application, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        harness.start();
        const int status = QApplication::exec();
        // An image that was not written fails the run.
        return status != 0 ? status : (harness.failures() > 0 ? 1 : 0);
    }

    const desktop::MainAppOpener opener(
        desktop::MainAppLocator::programBundle(QCoreApplication::applicationFilePath().toStdString()));
    const HungAppQuitter quitter;
    auto hooks = MenuAgentHooks::of(model);
    hooks.openMainApp = [&opener] { (void)opener.openMainApp(); };
    hooks.openModule = [&opener](CorvaneModule module) { (void)opener.openModule(module); };
    hooks.detectHungApps = [hungAppDetector] { return hungAppDetector->detect(); };
    hooks.quitHungApp = [&quitter](const HungAppRecord& record) { (void)quitter.forceQuit(record, false, true); };
    hooks.confirmHungAppQuit = menuConfirmHungAppQuit;
    MenuAgentController controller(hooks);
    MenuStatusItem statusItem(controller);

    QObject::connect(&model, &MenuPopoverModel::refreshFinished, &controller, &MenuAgentController::modelRefreshed);
    const auto showStatus = [&] {
        statusItem.setStatus(QString::fromStdString(model.statusSentence()), model.alertStands());
    };
    QObject::connect(&model, &MenuPopoverModel::stateChanged, &statusItem, showStatus);
    QObject::connect(&controller, &MenuAgentController::popoverShowRequested, &host,
                     [&] { host.show(statusItem.geometry()); });
    QObject::connect(&controller, &MenuAgentController::popoverCloseRequested, &host, &MenuPopoverHost::hide);
    QObject::connect(&controller, &MenuAgentController::contextMenuRequested, &statusItem,
                     &MenuStatusItem::showContextMenu);
    QObject::connect(&controller, &MenuAgentController::quitRequested, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    QObject::connect(&host, &MenuPopoverHost::dismissed, &controller, &MenuAgentController::popoverDidClose);
    QObject::connect(&host, &MenuPopoverHost::quickAction, &controller, &MenuAgentController::quickActionNamed);
    QObject::connect(&host, &MenuPopoverHost::scanRequested, &controller,
                     [&controller] { controller.quickAction(MenuQuickAction::scan); });
    QObject::connect(&host, &MenuPopoverHost::cancelRequested, &model, &MenuPopoverModel::cancelScan);
    QObject::connect(&host, &MenuPopoverHost::refreshRequested, &controller, &MenuAgentController::refreshNow);
    QObject::connect(&host, &MenuPopoverHost::openMainApp, &controller, &MenuAgentController::popoverOpenMainApp);
    QObject::connect(&host, &MenuPopoverHost::quit, &controller, &MenuAgentController::popoverQuit);

    statusItem.start();
    controller.start();
    showStatus();
    return QApplication::exec();
}
