/*
 * Builds each connector error through a named factory that ties one case to one fixed sentence, so
 * the throwing code never words a message itself. Text payloads go both into the sentence and into
 * detail(), while cases without one leave detail() empty. The provider and the two batch counts
 * have no constructor parameter and are set on the finished object before it is returned. Since
 * equality compares the payloads too, a factory that left one unset would make different errors
 * compare equal.
 */
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"

namespace corvane {

using CloudErrorCase = CloudProviderClientError::Case;

CloudProviderClientError CloudProviderClientError::unsupportedProvider(CloudProvider provider) {
    CloudProviderClientError error(CloudErrorCase::unsupportedProvider,
                                   std::string(title(provider)) + " does not support remote API cleanup.");
    // Replaces the field's iCloudDrive default, which would otherwise stand for whichever provider
    // was passed.
    error.provider_ = provider;
    return error;
}

CloudProviderClientError CloudProviderClientError::tokenExchangeFailed(const std::string& detail) {
    return {CloudErrorCase::tokenExchangeFailed, "Token exchange failed: " + detail, detail};
}

// `detail` is expected to be complete: rejectionMessage supplies "HTTP 404: Not found", giving
// "The provider rejected the request: HTTP 404: Not found".
CloudProviderClientError CloudProviderClientError::providerRejected(const std::string& detail) {
    return {CloudErrorCase::providerRejected, "The provider rejected the request: " + detail, detail};
}

CloudProviderClientError CloudProviderClientError::transportFailed(const std::string& detail) {
    return {CloudErrorCase::transportFailed, "Network transport failed: " + detail, detail};
}

// The address takes the place of the detail text, so detail() returns the URL for this case.
CloudProviderClientError CloudProviderClientError::insecureEndpointURL(const std::string& url) {
    return {CloudErrorCase::insecureEndpointURL, "Refusing to send credentials to a non-HTTPS endpoint: " + url, url};
}

// Both counts have the same type, so swapped arguments would compile; the selection comes first
// here although the sentence names the cap first. Selected 120 with a cap of 100 reads "capped at
// 100 items; 120 were selected". The comparison itself is left to the caller.
CloudProviderClientError CloudProviderClientError::batchTooLarge(std::int64_t selected, std::int64_t cap) {
    CloudProviderClientError error(CloudErrorCase::batchTooLarge,
                                   "Deletion batches are capped at " + std::to_string(cap) + " items; " +
                                       std::to_string(selected) + " were selected. Split the selection.");
    error.selected_ = selected;
    error.cap_ = cap;
    return error;
}

// Thrown by CloudProviderClientCore::session() when no client id was given, which signing in
// cannot cure; notAuthorized is the separate case for an account not yet connected.
CloudProviderClientError CloudProviderClientError::notConfigured() {
    return {CloudErrorCase::notConfigured, "No API credentials are configured for this provider."};
}

CloudProviderClientError CloudProviderClientError::notAuthorized() {
    return {CloudErrorCase::notAuthorized, "This provider account is not connected yet."};
}

CloudProviderClientError CloudProviderClientError::unauthorized() {
    return {CloudErrorCase::unauthorized, "The provider rejected the stored credentials. Reconnect the account."};
}

CloudProviderClientError CloudProviderClientError::refreshUnavailable() {
    return {CloudErrorCase::refreshUnavailable, "The stored token cannot be refreshed. Reconnect the account."};
}

CloudProviderClientError CloudProviderClientError::stateMismatch() {
    return {CloudErrorCase::stateMismatch, "The authorization response did not match the request (state mismatch)."};
}

CloudProviderClientError CloudProviderClientError::authorizationTimedOut() {
    return {CloudErrorCase::authorizationTimedOut, "Authorization timed out before the provider redirected back."};
}

CloudProviderClientError CloudProviderClientError::authorizationCancelled() {
    return {CloudErrorCase::authorizationCancelled, "The sign-in was cancelled before the provider redirected back."};
}

CloudProviderClientError CloudProviderClientError::authorizationListenerFailed() {
    return {CloudErrorCase::authorizationListenerFailed, "Corvane could not open the local authorization listener."};
}

CloudProviderClientError CloudProviderClientError::browserLaunchFailed() {
    return {CloudErrorCase::browserLaunchFailed, "Corvane could not open the provider sign-in page in your browser."};
}

// Carries no detail, so its causes look alike to a caller: the core throws it for an empty or
// non-object body and also, before any request, for an API base without scheme or host.
CloudProviderClientError CloudProviderClientError::invalidResponse() {
    return {CloudErrorCase::invalidResponse, "The provider returned an unreadable response."};
}

CloudProviderClientError CloudProviderClientError::emptySelection() {
    return {CloudErrorCase::emptySelection, "No items were selected for deletion."};
}

CloudProviderClientError CloudProviderClientError::invalidConfirmationToken() {
    return {CloudErrorCase::invalidConfirmationToken, "The deletion confirmation token is invalid."};
}

CloudProviderClientError CloudProviderClientError::confirmationSelectionMismatch() {
    return {CloudErrorCase::confirmationSelectionMismatch,
            "The selection changed after confirmation. Review the items again."};
}

CloudProviderClientError CloudProviderClientError::confirmationExpired() {
    return {CloudErrorCase::confirmationExpired, "The deletion confirmation expired. Review the items again."};
}

} // namespace corvane
