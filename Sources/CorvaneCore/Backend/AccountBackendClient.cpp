/*
 * Carries out the two account calls to the backend and keeps the token store in step with their
 * outcome. Sign-in stores a token only after the answer has been checked and accepted; deletion
 * loads that token, sends it and removes it once the backend agrees. Both use the same descriptor
 * function, so the e-mail text links the two calls.
 */
#include "CorvaneCore/Backend/AccountBackendClient.hpp"

#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "CorvaneCore/Backend/HTTPSBackendTransport.hpp"

namespace corvane {

namespace {

// An empty value counts as missing. The returned reference points into the response, which must
// outlive it.
const std::string& accountRequiredField(const char* key, const BackendTransportResponse& response) {
    const auto found = response.body.find(key);
    if (found == response.body.end() || found->second.empty()) throw BackendClientError::missingField(key);
    return found->second;
}

} // namespace

SecureTokenDescriptor AccountBackendClient::tokenDescriptor(const std::string& email) {
    return {SecureTokenKind::account, email, tokenService};
}

AccountRecord AccountBackendClient::signIn(const std::string& email, const std::string& authorizationCode,
                                           const std::function<void(const AccountRecord&)>& acceptRecord) const {
    const auto response = transport->send(requestFactory.accountSignIn(email, authorizationCode), std::nullopt);
    if (!response.succeeded()) throw BackendClientError::transportRejected(response.statusCode);
    const std::string accountID = accountRequiredField("accountID", response);
    const std::string& accessToken = accountRequiredField("accessToken", response);
    AccountRecord record{accountID, email};
    if (acceptRecord) acceptRecord(record);
    // Saved last, so a refused status, a missing field or a throwing acceptRecord leaves the store
    // untouched.
    tokenStore->save(accessToken, tokenDescriptor(email));
    return record;
}

BackendRequest AccountBackendClient::requestAccountDataDeletion(const AccountRecord& state) const {
    if (!state.accountID) throw BackendClientError::missingField("accountID");
    const BackendRequest request = requestFactory.deleteAccountData(*state.accountID);
    if (!state.accountEmail) throw BackendClientError::missingField("accountEmail");
    const auto descriptor = tokenDescriptor(*state.accountEmail);
    const auto token = tokenStore->load(descriptor);
    if (!token) throw BackendClientError::missingToken();
    const auto response = transport->send(request, *token);
    if (!response.succeeded()) throw BackendClientError::transportRejected(response.statusCode);
    // Reached only after a successful status; a refused or failed request keeps the token, so the
    // deletion can be asked for again.
    tokenStore->deleteToken(descriptor);
    return request;
}

AccountBackendClient makeAccountBackendClient(const std::string& backendFieldText,
                                              const std::map<std::string, std::string>& environmentVariables,
                                              std::shared_ptr<SecureTokenStoring> tokenStore,
                                              const HttpsSessionConfiguration& sessionConfiguration) {
    // Done first: if the address is refused with an exception, no transport is created.
    auto environment = BackendEnvironment::fromBackendField(backendFieldText, environmentVariables);
    return {BackendRequestFactory{"v1"},
            std::make_shared<HTTPSBackendTransport>(std::move(environment), kAccountBackendTimeoutSeconds,
                                                    kAccountBackendMaximumResponseBytes, sessionConfiguration),
            std::move(tokenStore)};
}

} // namespace corvane
