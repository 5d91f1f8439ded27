// The render test's entry: a private home, a GUI application (the virtual display's), the interface
// fonts from the resource bundle beside the test, the Corvane.UI module, then the tests, any of
// which fails when Qt prints a warning while it runs.

#include <QtGui/QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CorvaneUI/Qt/Fonts.hpp"
#include "PrivateHome.hpp"
#include "QmlWarnings.hpp"
#include "Support/TempDir.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_UIPlugin)

int corvaneRegisteredFontFiles = 0;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const corvane::testing::TempDir home;
    // The shards of one binary run at the same time, each with a shader cache of its own: Qt writes
    // a cached shader in place, and a shard reading another's half-written file warns.
    auto shaderCache = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "render-test-cache";
    if (const char* shard = std::getenv("GTEST_SHARD_INDEX"); shard && *shard) shaderCache /= std::string("shard-") + shard;
    corvane::ui::testing::usePrivateHome(home.path(), shaderCache);

    corvane::ui::testing::captureQtWarnings();
    auto* warnings = new corvane::ui::testing::QtWarningsFailTests; // owned by the listener list
    ::testing::UnitTest::GetInstance()->listeners().Append(warnings);

    int result = 0;
    {
        QGuiApplication app(argc, argv);
        corvaneRegisteredFontFiles = corvane::ui::registerInterfaceFonts();
        result = RUN_ALL_TESTS();
    }
    QStringList outside = warnings->outsideTests();
    outside.append(corvane::ui::testing::takeQtWarnings());
    if (!outside.isEmpty()) {
        std::fprintf(stderr, "Qt printed %lld warning(s) outside the tests:\n  %s\n", static_cast<long long>(outside.size()),
                     qPrintable(outside.join(QStringLiteral("\n  "))));
        result = 1;
    }
    return result;
}
