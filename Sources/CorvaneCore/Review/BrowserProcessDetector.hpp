#pragma once

// Whether a browser runs now, and the prompt that asks the user to quit it before its stores are
// cleared (clearing a store under a running browser can corrupt it).
//
// A browser is named as users know it ("Google Chrome"). It counts as running when a process of
// exactly that name runs, or one of the browser's Linux executables does ("Google Chrome": chrome,
// google-chrome; "Chromium": chromium, chromium-browser; "Firefox": firefox, firefox-esr; the
// browser table in Foundation/BrowserProfileLocations), since processes here are named by executable.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Cleanup/CacheSafety.hpp"

namespace corvane {

struct BrowserClosePrompt {
    std::string browser;
    bool isRunning = false;
    std::string message;

    bool operator==(const BrowserClosePrompt&) const = default;
};

void to_json(nlohmann::json& json, const BrowserClosePrompt& prompt);
void from_json(const nlohmann::json& json, BrowserClosePrompt& prompt);

class BrowserProcessDetector {
public:
    // Reads the live process list.
    BrowserProcessDetector();
    explicit BrowserProcessDetector(ActiveProcessDetector processDetector);

    // The executable names a browser runs under here, besides its own name (none for others).
    static std::vector<std::string_view> linuxExecutableNames(std::string_view browser);

    bool isRunning(std::string_view browser) const;

    // "Close <browser> before clearing privacy stores to avoid data corruption." while it runs,
    // else "<browser> is not currently running."; the name goes in unchanged.
    BrowserClosePrompt closePrompt(const std::string& browser) const;

private:
    ActiveProcessDetector processDetector_;
};

} // namespace corvane
