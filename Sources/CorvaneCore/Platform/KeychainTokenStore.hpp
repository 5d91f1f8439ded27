#pragma once

// The token store of the programs: each token is one Secret Service item (libsecret), addressed
// by the attributes service = "Corvane.<kind>.<service>" and account. There is no plain-text
// fallback: without a Secret Service every call throws SecureTokenStoreError saying so.
//
// A save replaces the stored secret in one step, so a failed save leaves the old token in place.

#include <memory>
#include <optional>
#include <string>

#include "CorvaneCore/Foundation/SecureTokenStore.hpp"

namespace corvane {

// The Secret Service calls the store makes, behind an interface so the store's own rules
// can be tested without a keyring. Failures throw SecureTokenStoreError.
class SecretServiceClient {
public:
    virtual ~SecretServiceClient() = default;

    // Creates the item, or replaces the secret of the existing one, in one step.
    virtual void store(const std::string& serviceName, const std::string& account, const std::string& label,
                       const std::string& secret) = 0;
    // The stored bytes, or none when there is no such item.
    virtual std::optional<std::string> lookup(const std::string& serviceName, const std::string& account) = 0;
    // Removes the item; a missing item is not an error.
    virtual void clear(const std::string& serviceName, const std::string& account) = 0;
    // Removes every item of the service name, whatever its account.
    virtual void clearAll(const std::string& serviceName) = 0;
};

// Where new items are stored: the user's default (persistent) collection, or the session
// collection, which the service keeps in memory only (tests use it to leave nothing on disk).
enum class SecretCollection { persistent, sessionOnly };

// The session's Secret Service over D-Bus, through libsecret.
std::shared_ptr<SecretServiceClient> makeLibsecretClient(SecretCollection collection = SecretCollection::persistent);

class KeychainTokenStore final : public SecureTokenStoring {
public:
    KeychainTokenStore();
    explicit KeychainTokenStore(std::shared_ptr<SecretServiceClient> client);

    void save(const std::string& token, const SecureTokenDescriptor& descriptor) override;
    std::optional<std::string> load(const SecureTokenDescriptor& descriptor) override;
    void deleteToken(const SecureTokenDescriptor& descriptor) override;
    void deleteTokens(SecureTokenKind kind, const std::string& service) override;

private:
    std::shared_ptr<SecretServiceClient> client_;
};

} // namespace corvane
