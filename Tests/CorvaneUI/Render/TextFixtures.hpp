#pragma once

// A screen capture's visible texts checked against a committed fixture: <folder>/<name>.json must
// hold the same list, or, when the update variable is "1", the fixture is rewritten for review.
// `folderVariable` and `updateVariable` name the environment variables of the calling test.

#include <QtCore/QJsonArray>
#include <QtCore/QString>

namespace corvane::ui::testing {

void expectTextFixture(const char* folderVariable, const char* updateVariable, const QString& name,
                       const QJsonArray& texts);

} // namespace corvane::ui::testing
