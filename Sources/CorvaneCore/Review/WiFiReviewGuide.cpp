#include "CorvaneCore/Review/WiFiReviewGuide.hpp"

#include <utility>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/ProcessRunner.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

namespace corvane {

void to_json(nlohmann::json& json, const WiFiNetworkRecord& record) { json = nlohmann::json{{"ssid", record.ssid}}; }

void from_json(const nlohmann::json& json, WiFiNetworkRecord& record) {
    record.ssid = requireMember<std::string>(json, "ssid");
}

WiFiReviewGuide::WiFiReviewGuide() : WiFiReviewGuide(std::make_shared<ProcessRunner>()) {}

WiFiReviewGuide::WiFiReviewGuide(std::shared_ptr<const ProcessRunning> runner, std::string toolPath)
    : runner_(std::move(runner)), toolPath_(std::move(toolPath)) {}

bool WiFiReviewGuide::isListingAvailable() const { return ::access(toolPath_.c_str(), X_OK) == 0; }

std::vector<WiFiNetworkRecord> WiFiReviewGuide::preferredNetworks(std::string_view interfaceName) const {
    const std::string name = trimmedWhitespaceAndNewlines(interfaceName);
    if (!isSupportedInterfaceName(name)) return {};
    const ProcessOutput output = runner_->run(toolPath_, {"-listpreferredwirelessnetworks", name}, listingTimeoutSeconds);
    if (output.terminationStatus != 0) return {};
    return parsePreferredNetworks(output.standardOutput);
}

std::vector<WiFiNetworkRecord> WiFiReviewGuide::parsePreferredNetworks(std::string_view output) {
    std::vector<WiFiNetworkRecord> records;
    std::size_t start = 0;
    while (start <= output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string_view::npos) end = output.size();
        const std::string line = trimmedWhitespaceAndNewlines(output.substr(start, end - start));
        if (!line.empty() && asciiLowercased(line).find("preferred networks") == std::string::npos) {
            records.push_back({line});
        }
        start = end + 1;
    }
    return records;
}

bool WiFiReviewGuide::isSupportedInterfaceName(std::string_view name) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(name);
    if (trimmed.empty() || trimmed.size() > 32 || trimmed.starts_with('-')) return false;
    for (const char c : trimmed) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '_' || c == '-';
        if (!allowed) return false;
    }
    return true;
}

} // namespace corvane
