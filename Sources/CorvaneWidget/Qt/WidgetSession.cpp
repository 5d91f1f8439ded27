#include "CorvaneWidget/Qt/WidgetSession.hpp"

#include <QtCore/QStringList>

#include <cstring>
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

std::optional<std::string_view> WidgetSession::familyArgument(int argc, char** argv) {
    std::optional<std::string_view> value;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--family" && i + 1 < argc) {
            value = argv[++i];
        } else if (argument.starts_with("--family=")) {
            value = argument.substr(std::strlen("--family="));
        }
    }
    return value;
}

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
