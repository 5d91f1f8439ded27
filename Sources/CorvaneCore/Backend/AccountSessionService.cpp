#include "CorvaneCore/Backend/AccountSessionService.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Backend/BackendClientError.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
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
    const std::string bytes = StoreFile::encodeDocument(Json(record));
    StoreFile::moveAsideIfUnusable(recordURL, maximumRecordBytes, [](const Json& json) {
        (void)decodeAccountRecord(json);
        return true;
    });
    StoreFile::writeAtomically(recordURL, bytes);
}

AccountRecord AccountSessionService::signIn(const std::string& email, const std::string& authorizationCode) const {
    if (!backend) throw BackendClientError::backendNotConfigured();
    const AccountRecord record = backend->signIn(email, authorizationCode);
    try {
        writeRecord(record);
    } catch (...) {
        // Without its record the token would be unreachable: take it back before reporting.
        try {
            backend->tokenStore->deleteToken(AccountBackendClient::tokenDescriptor(email));
        } catch (...) {
        }
        throw;
    }
    return record;
}

BackendRequest AccountSessionService::requestAccountDataDeletion() const {
    if (!backend) throw BackendClientError::backendNotConfigured();
    const BackendRequest sent = backend->requestAccountDataDeletion(loadRecord());
    writeRecord(AccountRecord{});
    return sent;
}

AccountRecord AccountSessionService::signOut() const {
    const AccountRecord record = loadRecord();
    if (record.accountEmail && tokenStore) tokenStore->deleteToken(AccountBackendClient::tokenDescriptor(*record.accountEmail));
    writeRecord(AccountRecord{});
    return loadRecord();
}

} // namespace corvane
