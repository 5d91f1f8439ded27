#pragma once

// What the provider clients' tests share: one HTTPS server on 127.0.0.1 per suite standing in for
// the provider, the real cloud transport trusting its certificate, tokens seeded in an in-memory
// store, and small readers of what reached the server.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "CorvaneCore/Cloud/CloudDeletionGuard.hpp"
#include "CorvaneCore/Cloud/CloudHTTPTransport.hpp"
#include "CorvaneCore/Cloud/CloudOAuthSession.hpp"
#include "CorvaneCore/Cloud/CloudProviderClientError.hpp"
#include "CorvaneCore/Cloud/CloudURL.hpp"
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"
#include "Support/LoopbackHttpsServer.hpp"

namespace corvane::testing {

// The error case an operation threw and its message; no case when it returned.
struct CloudClientThrown {
    std::optional<CloudProviderClientError::Case> errorCase;
    std::string message;
};

inline CloudClientThrown cloudClientFailure(const std::function<void()>& body) {
    try {
        body();
        return CloudClientThrown{std::nullopt, "(returned without an error)"};
    } catch (const CloudProviderClientError& error) {
        return CloudClientThrown{error.errorCase(), error.what()};
    }
}

// A token store whose secret service is gone: every call throws.
class CloudClientBrokenTokenStore final : public SecureTokenStoring {
public:
    void save(const std::string&, const SecureTokenDescriptor&) override { throw broken(); }
    std::optional<std::string> load(const SecureTokenDescriptor&) override { throw broken(); }
    void deleteToken(const SecureTokenDescriptor&) override { throw broken(); }
    void deleteTokens(SecureTokenKind, const std::string&) override { throw broken(); }

private:
    static SecureTokenStoreError broken() { return SecureTokenStoreError::serviceUnavailable(2, "no secret service"); }
};

// The query items of a logged request path, decoded, in order.
inline std::vector<std::pair<std::string, std::string>> cloudClientQuery(const LoggedRequest& request) {
    std::vector<std::pair<std::string, std::string>> items;
    for (auto& [name, value] : cloudQueryItems(splitCloudURL(request.path).query.value_or(""))) {
        items.emplace_back(std::move(name), value.value_or("<none>"));
    }
    return items;
}

inline std::string cloudClientPath(const LoggedRequest& request) { return splitCloudURL(request.path).path; }

// One provider server for a whole suite; each test starts with an empty request log and the
// access token "at-1" stored for `provider`.
template <CloudProvider provider>
class CloudClientServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new LoopbackHttpsServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        server_->clearRequests();
        seedAccessToken("at-1");
    }

    void seedAccessToken(const std::string& accessToken) {
        CloudOAuthSession(provider, CloudProviderCredentials{"seed", std::nullopt}, endpoints("", std::nullopt), {},
                          transport_, tokens_)
            .save(CloudOAuthTokens{accessToken, std::nullopt, std::nullopt, "Bearer", std::nullopt});
    }
    bool hasStoredTokens() { return tokens_.load(CloudOAuthSession::tokenDescriptor(provider)).has_value(); }

    // Only the requests to the provider's paths (the log holds nothing else, but this documents it).
    std::vector<LoggedRequest> requests() const { return server_->requests(); }
    std::vector<LoggedRequest> requestsTo(const std::string& path) const {
        std::vector<LoggedRequest> matching;
        for (auto& request : server_->requests()) {
            if (cloudClientPath(request) == path) matching.push_back(std::move(request));
        }
        return matching;
    }

    static CloudProviderEndpoints endpoints(const std::string& apiPath, std::optional<std::string> revokePath) {
        return CloudProviderEndpoints{server_->url("/authorize"), server_->url("/token"),
                                      revokePath ? std::optional(server_->url(*revokePath)) : std::nullopt,
                                      server_->url(apiPath)};
    }

    static inline LoopbackHttpsServer* server_ = nullptr;
    URLSessionCloudHTTPTransport transport_{5, URLSessionCloudHTTPTransport::defaultMaximumResponseBytes,
                                            HttpsSessionConfiguration{server_->certificateFile(), std::string()}};
    InMemoryTokenStore tokens_;
    CloudDeletionGuard guard_;
};

// Passes every request to the real transport except those whose URL contains `failing`, which
// fail as a lost connection would: the one way to show a transport error for a single item.
class CloudClientFailingTransport final : public CloudHTTPTransporting {
public:
    CloudClientFailingTransport(CloudHTTPTransporting& inner, std::string failing)
        : inner_(inner), failing_(std::move(failing)) {}
    CloudHTTPResponse send(const CloudHTTPRequest& request) override {
        if (request.url.find(failing_) != std::string::npos) {
            throw CloudProviderClientError::transportFailed("connection reset");
        }
        return inner_.send(request);
    }

private:
    CloudHTTPTransporting& inner_;
    std::string failing_;
};

} // namespace corvane::testing
