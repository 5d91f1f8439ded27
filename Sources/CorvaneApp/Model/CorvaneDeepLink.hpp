#pragma once

// Links of the app's own scheme, "corvane://module/<raw value>", through which the menu-bar agent
// and the widget ask the app to show a module. Scheme and host compare in any letter case; the
// path is percent-decoded and split at "/", empty pieces dropped, and its first piece must be a
// module's raw value letter for letter; later pieces, the query and the fragment are ignored. Only
// a module the sidebar shows for the running edition is selected: one the edition hides, and the
// requirement areas, which have no page, are refused like an unknown one. Every refusal is silent:
// no module.

#include <optional>

#include "CorvaneCore/Foundation/CorvaneModule.hpp"

class QString;
class QUrl;

namespace corvane::app {

struct CorvaneDeepLink {
    static std::optional<CorvaneModule> module(const QUrl& url);
    // The same for link text, which must parse as a URL.
    static std::optional<CorvaneModule> module(const QString& text);
};

} // namespace corvane::app
