#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"
#include "CorvaneApp/OnboardingScreen/OnboardingModel.hpp"

namespace corvane::app {

QObject* CorvaneViewModel::makeOnboardingModel(QObject* preferences) {
    // Without a parent, an object a QML call receives belongs to the JavaScript engine.
    return new OnboardingModel(*this, qobject_cast<AppPreferences*>(preferences), OnboardingFlow::initialStep(environment_));
}

void CorvaneViewModel::reportPreferenceWriteFailures(AppPreferences& preferences) {
    connect(&preferences, &AppPreferences::onboardingWriteFailed, this, [this](const QString& message) {
        settingsSaveMessage_ = message.toStdString();
        emit settingsChanged();
    });
}

} // namespace corvane::app
