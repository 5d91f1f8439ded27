#include "CorvaneApp/Snapshot/SnapshotHarness.hpp"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "CorvaneUI/Qt/Theme.hpp"

namespace corvane::app {
namespace {

bool harnessIsFlickable(const QQuickItem* item) {
    for (const QMetaObject* type = item->metaObject(); type; type = type->superClass()) {
        if (QByteArray(type->className()) == "QQuickFlickable") return true;
    }
    return false;
}

void harnessCollectFlickables(QQuickItem* item, std::vector<QQuickItem*>& found) {
    if (harnessIsFlickable(item)) found.push_back(item);
    for (QQuickItem* child : item->childItems()) harnessCollectFlickables(child, found);
}

std::string harnessFormat(const char* format, auto... values) {
    char line[512];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

} // namespace

SnapshotHarness::SnapshotHarness(Options options, SnapshotSubject& subject, SnapshotAppearanceStore& appearanceStore,
                                 QObject* parent)
    : QObject(parent), options_(std::move(options)), subject_(subject), appearanceStore_(appearanceStore) {
    if (!options_.log) {
        options_.log = [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        };
    }
    // A run that could not write an image ends with status 1.
    if (!options_.quit) options_.quit = [this] { QCoreApplication::exit(failures_ > 0 ? 1 : 0); };
    if (!options_.environment) options_.environment = processSnapshotEnvironment();
}

QQuickItem* SnapshotHarness::scrollTarget(QQuickItem* root) {
    if (!root) return nullptr;
    std::vector<QQuickItem*> flickables;
    harnessCollectFlickables(root, flickables);
    QQuickItem* largest = nullptr;
    qreal largestArea = -1;
    for (QQuickItem* item : flickables) {
        const qreal area = item->width() * item->height();
        if (area > largestArea) {
            largest = item;
            largestArea = area;
        }
    }
    return largest;
}

void SnapshotHarness::start() {
    // A folder that cannot be made is not reported here: each capture reports its own failure.
    QDir().mkpath(QString::fromStdString(options_.configuration.outputFolder));
    after(options_.timing.start, &SnapshotHarness::findWindow);
}

void SnapshotHarness::after(int milliseconds, void (SnapshotHarness::*step)()) {
    QTimer::singleShot(std::max(milliseconds, 0), this, [this, step] { (this->*step)(); });
}

void SnapshotHarness::findWindow() {
    QQuickWindow* window = options_.window ? options_.window() : nullptr;
    if (!window || !window->isVisible() || !window->contentItem()) {
        options_.log("SnapshotHarness found no visible window");
        ++failures_;
        finished_ = true;
        emit finished();
        options_.quit();
        return;
    }
    window_ = window;
    const auto& configuration = options_.configuration;
    window_->resize(static_cast<int>(std::lround(configuration.width)), static_cast<int>(std::lround(configuration.height)));
    displayWindow();
    if (!configuration.forceAppearance) storedAppearanceAtStart_ = appearanceStore_.storedAppearance();
    pass_ = 0;
    startPass();
}

std::string SnapshotHarness::passAppearance() const { return options_.configuration.appearances[pass_]; }

void SnapshotHarness::startPass() {
    if (pass_ >= options_.configuration.appearances.size()) {
        finish();
        return;
    }
    if (!options_.configuration.forceAppearance) {
        appearanceStore_.storeAppearance(passAppearance());
        after(options_.timing.appearance, &SnapshotHarness::applyPassAppearance);
    } else {
        applyPassAppearance();
    }
}

void SnapshotHarness::applyPassAppearance() {
    // Only "dark" is dark; any other name ("system" too) renders light and still names the files.
    ui::Theme* theme = ui::Theme::instance();
    themeAppearanceBeforePass_ = theme->appearance();
    theme->setAppearance(passAppearance() == "dark" ? QStringLiteral("dark") : QStringLiteral("light"));
    if (options_.configuration.onboarding) {
        after(options_.timing.onboarding, &SnapshotHarness::captureOnboarding);
        return;
    }
    module_ = 0;
    startModule();
}

void SnapshotHarness::captureOnboarding() {
    displayWindow();
    const auto& step = options_.configuration.onboardingStep;
    capture(onboardingCaptureFileName(step, passAppearance()), describedCaptureFileName("onboarding-", step, passAppearance()));
    endPass();
}

void SnapshotHarness::endPass() {
    ui::Theme::instance()->setAppearance(themeAppearanceBeforePass_);
    ++pass_;
    startPass();
}

void SnapshotHarness::startModule() {
    if (module_ >= options_.configuration.modules.size()) {
        endPass();
        return;
    }
    subject_.selectModule(options_.configuration.modules[module_]);
    after(options_.timing.module, &SnapshotHarness::prepareModule);
}

void SnapshotHarness::prepareModule() {
    positions_ = snapshotScrollPositions(options_.environment("CORVANE_SNAPSHOT_SCROLL_Y"));
    pauses_ = 0;
    switch (options_.configuration.modules[module_]) {
    case CorvaneModule::apps:
        inventoryStartMs_ = QDateTime::currentMSecsSinceEpoch();
        subject_.loadInstalledApps();
        waitForInventory();
        return;
    case CorvaneModule::storageMap:
    case CorvaneModule::siliconHealth:
        subject_.runModuleScan(options_.configuration.modules[module_]);
        waitForScan();
        return;
    case CorvaneModule::monitor:
        after(options_.timing.monitor, &SnapshotHarness::capturePositions);
        return;
    default:
        capturePositions();
        return;
    }
}

double SnapshotHarness::secondsSinceInventoryStart() const {
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch() - inventoryStartMs_) / 1000.0;
}

void SnapshotHarness::waitForInventory() {
    const bool loading = subject_.isScanningAppInventory() ||
                         (subject_.installedAppCount() == 0 && !subject_.appInventoryPublished());
    if (pauses_ < options_.timing.inventoryPauses && loading) {
        if (pauses_ % 40 == 0) {
            options_.log(harnessFormat("SnapshotHarness waiting for app inventory (%ld apps)",
                                       static_cast<long>(subject_.installedAppCount())));
        }
        ++pauses_;
        after(options_.timing.pause, &SnapshotHarness::waitForInventory);
        return;
    }
    options_.log(harnessFormat("SnapshotHarness app inventory first paint: %ld apps in %.2fs",
                               static_cast<long>(subject_.installedAppCount()), secondsSinceInventoryStart()));
    displayWindow();
    capture(pendingAppsCaptureFileName(passAppearance()), describedCaptureFileName("apps-pending", "", passAppearance()));
    pauses_ = 0;
    waitForSizes();
}

void SnapshotHarness::waitForSizes() {
    if (pauses_ < options_.timing.inventoryPauses && subject_.appEnrichmentInProgress()) {
        if (pauses_ % 40 == 0) {
            options_.log(harnessFormat("SnapshotHarness waiting for app sizes (%ld of %ld measured)",
                                       static_cast<long>(subject_.enrichedAppCount()),
                                       static_cast<long>(subject_.installedAppCount())));
        }
        ++pauses_;
        after(options_.timing.pause, &SnapshotHarness::waitForSizes);
        return;
    }
    options_.log(harnessFormat("SnapshotHarness app inventory settled: %ld of %ld apps measured in %.2fs",
                               static_cast<long>(subject_.enrichedAppCount()),
                               static_cast<long>(subject_.installedAppCount()), secondsSinceInventoryStart()));
    after(options_.timing.settle, &SnapshotHarness::capturePositions);
}

void SnapshotHarness::waitForScan() {
    if (pauses_ < options_.timing.scanPauses && subject_.isScanning()) {
        ++pauses_;
        after(options_.timing.pause, &SnapshotHarness::waitForScan);
        return;
    }
    after(options_.timing.settle, &SnapshotHarness::capturePositions);
}

void SnapshotHarness::capturePositions() {
    displayWindow();
    const CorvaneModule module = options_.configuration.modules[module_];
    // Positions are never reset in between: 0 or less after a positive one keeps where it was.
    for (const double position : positions_) {
        scrollTo(position);
        displayWindow();
        const std::string middle =
            position != 0 ? "-scroll" + std::to_string(static_cast<long long>(std::trunc(position))) : std::string();
        capture(moduleCaptureFileName(module, position, passAppearance()),
                describedCaptureFileName(toString(module), middle, passAppearance()));
    }
    ++module_;
    // Back to the event loop before the next selection, so this screen's work settles first.
    after(0, &SnapshotHarness::startModule);
}

void SnapshotHarness::scrollTo(double position) {
    if (!(position > 0) || !window_) return;
    QQuickItem* target = scrollTarget(window_->contentItem());
    if (!target) return;
    // As a scroll view does, the position stays within the content.
    const qreal originY = target->property("originY").toReal();
    const qreal contentHeight = target->property("contentHeight").toReal();
    const qreal highest = originY + std::max<qreal>(0, contentHeight - target->height());
    target->setProperty("contentY", std::clamp<qreal>(originY + position, originY, highest));
}

void SnapshotHarness::displayWindow() {
    if (!window_) return;
    // Layouts whose inputs changed are settled before a frame is taken.
    window_->contentItem()->polish();
    QCoreApplication::sendPostedEvents();
}

void SnapshotHarness::capture(const std::optional<std::string>& fileName, const std::string& describedName) {
    QString error;
    const bool written =
        fileName && window_ &&
        ui::writeScreenCapture(window_, QDir(QString::fromStdString(options_.configuration.outputFolder))
                                            .filePath(QString::fromStdString(*fileName)),
                               &error);
    options_.log((written ? "SnapshotHarness wrote " : "SnapshotHarness failed to render ") + describedName);
    if (!written) ++failures_;
}

void SnapshotHarness::finish() {
    if (!options_.configuration.forceAppearance) {
        if (storedAppearanceAtStart_) {
            appearanceStore_.storeAppearance(*storedAppearanceAtStart_);
        } else {
            appearanceStore_.removeAppearance();
        }
    }
    finished_ = true;
    emit finished();
    options_.quit();
}

bool runSnapshotHarnessIfRequested(QObject* owner, SnapshotSubject& subject, SnapshotAppearanceStore& store,
                                   std::function<QQuickWindow*()> window) {
    auto configuration = SnapshotConfiguration::read(processSnapshotEnvironment());
    if (!configuration) return false;
    SnapshotHarness::Options options;
    options.configuration = std::move(*configuration);
    options.window = std::move(window);
    auto* harness = new SnapshotHarness(std::move(options), subject, store, owner);
    harness->start();
    return true;
}

} // namespace corvane::app
