#pragma once

// A screen's visible texts (as the capture writer lists them) against a committed fixture,
// <folder>/<name>.json, where the folder is the value of `folderVariable`. With `updateVariable`
// set to "1" the fixture is rewritten instead, for review in the change.

#include <QtCore/QJsonArray>
#include <QtCore/QString>

namespace corvane::ui::testing {

void expectTextFixture(const char* folderVariable, const char* updateVariable, const QString& name,
                       const QJsonArray& texts);

} // namespace corvane::ui::testing
