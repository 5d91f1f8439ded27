// The QML test's entry: Qt Quick Test over the tst_*.qml files of this folder, with the Corvane.UI
// module, the interface fonts from the resource bundle beside the test and a private home, in the
// light appearance. ctest passes every interface test the options of the GoogleTest binaries;
// Qt Quick Test does not know them, so they are dropped here.

#include <QtCore/QObject>
#include <QtQml/QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <filesystem>
#include <string_view>
#include <vector>

#include "CorvaneUI/Qt/Fonts.hpp"
#include "CorvaneUI/Qt/Theme.hpp"
#include "PrivateHome.hpp"
#include "Support/TempDir.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_UIPlugin)

class QuickTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() {
        corvane::ui::registerInterfaceFonts();
        corvane::ui::Theme::instance()->setAppearance(QStringLiteral("light"));
    }
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

int main(int argc, char** argv) {
    const corvane::testing::TempDir home;
    corvane::ui::testing::usePrivateHome(home.path(),
                                         std::filesystem::read_symlink("/proc/self/exe").parent_path() / "render-test-cache");
    std::vector<char*> arguments;
    for (int i = 0; i < argc; ++i) {
        if (!std::string_view(argv[i]).starts_with("--gtest")) arguments.push_back(argv[i]);
    }
    QuickTestSetup setup;
    return quick_test_main_with_setup(static_cast<int>(arguments.size()), arguments.data(), "CorvaneUIQuickTests",
                                      CORVANE_QUICK_TEST_DIR, &setup);
}

#include "QuickTestMain.moc"
