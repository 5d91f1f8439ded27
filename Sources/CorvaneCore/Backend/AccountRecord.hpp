#pragma once

// The sign-in record kept in account-session.json: the identifier the backend gave and the e-mail
// used to sign in (also the account name of the stored access token). Signed out, both are
// absent and the file holds "{}". The token itself is never in this file.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace corvane {

struct AccountRecord {
    std::optional<std::string> accountID;
    std::optional<std::string> accountEmail;

    bool operator==(const AccountRecord&) const = default;
};

// Whether an account-data deletion can be asked for: the record names the account (its identifier)
// and the e-mail its token is kept under. Without both nobody is signed in and nothing could be sent.
inline constexpr const char* kAccountDeletionNeedsSignIn =
    "Account data can be deleted only for a signed-in account. Sign in first.";
inline bool canRequestAccountDataDeletion(const std::optional<AccountRecord>& record) {
    return record && record->accountID && !record->accountID->empty() && record->accountEmail &&
           !record->accountEmail->empty();
}

// {"accountEmail", "accountID"}, each left out when absent; reading takes both as optional.
void to_json(nlohmann::json& json, const AccountRecord& record);
void from_json(const nlohmann::json& json, AccountRecord& record);

} // namespace corvane
