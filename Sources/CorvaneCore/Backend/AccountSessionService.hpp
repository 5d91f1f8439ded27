#pragma once

// The local half of the account: sign-in, the account-data deletion request and sign-out as fixed
// sequences over the backend client, the token store and the sign-in record file
// (account-session.json in the support folder). Nothing is kept in memory between calls: every
// operation reads the file again, so operations may come from different service values.
//
// The record file is a store (Foundation/StoreFile): read under a 512 KiB cap (a missing,
// oversized or undecodable file reads as signed out), written atomically as pretty JSON with
// sorted keys. A present file that cannot be decoded is moved aside before it is replaced.
//
// Signed in means the record holds an identifier and an e-mail and the store holds that e-mail's
// token. A sign-in whose record cannot be written deletes the token it just saved, so a failed
// sign-in leaves nothing behind. A record that would not read back as written (larger than the
// read cap, say) is refused before anything is saved: invalidField "accountEmail" before the
// request is sent, "accountID" once the backend answered. Sign-out removes every account token
// of the store, so it needs no record to find the token and none can be left behind.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "CorvaneCore/Backend/AccountBackendClient.hpp"
#include "CorvaneCore/Backend/AccountRecord.hpp"
#include "CorvaneCore/Backend/BackendRequest.hpp"
#include "CorvaneCore/Foundation/SecureTokenStore.hpp"

namespace corvane {

class CorvanePaths;

struct AccountSessionService {
    static constexpr std::int64_t maximumRecordBytes = 524'288;

    std::filesystem::path recordURL;
    std::optional<AccountBackendClient> backend;     // needed by signIn and requestAccountDataDeletion
    std::shared_ptr<SecureTokenStoring> tokenStore;  // used by signOut; absent: tokens are left alone

    // account-session.json in the support folder.
    static std::filesystem::path defaultRecordURL(const CorvanePaths& paths);

    // Signs in through the backend (which saves the token), writes and returns the record.
    // Without a backend client: backendNotConfigured, nothing sent.
    AccountRecord signIn(const std::string& email, const std::string& authorizationCode) const;
    // Sends the deletion request for the stored record, then writes the signed-out record.
    // Without a backend client: backendNotConfigured, nothing sent.
    BackendRequest requestAccountDataDeletion() const;
    // Deletes every account token (when a store is given), whatever the record holds, writes the
    // signed-out record and returns the record as read back. Sends nothing.
    AccountRecord signOut() const;

    // The stored record; signed out for a missing, oversized or undecodable file. Never throws.
    AccountRecord loadRecord() const;

private:
    void writeRecord(const AccountRecord& record) const;
    // Throws invalidField(field) unless the record reads back exactly as written.
    static void requireRecordReadsBack(const AccountRecord& record, const char* field);
};

} // namespace corvane
