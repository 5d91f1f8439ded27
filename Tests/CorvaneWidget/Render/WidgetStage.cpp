#include "WidgetStage.hpp"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "CorvaneUI/Geometry/Metrics.hpp"
#include "CorvaneUI/Qt/ScreenCapture.hpp"
#include "CorvaneWidget/Qt/WidgetSnapshotRun.hpp"
#include "TextFixtures.hpp"

Q_IMPORT_QML_PLUGIN(Corvane_WidgetPlugin)

namespace corvane::widget::testing {
namespace {

WidgetStage* sharedWidgetStage = nullptr;

// Deletes the stage after the last test, while the application still exists.
struct WidgetStageEnvironment : ::testing::Environment {
    void TearDown() override {
        delete sharedWidgetStage;
        sharedWidgetStage = nullptr;
    }
};
[[maybe_unused]] const auto* const widgetStageEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetStageEnvironment);

void widgetStageCollect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
    if (!item) return;
    if (item->objectName() == name) found.append(item);
    for (QQuickItem* child : item->childItems()) widgetStageCollect(child, name, found);
}

bool widgetStageShown(QQuickItem* item) {
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        if (!at->isVisible()) return false;
    }
    return true;
}

} // namespace

WidgetStage& WidgetStage::shared() {
    if (!sharedWidgetStage) sharedWidgetStage = new WidgetStage;
    return *sharedWidgetStage;
}

WidgetStage::WidgetStage() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    WidgetModel::Options options{CorvaneWidgetProvider(folder_.path(), [this] { return now; }),
                                 WidgetPresenter("en_US", "Europe/Berlin"),
                                 WidgetFamily::small,
                                 ColorScheme::light,
                                 ui::rendererPointSize(1, screen ? screen->logicalDotsPerInchY() : 96.0),
                                 250};
    model_ = std::make_unique<WidgetModel>(std::move(options));
    QObject::connect(model_.get(), &WidgetModel::linkActivated, [this](const QString& link) { links.append(link); });
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    qmlRegisterSingletonInstance("Corvane.Widget", 1, 0, "WidgetModel", model_.get());
    engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Corvane/Widget/WidgetWindow.qml")));
    if (!engine_->rootObjects().isEmpty()) window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
    if (window_) {
        window_->setPosition(40, 40);
        window_->show();
        if (!QTest::qWaitForWindowExposed(window_)) ADD_FAILURE() << "the widget window was never shown";
    }
}

WidgetStage::~WidgetStage() {
    engine_.reset();
    model_.reset();
}

void WidgetStage::show(const CorvaneWidgetEntry& entry, WidgetFamily family, ColorScheme scheme) {
    model_->setEntry(entry);
    model_->setFamily(family);
    model_->setScheme(scheme);
    settle();
}

void WidgetStage::settle() { settleWidgetWindow(window_); }

QList<QQuickItem*> WidgetStage::visibleItems(const QString& objectName) const {
    QList<QQuickItem*> found;
    if (window_) widgetStageCollect(window_->contentItem(), objectName, found);
    QList<QQuickItem*> shown;
    for (QQuickItem* candidate : found) {
        if (widgetStageShown(candidate)) shown.append(candidate);
    }
    return shown;
}

QQuickItem* WidgetStage::item(const QString& objectName) const {
    const auto shown = visibleItems(objectName);
    return shown.isEmpty() ? nullptr : shown.front();
}

QJsonArray WidgetStage::capture(const QString& name) {
    settle();
    const char* output = std::getenv("CORVANE_WIDGET_OUTPUT");
    if (output && *output) {
        QDir().mkpath(QString::fromLocal8Bit(output));
        QString error;
        EXPECT_TRUE(ui::writeScreenCapture(window_, QDir(QString::fromLocal8Bit(output)).filePath(name + ".png"), &error))
            << error.toStdString();
    }
    return ui::visibleTexts(window_->contentItem());
}

void WidgetStage::click(QQuickItem* target, Qt::MouseButton button) {
    ASSERT_NE(target, nullptr);
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window_, button, Qt::NoModifier, centre.toPoint());
    QCoreApplication::processEvents();
}

void expectWidgetFixture(const QString& name, const QJsonArray& texts) {
    ui::testing::expectTextFixture("CORVANE_WIDGET_FIXTURES", "CORVANE_UPDATE_WIDGET_FIXTURES", name, texts);
}

} // namespace corvane::widget::testing
