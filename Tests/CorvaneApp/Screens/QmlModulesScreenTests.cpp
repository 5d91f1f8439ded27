// The QML modules the programs load at run time are there: every module a QML file of the tree
// imports resolves, and so does every module those modules' own QML files import in turn (Qt's
// non-native dialogs load their implementation only when first opened, so a missing package shows
// up only then, as a crash); and the shredder's "Add Files…" opens its file dialog and cancels it.

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QLibraryInfo>
#include <QtCore/QRegularExpression>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <set>
#include <string_view>

#include "ScreenStage.hpp"

namespace corvane::app::testing {
namespace {

// The module names of a QML text's import lines (quoted imports of folders and scripts left out).
std::set<QString> qmlImportedModules(const QString& text) {
    static const QRegularExpression line(QStringLiteral("^\\s*import\\s+([A-Za-z_][A-Za-z0-9_.]*)"),
                                         QRegularExpression::MultilineOption);
    std::set<QString> modules;
    for (auto match = line.globalMatch(text); match.hasNext();) modules.insert(match.next().captured(1));
    return modules;
}

QString qmlFileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What an installed module brings in at run time: the modules its qmldir imports (optional ones
// aside) or depends on, those its own QML files import, and its implementation sub-modules
// ("…impl"), which Qt loads behind its public types.
std::set<QString> qmlInstalledModuleNeeds(const QString& importsFolder, const QString& module) {
    const QString folder = importsFolder + QLatin1Char('/') + QString(module).replace(QLatin1Char('.'), QLatin1Char('/'));
    std::set<QString> needs;
    for (const QString& line : qmlFileText(folder + QStringLiteral("/qmldir")).split(QLatin1Char('\n'))) {
        QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // An optional import is taken only where installed (other platforms' styles); a default
        // one is the fallback and must be there.
        if (!words.isEmpty() && words.front() == QLatin1String("optional")) continue;
        if (!words.isEmpty() && words.front() == QLatin1String("default")) words.removeFirst();
        if (words.size() >= 2 && (words[0] == QLatin1String("import") || words[0] == QLatin1String("depends"))) {
            needs.insert(words[1]);
        } else if (words.size() >= 3 && words.back().endsWith(QLatin1String(".qml"))) {
            needs.merge(qmlImportedModules(qmlFileText(folder + QLatin1Char('/') + words.back())));
        }
    }
    QDirIterator children(folder, QDir::Dirs | QDir::NoDotAndDotDot);
    while (children.hasNext()) {
        const QString child = children.next();
        if (child.endsWith(QLatin1String("impl")) && QFile::exists(child + QStringLiteral("/qmldir"))) {
            needs.insert(module + QLatin1Char('.') + QFileInfo(child).fileName());
        }
    }
    return needs;
}

TEST(QmlModulesTest, EveryModuleTheProgramsImportResolvesWithWhatItImportsInTurn) {
    const char* source = std::getenv("CORVANE_TEST_SOURCE_DIR");
    ASSERT_TRUE(source && *source);
    const QString sources = QString::fromLocal8Bit(source) + QStringLiteral("/Sources");

    // The tree's own modules are built into the programs; only what they import is looked up.
    std::set<QString> own;
    static const QRegularExpression uri(QStringLiteral("\\bURI\\s+([A-Za-z_][A-Za-z0-9_.]*)"));
    QDirIterator lists(sources, {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (lists.hasNext()) {
        for (auto match = uri.globalMatch(qmlFileText(lists.next())); match.hasNext();) own.insert(match.next().captured(1));
    }
    ASSERT_TRUE(own.count(QStringLiteral("Corvane.App")) && own.count(QStringLiteral("Corvane.UI")));

    std::deque<QString> pending;
    std::set<QString> seen;
    int files = 0;
    QDirIterator qml(sources, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (qml.hasNext()) {
        ++files;
        for (const QString& module : qmlImportedModules(qmlFileText(qml.next()))) {
            if (!own.count(module) && seen.insert(module).second) pending.push_back(module);
        }
    }
    ASSERT_GT(files, 100);
    ASSERT_TRUE(seen.count(QStringLiteral("QtQuick.Dialogs")));

    const QString installed = QLibraryInfo::path(QLibraryInfo::QmlImportsPath);
    QQmlEngine engine;
    while (!pending.empty()) {
        const QString module = pending.front();
        pending.pop_front();
        QQmlComponent component(&engine);
        component.setData(("import " + module + "\nimport QtQml\nQtObject {}\n").toUtf8(), QUrl());
        EXPECT_FALSE(component.isError()) << module.toStdString() << ": " << component.errorString().toStdString();
        for (const QString& need : qmlInstalledModuleNeeds(installed, module)) {
            if (!own.count(need) && seen.insert(need).second) pending.push_back(need);
        }
    }
    // The shredder's file dialog draws itself with these, behind QtQuick.Dialogs.
    for (const char* module : {"QtQuick.Dialogs.quickimpl", "Qt.labs.folderlistmodel"}) {
        EXPECT_TRUE(seen.count(QString::fromLatin1(module))) << module;
    }
}

// Both of its buttons open it in the home (not the folder above it, not the working folder), as
// the dialog itself shows it once open.
TEST(QmlModulesTest, TheShreddersAddFilesOpensItsFileDialogInTheHomeAndCancelLeavesTheQueueEmpty) {
    ScreenStage stage;
    ASSERT_TRUE(stage.loaded());
    stage.model().setSelectedModule(CorvaneModule::shredder);
    stage.settle();
    QQuickItem* screen = stage.item(QStringLiteral("shredderScreen"));
    ASSERT_NE(screen, nullptr);
    QObject* picker = screen->findChild<QObject*>(QStringLiteral("shredFilePicker"));
    ASSERT_NE(picker, nullptr);
    QObject* shredder = qvariant_cast<QObject*>(screen->property("shredder"));
    ASSERT_NE(shredder, nullptr);
    const QUrl home = QUrl::fromLocalFile(QString::fromStdString(stage.home().string()));

    for (const char* button : {"addFilesButton", "headerAddFilesButton"}) {
        SCOPED_TRACE(button);
        QQuickItem* add = stage.item(QString::fromLatin1(button));
        ASSERT_NE(add, nullptr);
        const QPointF centre = add->mapToScene(QPointF(add->width() / 2, add->height() / 2));
        QTest::mouseClick(stage.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        stage.settle();
        ASSERT_TRUE(picker->property("visible").toBool()) << "the dialog is open";
        EXPECT_EQ(picker->property("currentFolder").toUrl().adjusted(QUrl::StripTrailingSlash).toString().toStdString(),
                  home.toString().toStdString());
        if (std::string_view(button) == "addFilesButton") stage.capture(QStringLiteral("shredder-file-dialog-light"));

        QTest::keyClick(stage.window(), Qt::Key_Escape);
        stage.settle();
        EXPECT_FALSE(picker->property("visible").toBool()) << "Escape cancels it";
        EXPECT_TRUE(picker->property("selectedFiles").toList().isEmpty());
        EXPECT_EQ(shredder->property("presentation").toMap().value(QStringLiteral("queuedCount")).toInt(), 0);
    }
}

} // namespace
} // namespace corvane::app::testing
