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

// {"accountEmail", "accountID"}, each left out when absent; reading takes both as optional.
void to_json(nlohmann::json& json, const AccountRecord& record);
void from_json(const nlohmann::json& json, AccountRecord& record);

} // namespace corvane
