#pragma once

// The popover's presentation as the view binds it: rebuilt from the model's published values
// (MenuPopoverPresenter) once per change, however many of the model's signals that change fires.

#include <QtCore/QObject>
#include <QtCore/QVariantMap>

namespace corvane::menu {

class MenuPopoverModel;

class MenuPopoverPublisher final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY presentationChanged)

public:
    explicit MenuPopoverPublisher(MenuPopoverModel& model, QObject* parent = nullptr);

    const QVariantMap& presentation() const { return presentation_; }
    // Rebuilds now (the snapshot run calls it before each capture).
    void rebuild();

signals:
    void presentationChanged();

private:
    void scheduleRebuild();

    MenuPopoverModel& model_;
    QVariantMap presentation_;
    bool rebuildPending_ = false;
};

} // namespace corvane::menu
