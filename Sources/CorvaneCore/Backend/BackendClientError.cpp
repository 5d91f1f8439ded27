#include "CorvaneCore/Backend/BackendClientError.hpp"

#include <string_view>

namespace corvane {

namespace {

std::string_view backendErrorCaseName(BackendClientError::Case errorCase) {
    using enum BackendClientError::Case;
    switch (errorCase) {
    case transportRejected: return "transportRejected";
    case missingField: return "missingField";
    case invalidField: return "invalidField";
    case disallowedBackendHost: return "disallowedBackendHost";
    case invalidBackendURL: return "invalidBackendURL";
    case missingToken: return "missingToken";
    case backendNotConfigured: return "backendNotConfigured";
    case insecureBackendURL: return "insecureBackendURL";
    case invalidHTTPResponse: return "invalidHTTPResponse";
    case responseDecodingFailed: return "responseDecodingFailed";
    case invalidResponseLimit: return "invalidResponseLimit";
    case responseTooLarge: return "responseTooLarge";
    }
    return "unknown";
}

std::string backendErrorQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

std::string backendErrorDescription(BackendClientError::Case errorCase, const std::optional<int>& statusCode,
                     const std::optional<std::string>& text) {
    std::string out(backendErrorCaseName(errorCase));
    if (statusCode) out += "(" + std::to_string(*statusCode) + ")";
    if (text) out += "(" + backendErrorQuoted(*text) + ")";
    return out;
}

} // namespace

BackendClientError::BackendClientError(Case errorCase, std::optional<int> statusCode, std::optional<std::string> text)
    : CorvaneError(backendErrorDescription(errorCase, statusCode, text)), case_(errorCase), statusCode_(statusCode),
      text_(std::move(text)) {}

BackendClientError BackendClientError::transportRejected(int statusCode) {
    return {Case::transportRejected, statusCode, std::nullopt};
}
BackendClientError BackendClientError::missingField(const std::string& field) {
    return {Case::missingField, std::nullopt, field};
}
BackendClientError BackendClientError::invalidField(const std::string& field) {
    return {Case::invalidField, std::nullopt, field};
}
BackendClientError BackendClientError::disallowedBackendHost(const std::string& host) {
    return {Case::disallowedBackendHost, std::nullopt, host};
}
BackendClientError BackendClientError::invalidBackendURL(const std::string& text) {
    return {Case::invalidBackendURL, std::nullopt, text};
}
BackendClientError BackendClientError::missingToken() { return {Case::missingToken, std::nullopt, std::nullopt}; }
BackendClientError BackendClientError::backendNotConfigured() {
    return {Case::backendNotConfigured, std::nullopt, std::nullopt};
}
BackendClientError BackendClientError::insecureBackendURL() {
    return {Case::insecureBackendURL, std::nullopt, std::nullopt};
}
BackendClientError BackendClientError::invalidHTTPResponse() {
    return {Case::invalidHTTPResponse, std::nullopt, std::nullopt};
}
BackendClientError BackendClientError::responseDecodingFailed() {
    return {Case::responseDecodingFailed, std::nullopt, std::nullopt};
}
BackendClientError BackendClientError::invalidResponseLimit() {
    return {Case::invalidResponseLimit, std::nullopt, std::nullopt};
}
BackendClientError BackendClientError::responseTooLarge() {
    return {Case::responseTooLarge, std::nullopt, std::nullopt};
}

} // namespace corvane
