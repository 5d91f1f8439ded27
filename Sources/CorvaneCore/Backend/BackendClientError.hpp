#pragma once

// The one error type of the backend client. Its text is its case, with the payload in brackets
// when the case has one: "transportRejected(401)", "missingField(\"accountID\")", "missingToken".
// Text payloads are quoted, with quotes and backslashes escaped, so the account status line and
// the readiness report can show the error as it is.
//
// Failures of the network itself (no connection, TLS refused) are not backend errors: they are
// BackendConnectionError with libcurl's own words.

#include <optional>
#include <string>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

class BackendClientError : public CorvaneError {
public:
    enum class Case {
        transportRejected,      // status code outside 200...299 on an account call
        missingField,           // a required field is absent or empty
        invalidField,           // a field is present but unusable
        disallowedBackendHost,  // a host outside the allowed set, or a request address that is not usable
        invalidBackendURL,      // a base address that does not parse or has no host
        missingToken,           // no access token is stored for the account
        backendNotConfigured,   // no base address configured (or no backend client to call)
        insecureBackendURL,     // a base address whose scheme is not https
        invalidHTTPResponse,    // no usable answer, or none within the time-out
        responseDecodingFailed, // a body that is not a JSON object
        invalidResponseLimit,   // a response cap below 1 or at the largest 64-bit integer
        responseTooLarge,       // announced or received bytes above the cap
    };

    static BackendClientError transportRejected(int statusCode);
    static BackendClientError missingField(const std::string& field);
    static BackendClientError invalidField(const std::string& field);
    static BackendClientError disallowedBackendHost(const std::string& host);
    static BackendClientError invalidBackendURL(const std::string& text);
    static BackendClientError missingToken();
    static BackendClientError backendNotConfigured();
    static BackendClientError insecureBackendURL();
    static BackendClientError invalidHTTPResponse();
    static BackendClientError responseDecodingFailed();
    static BackendClientError invalidResponseLimit();
    static BackendClientError responseTooLarge();

    // What a person reads: the error as a clause of a sentence ("the backend address “../x” is not a
    // web address"), never the case's raw name; what() keeps the raw form for records and audits.
    std::string sentence() const;

    Case errorCase() const noexcept { return case_; }
    const std::optional<int>& statusCode() const noexcept { return statusCode_; }
    const std::optional<std::string>& text() const noexcept { return text_; }

    // Same case and payload.
    friend bool operator==(const BackendClientError& a, const BackendClientError& b) {
        return a.case_ == b.case_ && a.statusCode_ == b.statusCode_ && a.text_ == b.text_;
    }

private:
    BackendClientError(Case errorCase, std::optional<int> statusCode, std::optional<std::string> text);

    Case case_;
    std::optional<int> statusCode_;
    std::optional<std::string> text_;
};

// A network, TLS or protocol failure below the backend: what() is libcurl's text.
class BackendConnectionError : public CorvaneError {
public:
    explicit BackendConnectionError(const std::string& text) : CorvaneError(text) {}
};

} // namespace corvane
