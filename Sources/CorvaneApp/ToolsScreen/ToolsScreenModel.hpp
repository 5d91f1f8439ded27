#pragma once

// The tools page's bridge to the view model: rebuilds the presentation when the search text, the
// usage records, the report or the scan state change, and turns the page's clicks into view-model
// operations (open settings, run VellScan, open a module, launch a tool, edit the search).

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

#include "CorvaneApp/ToolsScreen/ToolsPresenter.hpp"

namespace corvane::app {

class CorvaneViewModel;

// The presentation as QML reads it.
QVariantMap toolsPresentationVariant(const ToolsPresentation& presentation);

// Not final: QML makes it through a subclass of its own.
class ToolsScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* viewModel READ viewModelObject WRITE setViewModelObject NOTIFY viewModelChanged)
    Q_PROPERTY(QVariantMap presentation READ presentationValue NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit ToolsScreenModel(QObject* parent = nullptr);

    QObject* viewModelObject() const;
    void setViewModelObject(QObject* object);
    QVariantMap presentationValue() const { return presentationValue_; }
    const ToolsPresentation& presentation() const { return presentation_; }
    static QVariantMap texts();

    Q_INVOKABLE void setQuery(const QString& query);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void runVellScan();
    Q_INVOKABLE void openShortcut(const QString& moduleRawValue);
    Q_INVOKABLE void launchTool(const QString& toolRawID);

signals:
    void viewModelChanged();
    void changed();

private:
    void rebuild();

    QPointer<CorvaneViewModel> viewModel_;
    ToolsPresentation presentation_;
    QVariantMap presentationValue_;
};

} // namespace corvane::app
