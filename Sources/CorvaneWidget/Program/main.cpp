// The desktop widget's entry. Shows the app's widget snapshot in a small always-on-top window that
// stays on the desktop until it is removed from its menu (and comes back at login when the user
// chose "Open at Login" there); one window per family, a second launch of a family bringing the
// shown one to the front. With
// CORVANE_SNAPSHOT_DIR set it reads the snapshot once, renders both families in each appearance
// into that folder (made when missing) and quits, touching neither the defaults nor the autostart
// entry and leaving no cache in the home; it ends with status 1 when any capture could not be
// written.

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QScreen>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/LocaleFormatters.hpp"
#include "CorvaneCore/Foundation/PrivateRuntimeFolder.hpp"
#include "CorvaneCore/Platform/OwnedTemporaryFolders.hpp"
#include "CorvaneDesktop/AppLinkOpener.hpp"
#include "CorvaneDesktop/ProgramArguments.hpp"
#include "CorvaneDesktop/TerminationSignals.hpp"
#include "CorvaneUI/Geometry/Metrics.hpp"
#include "CorvaneUI/Qt/DesktopPreferences.hpp"
#include "CorvaneUI/Qt/Fonts.hpp"
#include "CorvaneUI/Snapshot/SnapshotRunCaches.hpp"
#include "CorvaneWidget/Model/WidgetCaptureNames.hpp"
#include "CorvaneWidget/Model/WidgetPresentation.hpp"
#include "CorvaneWidget/Qt/WidgetInstance.hpp"
#include "CorvaneWidget/Qt/WidgetModel.hpp"
#include "CorvaneWidget/Qt/WidgetSession.hpp"
#include "CorvaneWidget/Qt/WidgetSnapshotRun.hpp"
#include "CorvaneWidget/Qt/WidgetWindowShape.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_UIPlugin)
Q_IMPORT_QML_PLUGIN(Corvane_WidgetPlugin)

namespace {

std::optional<std::string> widgetEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void widgetLog(const QString& line) {
    std::fprintf(stderr, "%s\n", qPrintable(line));
    std::fflush(stderr);
}

double widgetPointFactor() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return corvane::ui::rendererPointSize(1, screen ? screen->logicalDotsPerInchY() : 96.0);
}

} // namespace

