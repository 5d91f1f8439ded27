#include "CorvaneUI/Qt/MaskedTextAccessibility.hpp"

#include <QtGui/QAccessible>
#include <QtQuick/QQuickItem>
// The one private Qt header of the module: the stock interface of a Qt Quick item, so a masked
// input keeps everything else (tree, actions, geometry) exactly as Qt Quick gives it.
#include <QtQuick/private/qaccessiblequickitem_p.h>

#include <mutex>

namespace corvane::ui {
namespace {

class MaskedTextInputAccessible final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QString text(QAccessible::Text kind) const override {
        if (masked()) {
            if (kind == QAccessible::Value) return {};
            // Qt Quick blanks the name of every password field; the field's label is no secret.
            if (kind == QAccessible::Name) return object()->property("accessibleLabel").toString();
        }
        return QAccessibleQuickItem::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleQuickItem::state();
        if (masked()) state.passwordEdit = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface && masked()) return nullptr;
        return QAccessibleQuickItem::interface_cast(type);
    }

private:
    bool masked() const {
        const QObject* input = object();
        return input && input->property("echoMode").toInt() != 0; // TextInput.Normal is 0
    }
};

QAccessibleInterface* maskedTextInputFactory(const QString&, QObject* object) {
    if (!object || !object->inherits("QQuickTextInput")) return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    return item ? new MaskedTextInputAccessible(item) : nullptr;
}

} // namespace

void installMaskedTextAccessibility() {
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(maskedTextInputFactory); });
}

} // namespace corvane::ui
