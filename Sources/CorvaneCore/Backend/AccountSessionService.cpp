/*
 * Keeps the record file and the token store consistent around the backend client's calls. Sign-in
 * checks the record, lets the client save the token and then writes the file, undoing the token if
 * that fails. Deletion and sign-out remove tokens first and write the empty record last.
 */
#include "CorvaneCore/Backend/AccountSessionService.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/StoreFile.hpp"

namespace corvane {

namespace {

AccountRecord decodeAccountRecord(const Json& json) { return json.get<AccountRecord>(); }

} // namespace

std::filesystem::path AccountSessionService::defaultRecordURL(const CorvanePaths& paths) {
    return paths.accountSessionURL();
}

AccountRecord AccountSessionService::loadRecord() const {
    auto document = StoreFile::load<AccountRecord>(recordURL, maximumRecordBytes, decodeAccountRecord);
    return document.value.value_or(AccountRecord{});
}

void AccountSessionService::writeRecord(const AccountRecord& record) const {
    // Encoded before the old file is touched, so a record that cannot be encoded throws while that
    // file is still in place.
    const std::string bytes = StoreFile::encodeDocument(Json(record));
    StoreFile::moveAsideIfUnusable(recordURL, maximumRecordBytes, [](const Json& json) {
        (void)decodeAccountRecord(json);
        return true;
    });
    StoreFile::writeAtomically(recordURL, bytes);
}

void AccountSessionService::requireRecordReadsBack(const AccountRecord& record, const char* field) {
    bool readsBack = false;
    try {
        const std::string bytes = StoreFile::encodeDocument(Json(record));
        // Applies the same size cap and decoder as loadRecord: 524,288 bytes pass, 524,289 do not.
        readsBack = static_cast<std::int64_t>(bytes.size()) <= maximumRecordBytes &&
                    decodeAccountRecord(parseOutsideJson(bytes)) == record;
    } catch (const std::exception&) {
        // Not even writable (text that is not UTF-8): it would not read back either.
    }
    if (!readsBack) throw BackendClientError::invalidField(field);
}

AccountRecord AccountSessionService::signIn(const std::string& email, const std::string& authorizationCode) const {
    if (!backend) throw BackendClientError::backendNotConfigured();
    // The identifier is not known yet, so the e-mail is tested alone and a failure can be blamed
    // on it.
    requireRecordReadsBack(AccountRecord{std::nullopt, email}, "accountEmail");
    const AccountRecord record = backend->signIn(email, authorizationCode, [](const AccountRecord& answered) {
        requireRecordReadsBack(answered, "accountID");
    });
    try {
        writeRecord(record);
    } catch (...) {
        // Without its record the token would be unreachable: take it back before reporting.
        try {
            // Uses the client's own store, because that is where its signIn saved the token.
            backend->tokenStore->deleteToken(AccountBackendClient::tokenDescriptor(email));
        } catch (...) {
        }
        // Rethrows the write error; a failure while deleting the token was swallowed above so that
        // it cannot replace it.
        throw;
    }
    return record;
}

BackendRequest AccountSessionService::requestAccountDataDeletion() const {
    if (!backend) throw BackendClientError::backendNotConfigured();
    const BackendRequest sent = backend->requestAccountDataDeletion(loadRecord());
    // Reached only when the client call did not throw, so a failed deletion keeps the sign-in
    // record.
    writeRecord(AccountRecord{});
    return sent;
}

AccountRecord AccountSessionService::signOut() const {
    if (tokenStore) tokenStore->deleteTokens(SecureTokenKind::account, AccountBackendClient::tokenService);
    writeRecord(AccountRecord{});
    return loadRecord();
}

} // namespace corvane
