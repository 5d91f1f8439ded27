#pragma once

// The screens' own objects, built beside the view model by the program (and by the screen tests'
// stage), and published to QML as the `Screens` singleton. Each holds the view model and follows
// its change signals; the view model knows none of them, so data flows one way: from the view
// model up to the screens.

#include <QtCore/QObject>

namespace corvane::app {

class AppPreferences;
class CorvaneViewModel;

class AppScreens final : public QObject {
    Q_OBJECT
public:
    AppScreens(CorvaneViewModel& model, AppPreferences& preferences, QObject* parent = nullptr);
    ~AppScreens() override;
    AppScreens(const AppScreens&) = delete;
    AppScreens& operator=(const AppScreens&) = delete;

    CorvaneViewModel& model() const { return model_; }

private:
    CorvaneViewModel& model_;
    AppPreferences& preferences_;
};

} // namespace corvane::app
