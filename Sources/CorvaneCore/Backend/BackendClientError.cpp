/*
 * Gives each backend failure two texts: a compact code-like description, passed to the base class
 * when the error is built, and a plain wording produced on demand by sentence(). The named factory
 * functions pair each case with the detail it carries, a status code, a text or neither, and both
 * texts are put together from that pairing. A new case therefore needs a name, a wording and a
 * factory that agree on its detail.
 */
#include "CorvaneCore/Backend/BackendClientError.hpp"

#include <string_view>

namespace corvane {

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new case that has no name here.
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
    // Reached only if the value matches none of the enumerators.
    return "unknown";
}

// Puts a backslash before quotes and backslashes so that the end of the text stays recognisable:
// a"b becomes "a\"b".
std::string backendErrorQuoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// Adds only the details that are present: transportRejected with 401 gives transportRejected(401),
// missingField with accountID gives missingField("accountID"), and missingToken stays bare.
std::string backendErrorDescription(BackendClientError::Case errorCase, const std::optional<int>& statusCode,
                     const std::optional<std::string>& text) {
    std::string out(backendErrorCaseName(errorCase));
    if (statusCode) out += "(" + std::to_string(*statusCode) + ")";
    if (text) out += "(" + backendErrorQuoted(*text) + ")";
    return out;
}

} // namespace

// The base class is initialised before the members, so the description is made from text before
// text_ moves it away.
BackendClientError::BackendClientError(Case errorCase, std::optional<int> statusCode, std::optional<std::string> text)
    : CorvaneError(backendErrorDescription(errorCase, statusCode, text)), case_(errorCase), statusCode_(statusCode),
      text_(std::move(text)) {}

namespace {

// A field the backend or the sign-in record names, in words.
std::string backendFieldWords(const std::string& field) {
    if (field == "accountID") return "account ID";
    if (field == "accountEmail") return "account e-mail address";
    if (field == "accessToken") return "access token";
    return "field \u201C" + field + "\u201D";
}

} // namespace

// The wording starts in lower case and has no full stop, so it can be placed inside a longer
// message.
std::string BackendClientError::sentence() const {
    // Empty for the cases that carry no text; their wordings below do not use it.
    const std::string text = text_.value_or("");
    switch (case_) {
    case Case::transportRejected:
        return "the backend refused the request (HTTP status " + std::to_string(statusCode_.value_or(0)) + ")";
    case Case::missingField: return "the " + backendFieldWords(text) + " is missing";
    case Case::invalidField: return "the " + backendFieldWords(text) + " is not usable";
    case Case::disallowedBackendHost:
        return "the backend host \u201C" + text + "\u201D is not one Corvane sends account details to";
    case Case::invalidBackendURL:
        return "the backend address \u201C" + text + "\u201D is not a web address (https://host/\u2026)";
    case Case::missingToken: return "no sign-in is stored for this account; sign in again";
    case Case::backendNotConfigured: return "no backend address is set";
    case Case::insecureBackendURL: return "the backend address must start with https://";
    case Case::invalidHTTPResponse: return "the backend gave no usable answer in time";
    case Case::responseDecodingFailed: return "the backend's answer could not be read";
    case Case::invalidResponseLimit: return "the limit set for the backend's answers is not valid";
    case Case::responseTooLarge: return "the backend's answer was larger than allowed";
    }
    return "the backend request failed";
}

// The only factory that sets a status code, which sentence() prints for this case; the fallback of
// 0 there is not needed for errors made here.
BackendClientError BackendClientError::transportRejected(int statusCode) {
    return {Case::transportRejected, statusCode, std::nullopt};
}
// Expects the field's key, such as accountID, since backendFieldWords looks for that exact
// spelling.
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
