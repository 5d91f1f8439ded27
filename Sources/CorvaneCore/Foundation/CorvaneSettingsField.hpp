#pragma once

// Editing one field of the settings record by its JSON key, for screens whose controls name the
// field they change. Declared apart from CorvaneSettings.hpp, which nearly every source includes;
// defined beside the record's decoding, whose checks it shares.

#include <string_view>

#include "CorvaneCore/Foundation/CorvaneSettings.hpp"

namespace corvane {

// Replaces the one field stored under `key` by its JSON value, checked as decoding checks it (the
// locale resolved as well), but without widening any set: a screen that switches off a newer
// member keeps it off. Throws CorvaneError for an unknown key or a refused value, leaving
// `settings` unchanged.
void assignCorvaneSettingsField(CorvaneSettings& settings, std::string_view key, const Json& value);

} // namespace corvane
