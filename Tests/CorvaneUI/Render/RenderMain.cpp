// The render test's entry: a private home, a GUI application (the virtual display's), the interface
// fonts from the resource bundle beside the test, the Corvane.UI module, then the tests, any of
// which fails when Qt prints a warning while it runs.

#include <QtGui/QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "CorvaneUI/Qt/Fonts.hpp"
#include "QmlWarnings.hpp"
#include "Support/TempDir.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_UIPlugin)

int corvaneRegisteredFontFiles = 0;

namespace {

// Qt's and Mesa's shader caches and the runtime folder would otherwise be written into the real
// home; the desktop's session bus and a proxy would make the scenes depend on the machine (its
// appearance, where loopback requests go). The shader caches live beside the test binary instead,
// so a second run does not build every effect's shaders again.
void usePrivateHome(const std::filesystem::path& home, const std::filesystem::path& shaderCache) {
    const auto folder = [&](const char* name) {
        const auto path = home / name;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    };
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder(".config").c_str(), 1);
    std::filesystem::create_directories(shaderCache);
    ::setenv("XDG_CACHE_HOME", shaderCache.c_str(), 1);
    ::setenv("QML_DISABLE_DISK_CACHE", "1", 1);
    ::setenv("XDG_DATA_HOME", folder(".local/share").c_str(), 1);
    ::setenv("XDG_STATE_HOME", folder(".local/state").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder("runtime").c_str(), 1);
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                             "all_proxy", "ALL_PROXY"}) {
        ::unsetenv(name);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const corvane::testing::TempDir home;
    usePrivateHome(home.path(), std::filesystem::read_symlink("/proc/self/exe").parent_path() / "render-test-cache");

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
