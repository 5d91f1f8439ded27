#include "CorvaneCore/Foundation/ActionExecution.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CryptoLibrary.hpp"

namespace corvane {

namespace {

// A lifetime from outside may be NaN or absurdly large; clamp it to about a century either way
// so adding it to a date is always defined.
Date expiryAfter(Date now, double ttlSeconds) {
    constexpr double limit = 100.0 * 366 * 24 * 3600;
    const double clamped = std::isnan(ttlSeconds) ? 0.0 : std::clamp(ttlSeconds, -limit, limit);
    return now + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(clamped));
}

// The per-process signing key, drawn once on first use.
const std::array<unsigned char, 32>& processTokenKey() {
    static const std::array<unsigned char, 32> key = [] {
        std::array<unsigned char, 32> bytes{};
        if (cryptoApi().RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
            throw CorvaneError("The system could not provide random bytes for confirmation tokens.");
        }
        return bytes;
    }();
    return key;
}

void appendField(std::string& message, std::string_view field) {
    // Length-prefixed, so no choice of field contents can make two bindings look alike.
    message += std::to_string(field.size());
    message += ':';
    message += field;
}

std::string tokenSignature(const ActionConfirmationToken& token) {
    std::string message;
    appendField(message, token.id);
    appendField(message, token.candidateID);
    appendField(message, token.candidateStableKey);
    appendField(message, toString(token.behavior));
    appendField(message, std::to_string(unixSeconds(token.issuedAt)));
    appendField(message, std::to_string(unixSeconds(token.expiresAt)));
    // Tokens without an identity sign exactly what they signed before it existed.
    if (token.itemIdentity) {
        appendField(message, std::to_string(token.itemIdentity->device));
        appendField(message, std::to_string(token.itemIdentity->inode));
        // Tagged, so that a size and a time can never be read for each other.
        if (token.itemIdentity->sizeBytes) appendField(message, "s" + std::to_string(*token.itemIdentity->sizeBytes));
        if (token.itemIdentity->modificationNanoseconds) {
            appendField(message, "m" + std::to_string(*token.itemIdentity->modificationNanoseconds));
        }
    }
    const auto& key = processTokenKey();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!cryptoApi().HMAC(cryptoApi().EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length)) {
        throw CorvaneError("The confirmation could not be signed.");
    }
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0F]);
    }
    return out;
}

bool hasValidSignature(const ActionConfirmationToken& token) {
    if (token.signature.empty()) return false;
    const auto expected = tokenSignature(token);
    return expected.size() == token.signature.size() &&
           cryptoApi().CRYPTO_memcmp(expected.data(), token.signature.data(), expected.size()) == 0;
}

// Redeemed token ids with their expiry.
struct RedeemedTokens {
    static constexpr std::size_t kFirstSweepSize = 1024;

    std::mutex mutex;
    std::map<std::string, Date> expiries;
    // The registry is swept when it has doubled since the last sweep, not on every redeem: a
    // batch of n items then costs n log n, not n squared.
    std::size_t sweepAtSize = kFirstSweepSize;
};

RedeemedTokens& redeemedTokens() {
    static RedeemedTokens registry;
    return registry;
}

bool bindsTo(const ActionConfirmationToken& token, const ScanCandidate& candidate, Date now) {
    return hasValidSignature(token) && token.candidateID == candidate.id &&
           token.candidateStableKey == candidate.stableKey() && token.behavior == candidate.behavior &&
           !(token.expiresAt < now);
}

bool bindsTo(const ActionConfirmationToken& token, const MaintenancePlanIdentity& plan, Date now) {
    return hasValidSignature(token) && token.candidateID == maintenanceTokenCandidateID &&
           token.candidateStableKey == maintenanceStableKey(plan) &&
           token.behavior == RemovalBehavior::revealOnly && !(token.expiresAt < now);
}

