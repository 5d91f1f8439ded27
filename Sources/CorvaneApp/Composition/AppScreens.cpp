#include "CorvaneApp/Composition/AppScreens.hpp"

#include "CorvaneApp/Model/AppPreferences.hpp"
#include "CorvaneApp/Model/CorvaneViewModel.hpp"

namespace corvane::app {

AppScreens::AppScreens(CorvaneViewModel& model, AppPreferences& preferences, QObject* parent)
    : QObject(parent), model_(model), preferences_(preferences) {}

AppScreens::~AppScreens() = default;

} // namespace corvane::app
