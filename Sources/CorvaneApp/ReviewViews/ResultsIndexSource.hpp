#pragma once

// Where a screen reads the results index of a list it shows (one per scope: "report" or a
// module's raw value), and hears that a list, or what a list shows besides, may have changed. The
// review views' publisher keeps the indices; a screen that counts a module's findings follows them
// through this, without knowing the screen that publishes them.

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace corvane::app {

struct ResultsIndex;

class ResultsIndexSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The index of a scope; an empty index for an unknown scope.
    virtual std::shared_ptr<const ResultsIndex> index(const QString& scope) const = 0;

signals:
    void revisionChanged();
};

} // namespace corvane::app
