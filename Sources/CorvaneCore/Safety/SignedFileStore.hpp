#pragma once

// Reading and writing one signed-content file (the safety rules, the malware database): the
// shared half of their stores. Loading never throws and never touches the file; it answers
// with the verified payload or nothing, and the store falls back to its built-in set.
//
// Load, first failing step gives nothing:
//   1. read the file through the bounded reader under the cap (missing, unreadable or larger: no);
//   2. decode the envelope with whole-second ISO 8601 dates (any decoding error: no);
//   3. without a trusted key: no, however well signed the file is;
//   4. verify at `now`: expiry, canonical bytes, strict Base64, DER, SHA-256, signature.
//
// Save writes what it is given, unverified (the next load decides whether it is used): the
// folder is created, the envelope pretty-printed with sorted keys and written atomically. A file
// already there that does not decode is first renamed aside, never silently destroyed.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"
#include "CorvaneCore/Safety/SignedContent.hpp"

namespace corvane::SignedFileStore {

// The cap of both signed files: 8 MiB.
inline constexpr std::int64_t maximumFileBytes = 8'388'608;

template <ExpiringPayload Payload>
std::optional<SignedEnvelope<Payload>> readEnvelope(const std::filesystem::path& file,
                                                    std::int64_t maximumBytes = maximumFileBytes) noexcept {
    auto document = StoreFile::load<SignedEnvelope<Payload>>(
        file, maximumBytes, [](const DependentJson<Payload>& json) { return json.template get<SignedEnvelope<Payload>>(); });
    return std::move(document.value);
}

template <ExpiringPayload Payload>
std::optional<Payload> loadVerifiedPayload(const std::filesystem::path& file,
                                           const std::optional<P256PublicKey>& trustedPublicKey, Date now,
                                           std::int64_t maximumBytes = maximumFileBytes) noexcept {
    auto envelope = readEnvelope<Payload>(file, maximumBytes);
    if (!envelope || !trustedPublicKey) return std::nullopt;
    try {
        if (!envelope->verify(*trustedPublicKey, now)) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return std::move(envelope->payload);
}

// Pretty-printed, sorted keys, whole-second dates: the layout of every store file. Throws
// CorvaneError when the envelope cannot be encoded (text that is not UTF-8).
template <typename Payload>
std::string encodeSignedFile(const SignedEnvelope<Payload>& envelope) {
    try {
        return encodePrettyJson(DependentJson<Payload>(envelope));
    } catch (const typename DependentJson<Payload>::exception& error) {
        throw CorvaneError(std::string("The signed file could not be encoded: ") + error.what());
    }
}

// Throws FileOperationError (folder, move aside, write) or CorvaneError (encoding); after a
// failure the earlier file is still in place.
template <ExpiringPayload Payload>
void saveSigned(const std::filesystem::path& file, const SignedEnvelope<Payload>& envelope,
                std::int64_t maximumBytes = maximumFileBytes) {
    const std::string bytes = encodeSignedFile(envelope);
    StoreFile::moveAsideIfUnusable(file, maximumBytes, [](const DependentJson<Payload>& json) {
        (void)json.template get<SignedEnvelope<Payload>>();
        return true;
    });
    StoreFile::writeAtomically(file, bytes);
}

} // namespace corvane::SignedFileStore
