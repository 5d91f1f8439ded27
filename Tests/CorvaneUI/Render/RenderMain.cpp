// The render test's entry: a GUI application (the virtual display's), the interface fonts from the
// resource bundle beside the test, the Corvane.UI module, then the tests.

#include <QtGui/QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include "CorvaneUI/Qt/Fonts.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_UIPlugin)

int corvaneRegisteredFontFiles = 0;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    corvaneRegisteredFontFiles = corvane::ui::registerInterfaceFonts();
    return RUN_ALL_TESTS();
}
