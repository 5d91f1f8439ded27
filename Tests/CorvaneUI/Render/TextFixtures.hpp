#pragma once

// A screen's visible texts (as the capture writer lists them) against a committed fixture,
// <folder>/<name>.json, where the folder is the value of `folderVariable`. With `updateVariable`
// set to "1" the fixture is rewritten instead, for review in the change.

#include <QtCore/QJsonArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QQuickItem;

namespace corvane::ui::testing {

enum class TextItems { textOnly, textAndTextEdits };

// The non-empty texts of the visible text items below `root` (itself included), in item-tree
// order; a hidden item hides its whole sub-tree. Text edits count only with `textAndTextEdits`.
// Simpler than the capture writer's ui::visibleTexts (no clipping, no accessible names): the
// fixtures of the suites that use it record this form.
QStringList visibleTextItemTexts(QQuickItem* root, TextItems items = TextItems::textOnly);

// The first visible item named `name` below `root` (itself included), searched depth first
// through hidden items too (a visible item may sit inside a loader not yet shown); null if none.
QQuickItem* findVisibleItem(QQuickItem* root, const QString& name);

void expectTextFixture(const char* folderVariable, const char* updateVariable, const QString& name,
                       const QJsonArray& texts);

} // namespace corvane::ui::testing
