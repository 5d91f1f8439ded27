#pragma once

// The shared steps of the two signed-database update services (the safety rules and the malware
// signature database): apply a signed bundle, keep a capped history of accepted bundles, roll
// back to one of them, and judge the freshness of the data in force. The services differ only in
// the payload, the store and their sentences, so each is a thin front over these templates.
//
// Apply, the first step that decides ends it:
//   1. decode the bundle (whole-second ISO 8601 dates);
//   2. expiry at `now`, then strict Base64, DER and the signature with the service's key;
//   3. the store must be able to put the bundle in force: it needs a trusted key (otherwise
//      "no trusted key is configured"), and that key must verify the bundle now;
//   4. newer than the data in force: a later issue date, or the same date and a version that
//      sorts after the current one ("1.10" after "1.9"); the version is not compared when the
//      dates differ;
//   5. the signed file must fit under the store's read cap, or the store would never load it;
//   6. only then is anything written: the history (newest first, at most 20 entries, and no more
//      than its own read cap holds, dropping the oldest) and last the signed file. When the
//      signed file cannot be written the history is put back as it was, so the result, the
//      history and the file in force always agree.
//
// The history file is a JSON array of {"acceptedAt", "bundle"} objects, newest first. It is read
// under a cap large enough for an entry of the largest signed file the store loads (the deeper
// indentation of an entry at most doubles a pretty-printed file), and every history written is
// trimmed to fit that cap, so a history once written is always read back whole. A present
// history that cannot be read is moved aside before it is replaced.
//
// No operation throws: refusals and failures are rejected results with one sentence.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Safety/DatabaseUpdateResults.hpp"
#include "CorvaneCore/Safety/P256Keys.hpp"
#include "CorvaneCore/Safety/SignedContent.hpp"
#include "CorvaneCore/Safety/SignedFileStore.hpp"

namespace corvane {

// One accepted bundle: when it was accepted (the `now` of the apply) and the bundle, whole.
template <ExpiringPayload Payload>
struct DatabaseUpdateHistoryEntry {
    Date acceptedAt{};
    SignedEnvelope<Payload> bundle;

