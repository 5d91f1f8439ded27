#include "CorvaneWidget/Qt/WidgetSession.hpp"

#include <QtCore/QStringList>

#include <exception>
#include <system_error>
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
    const auto report = [problems](const QString& problem) {
        if (problems) problems->append(problem);
    };
    QString problem;
    if (!widgetSessionAttempt([&] { defaults_.setFamily(family); }, &problem)) report(problem);
    const auto unasked = WidgetAutostart::unaskedEntryURL(paths_.homeDirectory());
    std::error_code missing;
    if (std::filesystem::exists(std::filesystem::symlink_status(unasked, missing)) &&
        !widgetSessionAttempt([&] { WidgetAutostart::remove(unasked); }, &problem)) {
        report(problem);
    }
    if (defaults_.opensAtLogin() &&
        !widgetSessionAttempt([&] { WidgetAutostart::install(paths_.homeDirectory(), program_, family); }, &problem)) {
        report(problem);
    }
    return family;
}

bool WidgetSession::switchFamily(WidgetFamily from, WidgetFamily to, QString* problem) const {
    return widgetSessionAttempt(
        [&] {
            defaults_.setFamily(to);
            if (!defaults_.opensAtLogin() || from == to) return;
            WidgetAutostart::install(paths_.homeDirectory(), program_, to);
            WidgetAutostart::remove(autostartURL(from));
        },
        problem);
}

bool WidgetSession::rememberPosition(WidgetFamily family, WidgetPosition position, QString* problem) const {
    return widgetSessionAttempt([&] { defaults_.setPosition(family, position); }, problem);
}

bool WidgetSession::setOpensAtLogin(bool on, const std::vector<WidgetFamily>& shown, QString* problem) const {
    return widgetSessionAttempt(
        [&] {
            defaults_.setOpensAtLogin(on);
            if (on) {
                for (const WidgetFamily family : shown) WidgetAutostart::install(paths_.homeDirectory(), program_, family);
                return;
            }
            for (const WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium}) {
                WidgetAutostart::remove(autostartURL(family));
            }
        },
        problem);
}

bool WidgetSession::remove(WidgetFamily family, QString* problem) const {
    return widgetSessionAttempt([&] { WidgetAutostart::remove(autostartURL(family)); }, problem);
}

std::filesystem::path WidgetSession::autostartURL(WidgetFamily family) const {
    return WidgetAutostart::entryURL(paths_.homeDirectory(), family);
}

} // namespace corvane::widget
