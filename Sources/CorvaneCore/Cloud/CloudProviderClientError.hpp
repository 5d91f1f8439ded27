#pragma once

// The one error of every cloud connector operation: credentials file, deletion guard, HTTPS
// transport, OAuth sign-in and the provider clients. what() is the sentence the cloud screens show
// unchanged; two errors are equal when they are the same case with equal payloads.

#include <cstdint>
#include <string>
#include <utility>

#include "CorvaneCore/Foundation/CloudProvider.hpp"
#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {

class CloudProviderClientError : public CorvaneError {
public:
    enum class Case {
        unsupportedProvider,
        tokenExchangeFailed,
        providerRejected,
        transportFailed,
        insecureEndpointURL,
        batchTooLarge,
        notConfigured,
        notAuthorized,
        unauthorized,
        refreshUnavailable,
        stateMismatch,
        authorizationTimedOut,
        authorizationCancelled,
        authorizationListenerFailed,
        browserLaunchFailed,
        invalidResponse,
        emptySelection,
        invalidConfirmationToken,
        confirmationSelectionMismatch,
        confirmationExpired,
    };

    static CloudProviderClientError unsupportedProvider(CloudProvider provider);
    static CloudProviderClientError tokenExchangeFailed(const std::string& detail);
    static CloudProviderClientError providerRejected(const std::string& detail);
    static CloudProviderClientError transportFailed(const std::string& detail);
    static CloudProviderClientError insecureEndpointURL(const std::string& url);
    static CloudProviderClientError batchTooLarge(std::int64_t selected, std::int64_t cap);
    static CloudProviderClientError notConfigured();
    static CloudProviderClientError notAuthorized();
    static CloudProviderClientError unauthorized();
    static CloudProviderClientError refreshUnavailable();
    static CloudProviderClientError stateMismatch();
    static CloudProviderClientError authorizationTimedOut();
    static CloudProviderClientError authorizationCancelled();
    static CloudProviderClientError authorizationListenerFailed();
    static CloudProviderClientError browserLaunchFailed();
    static CloudProviderClientError invalidResponse();
    static CloudProviderClientError emptySelection();
    static CloudProviderClientError invalidConfirmationToken();
    static CloudProviderClientError confirmationSelectionMismatch();
    static CloudProviderClientError confirmationExpired();

    Case errorCase() const noexcept { return case_; }
    // The text payload (detail or URL) of the cases that carry one; empty otherwise.
    const std::string& detail() const noexcept { return detail_; }

    friend bool operator==(const CloudProviderClientError& a, const CloudProviderClientError& b) noexcept {
        return a.case_ == b.case_ && a.detail_ == b.detail_ && a.provider_ == b.provider_ && a.selected_ == b.selected_ &&
               a.cap_ == b.cap_;
    }

private:
    CloudProviderClientError(Case errorCase, const std::string& message, std::string detail = {})
        : CorvaneError(message), case_(errorCase), detail_(std::move(detail)) {}

    Case case_;
    std::string detail_;
    CloudProvider provider_ = CloudProvider::iCloudDrive;
    std::int64_t selected_ = 0;
    std::int64_t cap_ = 0;
};

} // namespace corvane
