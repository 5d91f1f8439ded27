#pragma once

// Secret strings (access and refresh tokens) kept outside every JSON file, addressed by a small
// descriptor. Holders keep a SecureTokenStoring: the Secret Service variant (Platform/
// KeychainTokenStore) in the programs, InMemoryTokenStore in tests and where nothing may persist.
// The store knows nothing of what a token means: it stores, returns and deletes text.

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/EnumTable.hpp"

namespace corvane {

enum class SecureTokenKind {
    account,       // the product backend's account token
    cloudProvider, // a cloud drive's provider tokens
};

inline constexpr EnumTable<SecureTokenKind, 2> kSecureTokenKindNames{{{
    {SecureTokenKind::account, "account"},
    {SecureTokenKind::cloudProvider, "cloudProvider"},
}}};

std::string_view toString(SecureTokenKind kind);
std::optional<SecureTokenKind> parseSecureTokenKind(std::string_view rawValue);

CORVANE_JSON_ENUM(SecureTokenKind, kSecureTokenKindNames)

struct SecureTokenDescriptor {
    SecureTokenKind kind = SecureTokenKind::account;
    std::string account; // whose token it is
    std::string service; // the caller's name for the token's service

    bool operator==(const SecureTokenDescriptor&) const = default;
};

// JSON {"account", "kind", "service"}, all required.
void to_json(nlohmann::json& json, const SecureTokenDescriptor& descriptor);
void from_json(const nlohmann::json& json, SecureTokenDescriptor& descriptor);

// "Corvane." + kind + "." + service: two descriptors that differ only in kind are two items.
std::string secureTokenServiceName(const SecureTokenDescriptor& descriptor);

class SecureTokenStoreError : public CorvaneError {
public:
    enum class Case { unexpectedStatus, invalidEncoding };

    // The secret storage refused or failed; `status` is its numeric code, `detail` its own words.
    static SecureTokenStoreError unexpectedStatus(std::int32_t status, const std::string& detail);
    // No Secret Service answers for this session; tokens are never kept in plain text instead.
    static SecureTokenStoreError serviceUnavailable(std::int32_t status, const std::string& detail);
    // A token that isn't UTF-8 text, or a stored item whose data is missing or not UTF-8.
    static SecureTokenStoreError invalidEncoding();

    Case errorCase() const noexcept { return case_; }
    std::int32_t status() const noexcept { return status_; }

    // Same case and, for unexpectedStatus, the same status.
    friend bool operator==(const SecureTokenStoreError& a, const SecureTokenStoreError& b) noexcept {
        return a.case_ == b.case_ && (a.case_ != Case::unexpectedStatus || a.status_ == b.status_);
    }

private:
    SecureTokenStoreError(Case errorCase, std::int32_t status, const std::string& message)
        : CorvaneError(message), case_(errorCase), status_(status) {}

    Case case_;
    std::int32_t status_;
};

class SecureTokenStoring {
public:
    virtual ~SecureTokenStoring() = default;

    // Stores the token, replacing any token stored for the descriptor. A failed save leaves the
    // previously stored token in place.
    virtual void save(const std::string& token, const SecureTokenDescriptor& descriptor) = 0;
    // The stored token, or none when nothing is stored (never an error).
    virtual std::optional<std::string> load(const SecureTokenDescriptor& descriptor) = 0;
    // Removes the stored token if there is one; deleting a missing token succeeds.
    virtual void deleteToken(const SecureTokenDescriptor& descriptor) = 0;
    // Removes every token stored under the kind and service, whatever its account (for a
    // sign-out that must not depend on knowing whose token it was); none stored succeeds.
    virtual void deleteTokens(SecureTokenKind kind, const std::string& service) = 0;
};

// Keeps tokens in memory only, never writing them anywhere; one lock serialises every call.
class InMemoryTokenStore final : public SecureTokenStoring {
public:
    void save(const std::string& token, const SecureTokenDescriptor& descriptor) override;
    std::optional<std::string> load(const SecureTokenDescriptor& descriptor) override;
    void deleteToken(const SecureTokenDescriptor& descriptor) override;
    void deleteTokens(SecureTokenKind kind, const std::string& service) override;

private:
    struct DescriptorHash {
        std::size_t operator()(const SecureTokenDescriptor& descriptor) const noexcept;
    };

    std::mutex lock_;
    std::unordered_map<SecureTokenDescriptor, std::string, DescriptorHash> tokens_;
};

} // namespace corvane

template <>
struct std::hash<corvane::SecureTokenDescriptor> {
    std::size_t operator()(const corvane::SecureTokenDescriptor& descriptor) const noexcept;
};
