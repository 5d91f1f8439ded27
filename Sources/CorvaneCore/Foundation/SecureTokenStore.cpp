/*
 * Holds what token stores share, namely the descriptor's JSON form, item name and hash and the
 * error messages, along with a store that lives in a hash map. That store takes its lock in each
 * operation and finds a token by its whole descriptor.
 */
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

std::string_view toString(SecureTokenKind kind) { return kSecureTokenKindNames.name(kind); }

std::optional<SecureTokenKind> parseSecureTokenKind(std::string_view rawValue) {
    return kSecureTokenKindNames.parse(rawValue);
}

void to_json(nlohmann::json& json, const SecureTokenDescriptor& descriptor) {
    json = nlohmann::json{{"kind", descriptor.kind}, {"account", descriptor.account}, {"service", descriptor.service}};
}

void from_json(const nlohmann::json& json, SecureTokenDescriptor& descriptor) {
    // Decoded aside, so a failed read leaves the caller's descriptor as it was.
    SecureTokenDescriptor decoded;
    decoded.kind = requireMember<SecureTokenKind>(json, "kind");
    decoded.account = requireMember<std::string>(json, "account");
    decoded.service = requireMember<std::string>(json, "service");
    descriptor = std::move(decoded);
}

std::string secureTokenServiceName(const SecureTokenDescriptor& descriptor) {
    // Kind cloudProvider with service "drive" gives "Corvane.cloudProvider.drive"; the account is
    // not part of the name.
    return "Corvane." + std::string(toString(descriptor.kind)) + "." + descriptor.service;
}

SecureTokenStoreError SecureTokenStoreError::unexpectedStatus(std::int32_t status, const std::string& detail) {
    std::string message = "The secure token store failed with status " + std::to_string(status);
    // Ends in one full stop either way: both "Locked" and "Locked." give ": Locked."
    message += detail.empty() ? "." : ": " + detail + (detail.back() == '.' ? "" : ".");
    return SecureTokenStoreError(Case::unexpectedStatus, status, message);
}

SecureTokenStoreError SecureTokenStoreError::serviceUnavailable(std::int32_t status, const std::string& detail) {
    std::string message =
        "No Secret Service is available for this session, so tokens can't be kept securely. Start the "
        "desktop's keyring service and try again.";
    if (!detail.empty()) message += " (" + detail + ")";
    // Shares its case with unexpectedStatus(), so two such errors with equal status compare equal
    // and only the message tells them apart.
    return SecureTokenStoreError(Case::unexpectedStatus, status, message);
}

SecureTokenStoreError SecureTokenStoreError::invalidEncoding() {
    return SecureTokenStoreError(Case::invalidEncoding, 0, "The token is not valid UTF-8 text.");
}

void InMemoryTokenStore::save(const std::string& token, const SecureTokenDescriptor& descriptor) {
    std::lock_guard guard(lock_);
    // Overwrites an existing token, where a plain insert would keep the old one.
    tokens_.insert_or_assign(descriptor, token);
}

std::optional<std::string> InMemoryTokenStore::load(const SecureTokenDescriptor& descriptor) {
    std::lock_guard guard(lock_);
    const auto found = tokens_.find(descriptor);
    if (found == tokens_.end()) return std::nullopt;
    // The copy is made while the lock is still held.
    return found->second;
}

void InMemoryTokenStore::deleteToken(const SecureTokenDescriptor& descriptor) {
    std::lock_guard guard(lock_);
    tokens_.erase(descriptor);
}

void InMemoryTokenStore::deleteTokens(SecureTokenKind kind, const std::string& service) {
    std::lock_guard guard(lock_);
    // The account is unknown here, so no hash look-up is possible and every entry is checked.
    std::erase_if(tokens_, [&](const auto& entry) { return entry.first.kind == kind && entry.first.service == service; });
}

std::size_t InMemoryTokenStore::DescriptorHash::operator()(const SecureTokenDescriptor& descriptor) const noexcept {
    return std::hash<SecureTokenDescriptor>{}(descriptor);
}

} // namespace corvane

std::size_t std::hash<corvane::SecureTokenDescriptor>::operator()(
    const corvane::SecureTokenDescriptor& descriptor) const noexcept {
    const std::hash<std::string_view> text;
    std::size_t seed = text(corvane::toString(descriptor.kind));
    for (const auto& part : {std::string_view(descriptor.account), std::string_view(descriptor.service)}) {
        // Mixing in the shifted seed makes order count, so swapping account and service normally
        // changes the hash; equality still settles any collision.
        seed ^= text(part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
