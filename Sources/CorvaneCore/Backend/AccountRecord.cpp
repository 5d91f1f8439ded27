/*
 * Converts the sign-in record to and from JSON, keeping absent fields absent in both directions.
 */
#include "CorvaneCore/Backend/AccountRecord.hpp"

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"

namespace corvane {

void to_json(nlohmann::json& json, const AccountRecord& record) {
    // Without this a signed-out record would stay JSON null, which from_json rejects, instead of
    // becoming an empty object.
    json = nlohmann::json::object();
    if (record.accountID) json["accountID"] = *record.accountID;
    if (record.accountEmail) json["accountEmail"] = *record.accountEmail;
}

void from_json(const nlohmann::json& json, AccountRecord& record) {
    if (!json.is_object()) throw CorvaneError("An account record must be a JSON object.");
    record.accountID = optionalMember<std::string>(json, "accountID");
    record.accountEmail = optionalMember<std::string>(json, "accountEmail");
}

} // namespace corvane