    bool operator==(const DatabaseUpdateHistoryEntry&) const = default;
};

template <ExpiringPayload Payload>
void to_json(DependentJson<Payload>& json, const DatabaseUpdateHistoryEntry<Payload>& entry) {
    json = DependentJson<Payload>::object();
    json["acceptedAt"] = dateJson(entry.acceptedAt);
    json["bundle"] = entry.bundle;
}

template <ExpiringPayload Payload>
void from_json(const DependentJson<Payload>& json, DatabaseUpdateHistoryEntry<Payload>& entry) {
    entry.acceptedAt = requireDate(json, "acceptedAt");
    entry.bundle = requireMember<SignedEnvelope<Payload>>(json, "bundle");
}

// What tells the two services apart besides their types.
struct SignedDatabaseUpdateProfile {
    ProtectionDatabase database;      // chooses the freshness texts
    std::int64_t storeMaximumBytes;   // the store's read cap of its signed file
    const char* decodePrefix;         // "... update could not be decoded: "
    const char* checkText;            // expiry or signature failed
    const char* notNewerText;
    const char* appliedText;
    const char* rollbackFailurePrefix;
    const char* rolledBackPrefix;     // followed by the version and a full stop
    const char* noVersionText;
    const char* noTrustedKeyText;     // the store has no key, so nothing signed is ever in force
    const char* tooLargeText;         // the signed file would exceed the store's read cap
};

namespace SignedDatabaseUpdates {

inline constexpr std::size_t maximumHistoryEntries = 20;
// 32 MiB. An entry needs at most twice the size of its signed file (the deeper indentation adds
// four spaces to lines of at least four bytes), so the newest entry of the largest file a store
// loads always fits, with as much room again for the older ones.
inline constexpr std::int64_t maximumHistoryBytes = 4 * SignedFileStore::maximumFileBytes;

// Same issue date: the version must sort after the current one (file-browser order); otherwise
// the later issue date wins and versions are not compared.
bool isNewer(const std::string& updateVersion, Date updateIssuedAt, const std::string& currentVersion,
             Date currentIssuedAt);

// The same version text under Unicode canonical equivalence; letter case matters.
bool isSameVersion(std::string_view a, std::string_view b);

// The history file's text for entries already newest first. Keeps at most 20, then drops the
// oldest until the text fits maximumHistoryBytes. Nothing when not even the newest entry fits.
// Throws CorvaneError when the entries cannot be encoded.
template <ExpiringPayload Payload>
std::optional<std::string> encodeHistory(std::vector<DatabaseUpdateHistoryEntry<Payload>>& entries) {
    if (entries.size() > maximumHistoryEntries) entries.resize(maximumHistoryEntries);
    while (!entries.empty()) {
        std::string text = StoreFile::encodeDocument(DependentJson<Payload>(entries));
        if (static_cast<std::int64_t>(text.size()) <= maximumHistoryBytes) return text;
        entries.pop_back();
    }
    return std::nullopt;
}

// The history as stored: its state, its bytes, and its entries newest first (a stable sort by
// acceptedAt, so entries of one moment keep their file order). Unreadable counts as empty.
template <ExpiringPayload Payload>
struct StoredHistory {
    StoreFile::State state = StoreFile::State::missing;
    std::string bytes;
    std::vector<DatabaseUpdateHistoryEntry<Payload>> entries;
};

template <ExpiringPayload Payload>
StoredHistory<Payload> readStoredHistory(const std::filesystem::path& historyURL) noexcept {
    StoredHistory<Payload> history;
    auto raw = StoreFile::readBytes(historyURL, maximumHistoryBytes);
    history.state = raw.state;
    if (raw.state != StoreFile::State::decoded) return history;
    try {
        history.entries = parseOutsideJson<DependentJson<Payload>>(raw.bytes).template get<std::vector<DatabaseUpdateHistoryEntry<Payload>>>();
        history.bytes = std::move(raw.bytes);
    } catch (...) {
        history.state = StoreFile::State::unusable;
        history.entries.clear();
        return history;
    }
    std::stable_sort(history.entries.begin(), history.entries.end(),
                     [](const auto& a, const auto& b) { return a.acceptedAt > b.acceptedAt; });
    return history;
}

template <ExpiringPayload Payload>
std::vector<DatabaseUpdateHistoryEntry<Payload>> history(const std::filesystem::path& historyURL) noexcept {
    return readStoredHistory<Payload>(historyURL).entries;
}

// Puts the history back as it was before an apply that could not finish.
void restoreHistory(const std::filesystem::path& historyURL, StoreFile::State previousState,
                    const std::string& previousBytes) noexcept;

template <typename Store>
DatabaseUpdateResult apply(const Store& store, const std::filesystem::path& historyURL,
                           const P256PublicKey& trustedPublicKey, std::string_view data, Date now,
                           const SignedDatabaseUpdateProfile& profile) noexcept {
    using Payload = decltype(store.load());
    using Bundle = SignedEnvelope<Payload>;
    const auto failed = [&](const std::exception& error) {
        return DatabaseUpdateResult{DatabaseUpdateStatus::rejected, std::nullopt,
                                    std::string(profile.decodePrefix) + error.what()};
    };
    try {
        const Bundle bundle = parseOutsideJson<DependentJson<Payload>>(data).template get<Bundle>();
        const auto refused = [&](const char* text) {
            return DatabaseUpdateResult{DatabaseUpdateStatus::rejected, bundle.payload.version, text};
        };
        if (SignedContent::isExpired(bundle.payload.expiresAt, now)) return refused(profile.checkText);
        const std::string canonical = Bundle::canonicalPayloadData(bundle.payload);
        if (!SignedContent::isValidSignature(canonical, bundle.signatureBase64, trustedPublicKey)) {
            return refused(profile.checkText);
        }
        // The store decides what is in force; report nothing as applied that it would not load.
        if (!store.trustedPublicKey) return refused(profile.noTrustedKeyText);
        if (!bundle.verify(*store.trustedPublicKey, std::chrono::system_clock::now())) {
            return refused(profile.checkText);
        }
        const Payload current = store.load();
        if (!isNewer(bundle.payload.version, bundle.payload.issuedAt, current.version, current.issuedAt)) {
            return refused(profile.notNewerText);
        }
        const std::string signedFile = SignedFileStore::encodeSignedFile(bundle);
        if (static_cast<std::int64_t>(signedFile.size()) > profile.storeMaximumBytes) {
            return refused(profile.tooLargeText);
        }

        auto stored = readStoredHistory<Payload>(historyURL);
        auto entries = std::move(stored.entries);
        entries.insert(entries.begin(), DatabaseUpdateHistoryEntry<Payload>{now, bundle});
        const auto historyText = encodeHistory(entries);
        if (!historyText) return refused(profile.tooLargeText);

        // Every check has passed: the history first, the signed file last.
        if (stored.state == StoreFile::State::unusable) StoreFile::moveAside(historyURL);
        StoreFile::writeAtomically(historyURL, *historyText);
        try {
            store.saveSigned(bundle);
        } catch (...) {
            restoreHistory(historyURL, stored.state, stored.bytes);
            throw;
        }
        return {DatabaseUpdateStatus::applied, bundle.payload.version, profile.appliedText};
    } catch (const std::exception& error) {
        return failed(error);
    }
}

template <typename Store>
DatabaseUpdateResult rollback(const Store& store, const std::filesystem::path& historyURL, const std::string& version,
                              const SignedDatabaseUpdateProfile& profile) noexcept {
    using Payload = decltype(store.load());
    const auto entries = history<Payload>(historyURL);
    const auto match = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
        return isSameVersion(entry.bundle.payload.version, version);
    });
    if (match == entries.end()) return {DatabaseUpdateStatus::rejected, version, profile.noVersionText};
    try {
        store.saveSigned(match->bundle);
    } catch (const std::exception& error) {
        return {DatabaseUpdateStatus::rejected, version, std::string(profile.rollbackFailurePrefix) + error.what()};
    }
    return {DatabaseUpdateStatus::rolledBack, version, std::string(profile.rolledBackPrefix) + version + "."};
}

template <typename Store>
DatabaseFreshness freshness(const Store& store, Date now, double staleAfterSeconds,
                            const SignedDatabaseUpdateProfile& profile) {
    return judgeFreshness(profile.database, store.load(), now, staleAfterSeconds);
}

} // namespace SignedDatabaseUpdates

} // namespace corvane
