// The platform tests' entry: a private home, a GUI application on the platform ctest chose (the
// virtual X server's, or offscreen), then the tests. Started as
// `CorvaneAppPlatformTests --key-witness TITLE KEYS STOP` it is instead the other program of the
// input lock test: a window titled TITLE that appends the text of every key it receives to the
// file KEYS, until the file STOP appears.

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "Support/TempDir.hpp"

namespace {

class ScreenCleaningKeyWitness final : public QWindow {
public:
    explicit ScreenCleaningKeyWitness(QString keysFile) : keysFile_(std::move(keysFile)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QFile keys(keysFile_);
        if (keys.open(QIODevice::Append)) keys.write(event->text().toUtf8());
    }

private:
    QString keysFile_;
};

int runScreenCleaningKeyWitness(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QString title = QString::fromLocal8Bit(argv[2]);
    const QString stopFile = QString::fromLocal8Bit(argv[4]);
    ScreenCleaningKeyWitness window(QString::fromLocal8Bit(argv[3]));
    window.setTitle(title);
    window.setGeometry(0, 0, 240, 160);
    window.show();
    QFileSystemWatcher watcher({QFileInfo(stopFile).absolutePath()});
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &application, [&] {
        if (QFile::exists(stopFile)) application.quit();
    });
    QTimer::singleShot(60'000, &application, &QGuiApplication::quit);  // never outlives its test
    if (QFile::exists(stopFile)) return 0;
    return QGuiApplication::exec();
}

// Qt's caches and runtime folder would otherwise be written into the real home.
void useAppPlatformPrivateHome(const std::filesystem::path& home) {
    const auto folder = [&](const char* name) {
        const auto path = home / name;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path.string();
    };
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder(".config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", folder(".cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", folder(".local/share").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder("runtime").c_str(), 1);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--key-witness") return runScreenCleaningKeyWitness(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const corvane::testing::TempDir home;
    useAppPlatformPrivateHome(home.path());
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