template <typename Subject>
bool redeemToken(const ActionConfirmationToken& token, const Subject& subject, Date now) {
    if (!bindsTo(token, subject, now)) return false;
    auto& registry = redeemedTokens();
    std::lock_guard lock(registry.mutex);
    // Forget tokens that expired an hour before both the caller's time and the real clock's:
    // they cannot validate again unless the clock is turned back by more than that.
    // Keeping an expired id longer is harmless: it only refuses a token that could not validate.
    if (registry.expiries.size() >= registry.sweepAtSize) {
        const auto horizon = std::min<Date>(now, std::chrono::system_clock::now()) - std::chrono::hours(1);
        std::erase_if(registry.expiries, [&](const auto& entry) { return entry.second < horizon; });
        registry.sweepAtSize = std::max(RedeemedTokens::kFirstSweepSize, 2 * registry.expiries.size());
    }
    return registry.expiries.emplace(token.id, token.expiresAt).second;
}

} // namespace

std::string processKeyedDigest(std::string_view message) {
    const auto& key = processTokenKey();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!cryptoApi().HMAC(cryptoApi().EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length)) {
        throw CorvaneError("The confirmation could not be signed.");
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string_view toString(ActionExecutionStatus status) { return kActionExecutionStatusNames.name(status); }

std::optional<ActionExecutionStatus> parseActionExecutionStatus(std::string_view rawValue) {
    return kActionExecutionStatusNames.parse(rawValue);
}

void to_json(Json& json, const ActionExecutionResult& result) {
    json = Json{{"id", result.id},
                {"candidateID", result.candidateID},
                {"displayName", result.displayName},
                {"status", result.status},
                {"message", result.message}};
    if (result.alreadyAbsent) json["alreadyAbsent"] = true;
}

void from_json(const Json& json, ActionExecutionResult& result) {
    ActionExecutionResult decoded;
    decoded.id = requireUUID(json, "id");
    decoded.candidateID = requireUUID(json, "candidateID");
    decoded.displayName = requireMember<std::string>(json, "displayName");
    decoded.status = requireMember<ActionExecutionStatus>(json, "status");
    decoded.message = requireMember<std::string>(json, "message");
    decoded.alreadyAbsent = decoded.status == ActionExecutionStatus::completed &&
                            optionalMember<bool>(json, "alreadyAbsent").value_or(false);
    result = std::move(decoded);
}

std::string maintenanceStableKey(const MaintenancePlanIdentity& plan) {
    std::string key = "maintenance|";
    key += plan.keyRawValue;
    key += '|';
    if (plan.targetReclaimBytes) key += std::to_string(*plan.targetReclaimBytes);
    key += '|';
    if (plan.targetVolumePath) key += *plan.targetVolumePath;
    key += '|';
    key += plan.command ? *plan.command : std::string("internal");
    key += '|';
    for (std::size_t i = 0; i < plan.arguments.size(); ++i) {
        if (i > 0) key += '\x1F';
        key += plan.arguments[i];
    }
    return key;
}

namespace {
std::optional<std::uint64_t> decimalNumber(const std::string* text) {
    if (text == nullptr || text->empty() || text->size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : *text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::optional<std::int64_t> signedDecimalNumber(const std::string* text) {
    if (text == nullptr || text->empty()) return std::nullopt;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stopped, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || stopped != end) return std::nullopt;
    return value;
}

ActionConfirmationToken signedToken(std::string candidateID, std::string stableKey, RemovalBehavior behavior,
                                    double ttlSeconds, Date now, std::string summary,
                                    std::optional<ItemIdentity> itemIdentity = std::nullopt) {
    ActionConfirmationToken token;
    token.id = makeUUID();
    token.candidateID = std::move(candidateID);
    token.candidateStableKey = std::move(stableKey);
    token.behavior = behavior;
    token.issuedAt = now;
    token.expiresAt = expiryAfter(now, ttlSeconds);
    token.summary = std::move(summary);
    token.itemIdentity = itemIdentity;
    token.signature = tokenSignature(token);
    return token;
}
} // namespace

std::optional<ItemIdentity> recordedItemIdentity(const ScanCandidate& candidate, std::string_view deviceKey,
                                                 std::string_view inodeKey, std::string_view sizeKey,
                                                 std::string_view modificationKey) {
    const auto device = decimalNumber(metadataValue(candidate, std::string(deviceKey)));
    const auto inode = decimalNumber(metadataValue(candidate, std::string(inodeKey)));
    if (!device || !inode) return std::nullopt;
    ItemIdentity identity{*device, *inode};
    identity.sizeBytes = signedDecimalNumber(metadataValue(candidate, std::string(sizeKey)));
    identity.modificationNanoseconds = signedDecimalNumber(metadataValue(candidate, std::string(modificationKey)));
    return identity;
}

std::optional<ItemIdentity> recordedItemIdentity(const ScanCandidate& candidate) {
    return recordedItemIdentity(candidate, itemDeviceMetadataKey, itemInodeMetadataKey, itemSizeMetadataKey,
                                itemModificationMetadataKey);
}

ActionConfirmationToken ActionConfirmationToken::issue(const ScanCandidate& candidate, double ttlSeconds, Date now,
                                                       std::optional<ItemIdentity> observedIdentity) {
    auto identity = recordedItemIdentity(candidate);
    if (!identity) identity = observedIdentity;
    return signedToken(candidate.id, candidate.stableKey(), candidate.behavior, ttlSeconds, now,
                       std::string(toString(candidate.behavior)) + ": " + candidate.displayName, identity);
}

ActionConfirmationToken ActionConfirmationToken::issue(const MaintenancePlanIdentity& plan, double ttlSeconds,
                                                       Date now) {
    return signedToken(std::string(maintenanceTokenCandidateID), maintenanceStableKey(plan), RemovalBehavior::revealOnly,
                       ttlSeconds, now, "maintenance: " + plan.displayName);
}

bool ActionConfirmationToken::isRedeemed() const {
    auto& registry = redeemedTokens();
    std::lock_guard lock(registry.mutex);
    return registry.expiries.count(id) > 0;
}

bool ActionConfirmationToken::validates(const ScanCandidate& candidate, Date now) const {
    return bindsTo(*this, candidate, now) && !isRedeemed();
}

bool ActionConfirmationToken::validates(const MaintenancePlanIdentity& plan, Date now) const {
    return bindsTo(*this, plan, now) && !isRedeemed();
}

bool ActionConfirmationToken::redeem(const ScanCandidate& candidate, Date now) const {
    return redeemToken(*this, candidate, now);
}

bool ActionConfirmationToken::redeem(const MaintenancePlanIdentity& plan, Date now) const {
    return redeemToken(*this, plan, now);
}

void to_json(Json& json, const ActionConfirmationToken& token) {
    json = Json{{"id", token.id},
                {"candidateID", token.candidateID},
                {"candidateStableKey", token.candidateStableKey},
                {"behavior", token.behavior},
                {"issuedAt", dateJson(token.issuedAt)},
                {"expiresAt", dateJson(token.expiresAt)},
                {"summary", token.summary}};
    if (token.itemIdentity) {
        json["itemDeviceID"] = token.itemIdentity->device;
        json["itemInode"] = token.itemIdentity->inode;
        if (token.itemIdentity->sizeBytes) json["itemSizeBytes"] = *token.itemIdentity->sizeBytes;
        if (token.itemIdentity->modificationNanoseconds) {
            json["itemModificationTime"] = *token.itemIdentity->modificationNanoseconds;
        }
    }
    if (!token.signature.empty()) json["signature"] = token.signature;
}

void from_json(const Json& json, ActionConfirmationToken& token) {
    ActionConfirmationToken decoded;
    decoded.id = requireUUID(json, "id");
    decoded.candidateID = requireUUID(json, "candidateID");
    decoded.candidateStableKey = requireMember<std::string>(json, "candidateStableKey");
    decoded.behavior = requireMember<RemovalBehavior>(json, "behavior");
    decoded.issuedAt = requireDate(json, "issuedAt");
    decoded.expiresAt = requireDate(json, "expiresAt");
    decoded.summary = requireMember<std::string>(json, "summary");
    const auto device = optionalMember<std::uint64_t>(json, "itemDeviceID");
    const auto inode = optionalMember<std::uint64_t>(json, "itemInode");
    if (device.has_value() != inode.has_value()) {
        throw CorvaneError("A confirmation token's item identity needs both \"itemDeviceID\" and \"itemInode\".");
    }
    if (device) {
        decoded.itemIdentity = ItemIdentity{*device, *inode};
        decoded.itemIdentity->sizeBytes = optionalMember<std::int64_t>(json, "itemSizeBytes");
        decoded.itemIdentity->modificationNanoseconds = optionalMember<std::int64_t>(json, "itemModificationTime");
    }
    decoded.signature = optionalMember<std::string>(json, "signature").value_or(std::string());
    token = std::move(decoded);
}

} // namespace corvane
