/*
 * Turns configured or typed text into a backend address paired with the hosts that calls may
 * reach. The environment route and the typed-field route both parse the address first and then go
 * through make(), so they share one set of checks and report a refusal by throwing. They read
 * variables only from the map they are given; processEnvironmentVariables() alone touches the
 * process itself. Reading from JSON skips make(), so none of its checks have run on such a value.
 */
#include "CorvaneCore/Backend/BackendEnvironment.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/BackendBuiltInAddresses.hpp"
#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/TextTrimming.hpp"

extern char** environ;

namespace corvane {

namespace {

constexpr const char* kBackendBaseURLVariable = "CORVANE_BACKEND_BASE_URL";
constexpr const char* kBackendAllowedHostsVariable = "CORVANE_BACKEND_ALLOWED_HOSTS";

} // namespace

BackendEnvironment BackendEnvironment::make(const WebAddress& baseURL, std::set<std::string> allowedHosts) {
    if (!baseURL.scheme() || !asciiEqualsIgnoringCase(*baseURL.scheme(), "https")) {
        throw BackendClientError::insecureBackendURL();
    }
    // The scheme test comes first, so an http address without a host is reported as insecure, not
    // as invalid.
    if (!baseURL.host() || baseURL.host()->empty()) throw BackendClientError::invalidBackendURL(baseURL.text());
    // Only this lookup copy is lower-cased; the stored base address keeps its spelling.
    const std::string host = asciiLowercased(*baseURL.host());
    if (!allowedHosts.contains(host)) throw BackendClientError::disallowedBackendHost(host);
    return {baseURL, std::move(allowedHosts)};
}

std::set<std::string> BackendEnvironment::configuredAllowedHosts(const std::map<std::string, std::string>& variables) {
    const auto found = variables.find(kBackendAllowedHostsVariable);
    // Only an absent variable falls back to the built-in host. A variable that is set but empty
    // gives the empty set, and make() then refuses every host.
    if (found == variables.end()) return {kBuiltInBackendHost};
    std::set<std::string> hosts;
    const std::string& text = found->second;
    std::size_t start = 0;
    // For "a,b" the pieces start at 0 and 2, and the last step sets start to 4, past the size of
    // 3. The <= lets a trailing comma yield one last empty piece, which is dropped.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string piece = asciiLowercased(trimmedWhitespaceAndNewlines(std::string_view(text).substr(start, comma - start)));
        if (!piece.empty()) hosts.insert(std::move(piece));
        start = comma + 1;
    }
    return hosts;
}

BackendEnvironment BackendEnvironment::fromEnvironment(const std::map<std::string, std::string>& variables) {
    const auto found = variables.find(kBackendBaseURLVariable);
    if (found == variables.end() || found->second.empty()) throw BackendClientError::backendNotConfigured();
    const auto baseURL = WebAddress::parse(found->second);
    if (!baseURL) throw BackendClientError::invalidBackendURL(found->second);
    return make(*baseURL, configuredAllowedHosts(variables));
}

BackendEnvironment BackendEnvironment::fromBackendField(const std::string& fieldText,
                                                        const std::map<std::string, std::string>& variables) {
    const std::string trimmed = trimmedWhitespaceAndNewlines(fieldText);
    const auto baseURL = WebAddress::parse(trimmed);
    if (!baseURL || !baseURL->host() || baseURL->host()->empty()) throw BackendClientError::invalidBackendURL(trimmed);
    const std::string host = asciiLowercased(*baseURL->host());
    // This allowed set holds the address's own host, so make() can only fail on the scheme here.
    // An http address is therefore reported as insecure even when its host is not configured
    // either.
    auto environment = make(*baseURL, {host});
    // A typed address alone never decides where a token goes.
    if (!configuredAllowedHosts(variables).contains(host)) throw BackendClientError::disallowedBackendHost(host);
    return environment;
}

void to_json(nlohmann::json& json, const BackendEnvironment& environment) {
    json = nlohmann::json{{"baseURL", environment.baseURL}, {"allowedHosts", environment.allowedHosts}};
}

void from_json(const nlohmann::json& json, BackendEnvironment& environment) {
    environment.baseURL = requireMember<WebAddress>(json, "baseURL");
    environment.allowedHosts = requireMember<std::set<std::string>>(json, "allowedHosts");
}

std::map<std::string, std::string> processEnvironmentVariables() {
    std::map<std::string, std::string> variables;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        // Splits at the first equals sign, so "A=b=c" gives the name "A" and the value "b=c".
        const auto equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        // emplace leaves an existing key alone, so the first of two entries with the same name
        // wins.
        variables.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return variables;
}

} // namespace corvane
