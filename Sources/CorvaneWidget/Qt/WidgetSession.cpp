#include "CorvaneWidget/Qt/WidgetSession.hpp"

#include <QtCore/QStringList>

#include <exception>
#include <utility>

namespace corvane::widget {
namespace {

template <typename Action>
bool widgetSessionAttempt(Action&& action, QString* problem) {
    try {
        action();
        return true;
    } catch (const std::exception& error) {
        if (problem) *problem = QString::fromStdString(error.what());
        return false;
    }
}

} // namespace

WidgetSession::WidgetSession(CorvanePaths paths, std::filesystem::path program)
    : paths_(std::move(paths)), program_(std::move(program)), defaults_(WidgetDefaults::defaultURL(paths_)) {}

WidgetFamily WidgetSession::start(std::optional<std::string_view> familyArgument, QStringList* problems) const {
    const WidgetFamily family = startFamily(familyArgument, defaults_);
    QString problem;
    if (!rememberFamily(family, &problem) && problems) problems->append(problem);
    if (!widgetSessionAttempt([&] { WidgetAutostart::install(paths_.homeDirectory(), program_); }, &problem) &&
        problems) {
        problems->append(problem);
    }
    return family;
}

bool WidgetSession::rememberFamily(WidgetFamily family, QString* problem) const {
    return widgetSessionAttempt([&] { defaults_.setFamily(family); }, problem);
}

bool WidgetSession::rememberPosition(WidgetPosition position, QString* problem) const {
    return widgetSessionAttempt([&] { defaults_.setPosition(position); }, problem);
}

bool WidgetSession::remove(QString* problem) const {
    return widgetSessionAttempt([&] { WidgetAutostart::remove(paths_.homeDirectory()); }, problem);
}

std::filesystem::path WidgetSession::autostartURL() const { return WidgetAutostart::entryURL(paths_.homeDirectory()); }

} // namespace corvane::widget
