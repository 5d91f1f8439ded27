/*
 * Decides whether a browser is running by comparing its name and its known Linux executables with
 * the process list, and builds the closing prompt from the answer. The executable names come from
 * the shared browser table; a browser without any is left to the process detector's own check by
 * name.
 */
#include "CorvaneCore/Review/BrowserProcessDetector.hpp"

#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/BrowserProfileLocations.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

void to_json(nlohmann::json& json, const BrowserClosePrompt& prompt) {
    json = nlohmann::json{{"browser", prompt.browser}, {"isRunning", prompt.isRunning}, {"message", prompt.message}};
}

void from_json(const nlohmann::json& json, BrowserClosePrompt& prompt) {
    prompt.browser = requireMember<std::string>(json, "browser");
    prompt.isRunning = requireMember<bool>(json, "isRunning");
    prompt.message = requireMember<std::string>(json, "message");
}

BrowserProcessDetector::BrowserProcessDetector() = default;

BrowserProcessDetector::BrowserProcessDetector(ActiveProcessDetector processDetector)
    : processDetector_(std::move(processDetector)) {}

std::vector<std::string_view> BrowserProcessDetector::linuxExecutableNames(std::string_view browser) {
    const auto* row = browserProfileLocation(browser);
    if (row == nullptr) return {};
    return {row->linuxExecutables.begin(), row->linuxExecutables.end()};
}

bool BrowserProcessDetector::isRunning(std::string_view browser) const {
    const auto executables = linuxExecutableNames(browser);
    if (executables.empty()) return processDetector_.isRunning(browser);
    // The set lookup is exact, so surrounding whitespace would hide a match: " Firefox " is looked
    // up as "Firefox".
    const std::string name = trimmedWhitespaceAndNewlines(browser);
    // One reading of the process list for all names.
    const std::set<std::string> running = processDetector_.runningProcessNames();
    if (running.contains(name)) return true;
    for (const auto executable : executables) {
        // std::set<std::string> has no lookup by string_view with its default ordering, hence the
        // temporary string.
        if (running.contains(std::string(executable))) return true;
    }
    return false;
}

BrowserClosePrompt BrowserProcessDetector::closePrompt(const std::string& browser) const {
    // Asked once, so the flag and the message cannot disagree if the browser starts or quits
    // meanwhile.
    const bool running = isRunning(browser);
    return {browser, running,
            running ? "Close " + browser + " before clearing privacy stores to avoid data corruption."
                    : browser + " is not currently running."};
}

} // namespace corvane
