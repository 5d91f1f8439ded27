#include "CorvaneMenu/App/MenuSnapshotHarness.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <utility>

#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "CorvaneUI/Qt/Theme.hpp"

namespace corvane::menu {

namespace {

// Lets a window just shown be exposed and draw a frame at its size: a frame read back before that
// is the scene at no particular size (or black on a loaded machine).
void settleSnapshotWindow(QQuickWindow* window) {
    const QDeadlineTimer exposed(2000);
    while (!exposed.hasExpired() && !window->isExposed()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    bool drawn = false;
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&drawn] { drawn = true; });
    window->contentItem()->polish();
    window->update();
    const QDeadlineTimer frame(2000);
    while (!drawn && !frame.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QObject::disconnect(connection);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

MenuSnapshotHarness::MenuSnapshotHarness(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (!options_.log) {
        options_.log = [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
    }
}

MenuSnapshotHarness::~MenuSnapshotHarness() = default;

void MenuSnapshotHarness::start() {
    // A folder that cannot be made shows as one failure per image.
    // An empty name is the working folder, which exists.
    if (!options_.settings.outputFolder.empty()) (void)QDir().mkpath(QString::fromStdString(options_.settings.outputFolder));
    QTimer::singleShot(options_.timing.settle, this, &MenuSnapshotHarness::nextTick);
}

void MenuSnapshotHarness::refreshFinished() {
    if (!onRefreshed_) return;
    delete refreshDeadline_;
    refreshDeadline_ = nullptr;
    auto then = std::exchange(onRefreshed_, nullptr);
    then();
}

void MenuSnapshotHarness::awaitRefresh(std::function<void()> then) {
    onRefreshed_ = std::move(then);
    auto* deadline = new QTimer(this);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, &MenuSnapshotHarness::refreshFinished);
    deadline->start(options_.timing.refreshLimit);
    refreshDeadline_ = deadline;
}

void MenuSnapshotHarness::nextTick() {
    if (ticksDone_ >= options_.settings.ticks) {
        QTimer::singleShot(options_.timing.finalPause, this, [this] {
            previousAppearance_ = ui::Theme::instance()->appearance();
            nextImage();
        });
        return;
    }
    const auto tick = [this] {
        ++ticksDone_;
        ++refreshesStarted_;
        awaitRefresh([this] { QTimer::singleShot(options_.timing.tick, this, &MenuSnapshotHarness::nextTick); });
        if (options_.refresh) options_.refresh();
    };
    // A refresh already running (the launch's) is let finish first, so each tick is one of its own.
    if (options_.isRefreshing && options_.isRefreshing()) {
        awaitRefresh(tick);
    } else {
        tick();
    }
}

void MenuSnapshotHarness::nextImage() {
    captured_.reset();
    if (nextName_ >= options_.settings.appearances.size()) {
        finish();
        return;
    }
    const std::string& name = options_.settings.appearances[nextName_++];
    ui::Theme::instance()->setAppearance(MenuSnapshotSettings::isDark(name) ? QStringLiteral("dark")
                                                                            : QStringLiteral("light"));
    if (options_.beforeCapture) options_.beforeCapture();
    bool written = false;
    const auto fileName = MenuSnapshotSettings::fileName(name);
    if (fileName && options_.makeWindow) {
        captured_.reset(options_.makeWindow());
        if (captured_) {
            captured_->setPosition(0, 0);
            captured_->show();
            settleSnapshotWindow(captured_.get());
            const QDir folder(QString::fromStdString(options_.settings.outputFolder));
            written = ui::writeScreenCapture(captured_.get(), folder.filePath(QString::fromStdString(*fileName)));
        }
    }
    if (!written) ++failures_;
    options_.log((written ? "MenuSnapshotHarness wrote " : "MenuSnapshotHarness failed to render ") +
                 MenuSnapshotSettings::describedFileName(name));
    QTimer::singleShot(options_.timing.afterImage, this, &MenuSnapshotHarness::nextImage);
}

void MenuSnapshotHarness::finish() {
    if (!previousAppearance_.isEmpty()) ui::Theme::instance()->setAppearance(previousAppearance_);
    emit finished();
}

} // namespace corvane::menu
