#include "CorvaneApp/Model/AppPreferences.hpp"

#include <QtCore/QVariantMap>

#include <exception>
#include <utility>

#include "CorvaneApp/Model/AppearanceChoice.hpp"
#include "CorvaneApp/Model/ViewModelSupport.hpp"

namespace corvane::app {

AppPreferences::AppPreferences(UserDefaultsStore store, std::optional<std::string> forcedAppearance, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      forcedAppearance_(std::move(forcedAppearance)),
      appearance_(QString::fromStdString(store_.appearance())),
      hasCompletedOnboarding_(store_.hasCompletedOnboarding()) {}

void AppPreferences::setAppearance(const QString& rawValue) {
    const std::string raw = rawValue.toStdString();
    if (!ui::parseCorvaneAppearance(raw) || rawValue == appearance_) return;
    try {
        store_.setString(UserDefaultsStore::appearanceKey, raw);
    } catch (const std::exception& error) {
        setLastError(QStringLiteral("Saving the appearance failed: %1").arg(QString::fromUtf8(error.what())));
        return;
    }
    appearance_ = rawValue;
    setLastError({});
    emit appearanceChanged();
}

QString AppPreferences::effectiveAppearance() const {
    const auto forced = forcedAppearance_ ? std::optional<std::string_view>(*forcedAppearance_) : std::nullopt;
    const QByteArray stored = appearance_.toUtf8();
    const auto resolved = resolveAppearance(forced, std::string_view(stored.constData(), static_cast<std::size_t>(stored.size())));
    return QString::fromUtf8(ui::toString(resolved).data(), static_cast<qsizetype>(ui::toString(resolved).size()));
}

void AppPreferences::setHasCompletedOnboarding(bool completed) {
    if (completed == hasCompletedOnboarding_) return;
    QString failure;
    try {
        store_.setBoolean(UserDefaultsStore::hasCompletedOnboardingKey, completed);
    } catch (const std::exception& error) {
        failure = QStringLiteral("The welcome tour's state could not be saved: %1.")
                      .arg(QString::fromStdString(errorSentenceBody(error)));
    }
    // The tour follows the choice for this session either way.
    hasCompletedOnboarding_ = completed;
    if (failure.isEmpty()) setLastError({});
    emit onboardingChanged();
    if (!failure.isEmpty()) emit onboardingWriteFailed(failure);
}

QVariantList AppPreferences::appearanceChoices() const {
    QVariantList choices;
    for (const auto appearance : ui::allCorvaneAppearances()) {
        QVariantMap choice;
        choice.insert(QStringLiteral("title"), QString::fromUtf8(ui::title(appearance).data(),
                                                                 static_cast<qsizetype>(ui::title(appearance).size())));
        choice.insert(QStringLiteral("value"), QString::fromUtf8(ui::toString(appearance).data(),
                                                                 static_cast<qsizetype>(ui::toString(appearance).size())));
        choices.append(choice);
    }
    return choices;
}

void AppPreferences::setLastError(const QString& error) {
    if (error == lastError_) return;
    lastError_ = error;
    emit lastErrorChanged();
}

} // namespace corvane::app
