#pragma once

// Drives a scene as a user without a pointer does: Tab walks the window's focus chain, Space,
// Return or Enter press what holds the focus, and a screen reader presses a button through its
// accessible press action. Header-only, for the render and screen tests.

#include <QtCore/QCoreApplication>
#include <QtCore/QStringList>
#include <QtGui/QAccessible>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <string>

namespace corvane::ui::testing {

// Keys go to the active window's focus item, as they do for a person at the desktop.
inline void activateForKeys(QQuickWindow* window) {
    if (window->isActive()) return;
    window->requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window)) << "the window never became active";
}

// The objectNames of the items the Tab key gives the focus to, in order, once round the window
// (unnamed ones as ""): from wherever the focus is, until it comes back to the first item reached.
inline QStringList tabChain(QQuickWindow* window, int limit = 400) {
    activateForKeys(window);
    QStringList names;
    QQuickItem* first = nullptr;
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        if (!focused || focused == window->contentItem()) continue;
        if (focused == first) break;
        if (!first) first = focused;
        names.append(focused->objectName());
    }
    return names;
}

// The objectNames that start with `prefix`, of the visible items in item-tree order.
inline QStringList visibleNamesStartingWith(const QQuickItem* item, const QString& prefix) {
    QStringList names;
    if (!item->isVisible()) return names;
    if (item->objectName().startsWith(prefix)) names.append(item->objectName());
    for (const QQuickItem* child : item->childItems()) names += visibleNamesStartingWith(child, prefix);
    return names;
}

// The entries of `names` that start with `prefix`, in their order.
inline QStringList startingWith(const QStringList& names, const QString& prefix) {
    QStringList kept;
    for (const auto& name : names) {
        if (name.startsWith(prefix)) kept.append(name);
    }
    return kept;
}

// A list as one line, for failure messages.
inline std::string joined(const QStringList& names) { return names.join(QStringLiteral(", ")).toStdString(); }

// Whether the item draws its focus ring (a visible child named "focusRing").
inline bool showsFocusRing(const QQuickItem* item) {
    for (const QQuickItem* child : item->childItems()) {
        if (child->objectName() == QLatin1String("focusRing") && child->isVisible()) return true;
    }
    return false;
}

// Presses Tab until `target` holds the active focus; fails when once round the chain never gets
// there.
inline ::testing::AssertionResult tabTo(QQuickWindow* window, const QQuickItem* target, int limit = 400) {
    if (!target) return ::testing::AssertionFailure() << "no such item";
    activateForKeys(window);
    QQuickItem* first = nullptr;
    for (int press = 0; press < limit; ++press) {
        if (window->activeFocusItem() == target) return ::testing::AssertionSuccess();
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        if (focused == target) return ::testing::AssertionSuccess();
        if (focused && focused == first) break;
        if (!first) first = focused;
    }
    return ::testing::AssertionFailure() << "Tab never reaches " << target->objectName().toStdString();
}

// Tabs to `target`, which must then show its focus ring, and presses `key` on it.
inline ::testing::AssertionResult pressWithKey(QQuickWindow* window, const QQuickItem* target, Qt::Key key) {
    if (auto reached = tabTo(window, target); !reached) return reached;
    QCoreApplication::processEvents();
    if (!showsFocusRing(target)) {
        return ::testing::AssertionFailure() << target->objectName().toStdString() << " has the focus but shows no ring";
    }
    QTest::keyClick(window, key);
    QCoreApplication::processEvents();
    return ::testing::AssertionSuccess();
}

// A screen reader's press: the item must be announced as a focusable button with a press action.
inline ::testing::AssertionResult pressAccessibly(QQuickItem* item) {
    QAccessibleInterface* accessible = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!accessible) return ::testing::AssertionFailure() << "no accessible element";
    const std::string name = item->objectName().toStdString();
    if (accessible->role() != QAccessible::Button) return ::testing::AssertionFailure() << name << " is not a button";
    if (!accessible->state().focusable) return ::testing::AssertionFailure() << name << " is not focusable";
    QAccessibleActionInterface* actions = accessible->actionInterface();
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction())) {
        return ::testing::AssertionFailure() << name << " has no press action";
    }
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    return ::testing::AssertionSuccess();
}

} // namespace corvane::ui::testing
