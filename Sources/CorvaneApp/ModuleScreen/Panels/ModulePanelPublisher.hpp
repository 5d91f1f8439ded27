#pragma once

// Keeps one module panel's presentation for QML: rebuilt when the view model announces a change
// of what the panel shows (its findings, the settings, the action flag), never on a redraw. A burst
// of announcements is rebuilt once, and `changed` is emitted only when the presentation differs,
// so a scan's progress ticks do not redraw a panel whose findings stayed the same. `act` hands a
// row's press on (a candidate id) to the operation the panel was given; without one it does nothing.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <functional>
#include <string>

#include "CorvaneApp/Model/CoalescedNotifier.hpp"

namespace corvane::app {

class ModulePanelPublisher final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap presentation READ presentation NOTIFY changed)

public:
    using Build = std::function<QVariantMap()>;
    using Operation = std::function<void(const std::string& candidateID)>;

    ModulePanelPublisher(Build build, Operation operation, QObject* parent = nullptr);

    const QVariantMap& presentation() const { return presentation_; }
    Q_INVOKABLE void act(const QString& candidateID);

public slots:
    // Queues one rebuild, however often it is called before the event loop runs it.
    void markStale();

signals:
    void changed();

private:
    void rebuild();

    Build build_;
    Operation operation_;
    QVariantMap presentation_;
    CoalescedNotifier notifier_;
};

} // namespace corvane::app
