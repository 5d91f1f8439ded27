#pragma once

// The preferred Wi-Fi networks the computer remembers (they say where its user has been), read
// for a privacy review; the user forgets networks in the system's own network settings. Only
// reads, through the network setup tool run by path (never a shell) with a checked interface
// name. Where the tool is not installed the list is empty, and isListingAvailable() lets the
// screen say that the list cannot be read rather than that there are no networks.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace corvane {

class ProcessRunning;

struct WiFiNetworkRecord {
    std::string ssid;  // as the tool printed it, without white space at either end

    bool operator==(const WiFiNetworkRecord&) const = default;
};

void to_json(nlohmann::json& json, const WiFiNetworkRecord& record);
void from_json(const nlohmann::json& json, WiFiNetworkRecord& record);

class WiFiReviewGuide {
public:
    static constexpr std::string_view networkSetupToolPath = "/usr/sbin/networksetup";
    static constexpr double listingTimeoutSeconds = 60;

    // The real process runner and tool.
    WiFiReviewGuide();
    explicit WiFiReviewGuide(std::shared_ptr<const ProcessRunning> runner,
                             std::string toolPath = std::string(networkSetupToolPath));

    // Whether the tool is installed here (an executable file at its path).
    bool isListingAvailable() const;

    // The networks in the tool's order; empty for a refused name (nothing is started), a tool
    // that cannot be started, a non-zero exit or a time-out.
    std::vector<WiFiNetworkRecord> preferredNetworks(std::string_view interfaceName) const;

    // One record per non-blank line, ends trimmed; lines containing "preferred networks" in any
    // case are headings and dropped; duplicates kept.
    static std::vector<WiFiNetworkRecord> parsePreferredNetworks(std::string_view output);

    // Trimmed, 1 to 32 characters of letters, digits, ".", "_" and "-", not starting with "-"
    // (so the tool never reads it as an option).
    static bool isSupportedInterfaceName(std::string_view name);

    static std::string systemSettingsURL() { return "x-apple.systempreferences:com.apple.preference.network"; }

private:
    std::shared_ptr<const ProcessRunning> runner_;
    std::string toolPath_;
};

} // namespace corvane