int main(int argc, char** argv) {
    using namespace corvane;
    using namespace corvane::widget;

    const auto arguments = desktop::ProgramArguments::parse(
        "CorvaneWidget", {{"--family", {"small", "medium"}, "the size to show (else the last shown, else small)"}}, argc,
        argv);
    if (const auto status = desktop::finishRefusedStart(arguments)) return *status;
    const auto familyArgument = arguments.value("--family");
    const auto snapshotFolder = widgetEnvironment("CORVANE_SNAPSHOT_DIR");
    if (snapshotFolder) ui::keepSnapshotRunCachesOutOfTheHome();

    // Temporary folders a killed run of one of our programs left behind go first.
    removeAbandonedTemporaryFolders();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("CorvaneWidget"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    QApplication::setQuitOnLastWindowClosed(false);
    desktop::quitOnTerminationSignals();
    ui::registerInterfaceFonts();

    const auto paths = CorvanePaths::currentUser();
    const WidgetSession session(paths, QCoreApplication::applicationFilePath().toStdString());
    WidgetFamily family = WidgetFamily::small;
    // One widget per family: a launch of a family already shown brings that one to the front and
    // ends before it writes or shows anything.
    std::unique_ptr<WidgetInstance> instance;
    if (!snapshotFolder) {
        instance = std::make_unique<WidgetInstance>(privateRuntimeFolder());
        const WidgetFamily wanted = startFamily(familyArgument, session.defaults());
        switch (instance->claim(wanted)) {
        case WidgetInstance::Claim::shown: break;
        case WidgetInstance::Claim::raisedRunning:
            widgetLog(QStringLiteral("The %1 widget is already shown; it was brought to the front.")
                          .arg(QString::fromUtf8(toString(wanted).data(), qsizetype(toString(wanted).size()))));
            return 0;
        case WidgetInstance::Claim::running:
            widgetLog(QString::fromStdString(instance->problem()));
            return 0;
        case WidgetInstance::Claim::unavailable:
            widgetLog(QString::fromStdString(instance->problem()));
            instance.reset();
            break;
        }
        QStringList problems;
        family = session.start(familyArgument, &problems);
        for (const auto& problem : problems) widgetLog(problem);
    }

    const std::string locale = systemFormattingLocaleIdentifier();
    // The free space is read live from the home's volume, as the app's Monitor reads it.
    const CorvaneWidgetProvider provider({}, {}, CorvaneWidgetProvider::homeVolumeStorage(paths.homeDirectory()));
    WidgetModel model(WidgetModel::Options{provider, WidgetPresenter(locale, {}, HomeLayout::processKind()), family,
                                           ColorScheme::light, widgetPointFactor(), 250});

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    qmlRegisterSingletonInstance("Corvane.Widget", 1, 0, "WidgetModel", &model);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/Widget/WidgetWindow.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return 1;
    // Without a compositor the card's corners would be black: the window takes the card's shape.
    new WidgetWindowShape(*window, WidgetPresentation::cornerRadius);

    if (snapshotFolder) {
        model.setEntry(provider.snapshot());
        window->show();
        WidgetSnapshotRunOptions options;
        options.outputFolder = QString::fromStdString(*snapshotFolder);
        options.appearances = WidgetCaptureNames::appearances(widgetEnvironment("CORVANE_SNAPSHOT_APPEARANCES"));
        // A capture that was not written is a failed run, not a quiet success.
        return runWidgetSnapshots(model, window, options) == 0 ? 0 : 1;
    }

    // The desktop's colour scheme, followed live; light until (or unless) the portal answers.
    ui::DesktopPreferences preferences;
    const auto applyScheme = [&] { model.setScheme(preferences.colorScheme().value_or(ColorScheme::light)); };
    QObject::connect(&preferences, &ui::DesktopPreferences::changed, &model, applyScheme);
    applyScheme();

    const desktop::AppLinkOpener opener(QCoreApplication::applicationFilePath().toStdString());
    QObject::connect(&model, &WidgetModel::linkActivated, &model, [&opener](const QString& link) {
        if (!opener.open(link)) widgetLog(QStringLiteral("Could not open ") + link);
    });

    // The last position is kept a moment after the window stops moving.
    QTimer positionSave;
    positionSave.setSingleShot(true);
    positionSave.setInterval(500);
    QObject::connect(&positionSave, &QTimer::timeout, &model, [&] {
        QString problem;
        if (!session.rememberPosition(model.family(), {window->x(), window->y()}, &problem)) widgetLog(problem);
    });
    QObject::connect(&model, &WidgetModel::windowMoved, &positionSave, [&positionSave] { positionSave.start(); });

    QMenu menu;
    QAction* small = menu.addAction(QStringLiteral("Small"));
    QAction* medium = menu.addAction(QStringLiteral("Medium"));
    menu.addSeparator();
    QAction* atLogin = menu.addAction(QStringLiteral("Open at Login"));
    QAction* remove = menu.addAction(QStringLiteral("Remove Widget"));
    small->setCheckable(true);
    medium->setCheckable(true);
    atLogin->setCheckable(true);
    const auto choose = [&](WidgetFamily chosen) {
        // A family another widget shows stays with it: that one comes to the front instead.
        if (instance) {
            const auto claim = instance->claim(chosen);
            if (claim == WidgetInstance::Claim::raisedRunning || claim == WidgetInstance::Claim::running) return;
            if (claim == WidgetInstance::Claim::unavailable) widgetLog(QString::fromStdString(instance->problem()));
        }
        const WidgetFamily before = model.family();
        model.setFamily(chosen);
        QString problem;
        if (!session.switchFamily(before, chosen, &problem)) widgetLog(problem);
    };
    QObject::connect(small, &QAction::triggered, &model, [&] { choose(WidgetFamily::small); });
    QObject::connect(medium, &QAction::triggered, &model, [&] { choose(WidgetFamily::medium); });
    QObject::connect(atLogin, &QAction::triggered, &model, [&](bool on) {
        QString problem;
        const auto shown = instance ? instance->shownFamilies() : std::vector<WidgetFamily>{model.family()};
        if (!session.setOpensAtLogin(on, shown, &problem)) widgetLog(problem);
    });
    QObject::connect(remove, &QAction::triggered, &model, [&] {
        QString problem;
        if (!session.remove(model.family(), &problem)) widgetLog(problem);
        QCoreApplication::quit();
    });
    QObject::connect(&model, &WidgetModel::contextMenuRequested, &menu, [&] {
        small->setChecked(model.family() == WidgetFamily::small);
        medium->setChecked(model.family() == WidgetFamily::medium);
        atLogin->setChecked(session.opensAtLogin());
        menu.popup(QCursor::pos());
    });

    // A remembered place on a screen that is gone is ignored: the window manager places it.
    if (const auto position = session.position(family)) {
        const QPoint place(static_cast<int>(std::clamp<std::int64_t>(position->x, INT_MIN / 2, INT_MAX / 2)),
                           static_cast<int>(std::clamp<std::int64_t>(position->y, INT_MIN / 2, INT_MAX / 2)));
        if (QGuiApplication::screenAt(place)) window->setPosition(place);
    }
    if (instance) {
        QObject::connect(instance.get(), &WidgetInstance::raiseRequested, window, [window] {
            window->show();
            window->raise();
            window->requestActivate();
        });
    }
    model.start();
    window->show();
    return QApplication::exec();
}
