#pragma once

// Where the product backend is and which hosts backend calls may go to. Built through make() an
// environment always holds an https base address with a host whose lower-cased form is in
// allowedHosts (the members themselves are compared as written: an allowed entry with capitals
// matches nothing). Read from JSON it is taken as written; the transport checks the host of
// every request again anyway.
//
// A token is only ever sent to a host from configuration: CORVANE_BACKEND_ALLOWED_HOSTS, or the
// built-in backend host when that is not set. An address typed into the app's backend field is
// used only when its host is one of those.

#include <map>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Safety/WebAddress.hpp"

namespace corvane {

struct BackendEnvironment {
    WebAddress baseURL;
    std::set<std::string> allowedHosts;

    // Checks, in order: https scheme (any letter case) else insecureBackendURL; a non-empty host
    // else invalidBackendURL(address text); the lower-cased host in allowedHosts else
    // disallowedBackendHost(lower-cased host).
    static BackendEnvironment make(const WebAddress& baseURL, std::set<std::string> allowedHosts);

    // From CORVANE_BACKEND_BASE_URL (absent or empty: backendNotConfigured; not an address:
    // invalidBackendURL) and configuredAllowedHosts(variables).
    static BackendEnvironment fromEnvironment(const std::map<std::string, std::string>& variables);

    // The app's account calls: the backend field's text, trimmed, must be an address with a host
    // (else invalidBackendURL with the trimmed text); its lower-cased host is the only allowed
    // host, and it must also be one of configuredAllowedHosts(variables), else
    // disallowedBackendHost.
    static BackendEnvironment fromBackendField(const std::string& fieldText,
                                               const std::map<std::string, std::string>& variables);

    // CORVANE_BACKEND_ALLOWED_HOSTS split on ",", each piece trimmed and lower-cased, empty pieces
    // dropped (only separators and blanks: the empty set); absent: the built-in backend host.
    static std::set<std::string> configuredAllowedHosts(const std::map<std::string, std::string>& variables);

    bool operator==(const BackendEnvironment&) const = default;
};

// {"allowedHosts": [sorted], "baseURL": text}; reading takes both as written.
void to_json(nlohmann::json& json, const BackendEnvironment& environment);
void from_json(const nlohmann::json& json, BackendEnvironment& environment);

// The process environment as a map, for fromEnvironment and fromBackendField.
std::map<std::string, std::string> processEnvironmentVariables();

} // namespace corvane
