#pragma once

// The one capture writer of the programs' screens: a window's frame as PNG and, beside it, the
// texts a person would see in it as JSON (same name, ".json"), so tests and reviewers compare
// screens by their words as well as by eye.
//
// The texts are collected in item-tree order (an item before its children, children in their
// order): every text item that is visible, has text and is not clipped away entirely (by the
// window or by a clipping ancestor such as a scroll view), and every other visible item that gives
// an accessible name or value. Each entry is {"text": ...} or {"name": ..., "value": ...}. A masked
// field (a password-mode text input, or an item whose accessibility says it edits a password) is
// skipped whole: what it holds is a secret.

#include <QtCore/QJsonArray>
#include <QtCore/QString>

class QQuickItem;
class QQuickWindow;

namespace corvane::ui {

QJsonArray visibleTexts(QQuickItem* root);

// Renders the window and writes `pngPath` and its ".json" twin, each replacing an older file.
// False with a reason when the window has no content, renders nothing or a file cannot be written.
bool writeScreenCapture(QQuickWindow* window, const QString& pngPath, QString* error = nullptr);

} // namespace corvane::ui
