#pragma once

// The widget's window as the program builds it (WidgetWindow.qml over the WidgetModel singleton),
// once for the whole binary: the singleton can be registered only once. Its provider reads a
// temporary folder on a clock the tests set; the presenter is pinned to en_US in Berlin. Links the
// window reports are collected. `capture` writes <output>/<name>.png and .json and returns the
// visible texts; `expectWidgetFixture` compares them with fixtures/<name>.json.

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>

#include <filesystem>
#include <memory>

#include "CorvaneWidget/Qt/WidgetModel.hpp"
#include "Support/TempDir.hpp"

class QQmlApplicationEngine;
class QQuickItem;
class QQuickWindow;

namespace corvane::widget::testing {

class WidgetStage {
public:
    // The one stage of the binary, made on first use and torn down after the last test.
    static WidgetStage& shared();

    WidgetModel& model() { return *model_; }
    QQuickWindow* window() const { return window_; }
    const std::filesystem::path& folder() const { return folder_.path(); }
    // The provider's clock.
    Date now = dateFromUnixSeconds(0);
    QStringList links;

    void show(const CorvaneWidgetEntry& entry, WidgetFamily family, ColorScheme scheme);
    QQuickItem* item(const QString& objectName) const;
    QList<QQuickItem*> visibleItems(const QString& objectName) const;
    void settle();
    QJsonArray capture(const QString& name);
    void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);

    WidgetStage();
    ~WidgetStage();

private:
    corvane::testing::TempDir folder_;
    std::unique_ptr<WidgetModel> model_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    QQuickWindow* window_ = nullptr;
};

void expectWidgetFixture(const QString& name, const QJsonArray& texts);

} // namespace corvane::widget::testing
