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

// Every pair of visible, non-empty text items below `root` whose drawn lines cross each other, as
// "<first>" crosses "<second>" (in item-tree order). A text's drawn box is its laid-out lines placed by
// its alignment inside the item, not the item's whole box, so a centred line in a wide item only
// collides where its glyphs are. Buttons and pills draw their labels as texts, so a button over a
// sentence shows here too. Items named in `rules` (dividers) take part with their whole box, under
// their name.
QStringList overlappingTexts(QQuickItem* root, const QStringList& rules = {});

void expectTextFixture(const char* folderVariable, const char* updateVariable, const QString& name,
                       const QJsonArray& texts);

} // namespace corvane::ui::testing
