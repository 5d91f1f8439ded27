#pragma once

// One widget per family and user. The widget that shows a family holds an exclusive flock on
// "widget-<family>.lock" in the private runtime folder and listens on "widget-<family>.sock"
// beside it; a later launch of that family (the autostart entry and a menu entry both start the
// program) finds the lock taken, knocks on the socket, which brings the shown widget to the front,
// and ends without showing a second window.
//
// The kernel drops the lock when the process ends, however it ends, so a socket file left behind
// is only ever replaced by the next holder of the lock. A connection carries nothing and nothing
// is read from it: it is a knock. The folder is ours alone (0700, checked), so only our own user
// can knock.

#include <QtCore/QObject>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneWidget/Model/WidgetFamily.hpp"

class QLocalServer;

namespace corvane::widget {

class WidgetInstance final : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        shown,          // this process shows the family now
        raisedRunning,  // another process shows it and was asked to come to the front
        running,        // another process shows it but did not answer the knock
        unavailable,    // the runtime folder is not fit (or the lock cannot be taken): see problem()
    };

    // `folder`: the private runtime folder (privateRuntimeFolder()).
    explicit WidgetInstance(std::filesystem::path folder, QObject* parent = nullptr);
    ~WidgetInstance() override;

    // Claims `family`. Only when the answer is `shown` is a previous claim of another family let
    // go; otherwise this process keeps what it held.
    Claim claim(WidgetFamily family);
    // The family this process holds, if any.
    std::optional<WidgetFamily> family() const { return family_; }
    // The families on screen now: this process's and those whose lock another process holds.
    std::vector<WidgetFamily> shownFamilies() const;
    // Why the last claim was unavailable or unanswered; empty otherwise.
    const std::string& problem() const { return problem_; }

    static std::filesystem::path lockPath(const std::filesystem::path& folder, WidgetFamily family);
    static std::filesystem::path socketPath(const std::filesystem::path& folder, WidgetFamily family);

signals:
    // A later launch of the held family knocked.
    void raiseRequested();

private:
    void acceptKnocks();

    std::filesystem::path folder_;
    std::optional<WidgetFamily> family_;
    UniqueFileDescriptor lock_;
    QLocalServer* server_ = nullptr;
    std::string problem_;
};

} // namespace corvane::widget
