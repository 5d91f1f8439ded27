#pragma once

// The network half of the account: sign-in and the account-data deletion request, sent through a
// backend transport, with the access token kept in the token store under kind account, the
// e-mail exactly as given (never trimmed or folded) and service "auth". Any status outside
// 200...299 is transportRejected; transport and store errors pass through unchanged.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "CorvaneCore/Backend/AccountRecord.hpp"
#include "CorvaneCore/Backend/BackendRequest.hpp"
#include "CorvaneCore/Backend/BackendTransporting.hpp"
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"
#include "CorvaneCore/Platform/HttpsTransport.hpp"

namespace corvane {

struct AccountBackendClient {
    BackendRequestFactory requestFactory;
    std::shared_ptr<BackendTransporting> transport;
    std::shared_ptr<SecureTokenStoring> tokenStore;

    // The service name of every account token.
    static constexpr const char* tokenService = "auth";

    // Sends the sign-in without a token; "accountID" then "accessToken" must be present and not
    // empty (missingField names the first that is not); saves the token and returns the record.
    // `acceptRecord`, when given, sees the record before the token is saved and may refuse it by
    // throwing: nothing is saved then.
    AccountRecord signIn(const std::string& email, const std::string& authorizationCode,
                         const std::function<void(const AccountRecord&)>& acceptRecord = {}) const;

    // Needs state.accountID (missingField "accountID", before the store is consulted), then
    // state.accountEmail (missingField "accountEmail") and its stored token (missingToken);
    // nothing is sent without them. On success the token is deleted. Returns the request sent.
    BackendRequest requestAccountDataDeletion(const AccountRecord& state) const;

    static SecureTokenDescriptor tokenDescriptor(const std::string& email);
};

// What the app builds for each account operation: the backend field's address (its host must be
// configured, see BackendEnvironment::fromBackendField), API version "v1", the HTTPS transport
// with a 15-second time-out and a 1 MiB response cap, and the given token store.
inline constexpr double kAccountBackendTimeoutSeconds = 15.0;
inline constexpr std::int64_t kAccountBackendMaximumResponseBytes = 1'048'576;
AccountBackendClient makeAccountBackendClient(const std::string& backendFieldText,
                                              const std::map<std::string, std::string>& environmentVariables,
                                              std::shared_ptr<SecureTokenStoring> tokenStore,
                                              const HttpsSessionConfiguration& sessionConfiguration = {});

} // namespace corvane
