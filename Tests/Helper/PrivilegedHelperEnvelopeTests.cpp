/*
 * Pins down the JSON form of the helper's requests, execution envelopes and responses, and the
 * names of its operations. Most tests build a value, write it to JSON, read it back and compare,
 * then damage the JSON and expect a CorvaneError. The fixture supplies findings, tokens and a
 * fixed clock, so the expected dates can be written out as text. No request is run here; only
 * encoding, decoding, defaults and the token's validation are checked.
 */
#include "CorvaneCore/Helper/PrivilegedHelperEnvelope.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Helper/HelperTestFixture.hpp"

namespace corvane {
namespace {

using testing::HelperHome;
using Operation = PrivilegedHelperOperation;

TEST(PrivilegedHelperEnvelope, OperationsAreTheirRawValuesInOrder) {
    // The order counts as well as the spelling, because each entry is compared with the case at
    // the same index of allCases.
    const std::vector<std::string> raw = {"removeFileSystemItem", "moveFileSystemItemToTrash", "quarantineThreat",
                                          "runApprovedMaintenanceTask"};
    const auto all = kPrivilegedHelperOperationNames.allCases();
    ASSERT_EQ(all.size(), raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(toString(all[i]), raw[i]);
        EXPECT_EQ(parsePrivilegedHelperOperation(raw[i]), all[i]);
    }
    // Parsing is exact: no change of case and no trimming. "moveToTrash" is the name of a removal
    // behavior, not of an operation, and must not be taken for one.
    for (const char* text : {"", "RemoveFileSystemItem", "moveToTrash", "removeFileSystemItem "}) {
        EXPECT_FALSE(parsePrivilegedHelperOperation(text)) << text;
    }
    EXPECT_EQ(requiredBehavior(Operation::removeFileSystemItem), RemovalBehavior::removePermanently);
    EXPECT_EQ(requiredBehavior(Operation::moveFileSystemItemToTrash), RemovalBehavior::moveToTrash);
    EXPECT_EQ(requiredBehavior(Operation::quarantineThreat), RemovalBehavior::quarantine);
    // A maintenance task removes no item, so it has no behavior a finding would have to match.
    EXPECT_EQ(requiredBehavior(Operation::runApprovedMaintenanceTask), std::nullopt);
}

TEST(PrivilegedHelperEnvelope, RequestWritesOnlyPresentFieldsAndReadsBackEqual) {
    HelperHome fixture;
    const auto candidate = HelperHome::finding("~/Caches/item.bin");
    // File and maintenance fields are filled in together on purpose. Decoding checks each field's
    // form, not whether the combination makes sense, so one request can cover every optional
    // field.
    auto full = HelperHome::fileRequest(Operation::quarantineThreat, candidate, fixture.token(candidate));
    full.maintenanceTaskKey = MaintenanceTaskKey::timeMachineSnapshotThinning;
    // Five times 1024 cubed, which is more than 32 bits can hold. A narrower integer anywhere on
    // the way would change the number and fail the comparison.
    full.maintenanceTargetBytes = 5'368'709'120;
    full.maintenanceVolumePath = "/Volumes/Data";
    const auto minimal = HelperHome::maintenanceRequest(std::nullopt);

    const Json fullJson = full;
    // The JSON carries the key's own text, which differs from the enumerator's name, so renaming
    // the enumerator must not change it.
    EXPECT_EQ(fullJson.at("maintenanceTaskKey"), "time-machine");
    EXPECT_EQ(fullJson.at("operation"), "quarantineThreat");
    EXPECT_EQ(fullJson.at("requestedAt"), "2030-03-17T17:46:30Z");
    EXPECT_EQ(fullJson.get<PrivilegedHelperRequest>(), full);
    // The token read back is the same confirmation, and still validates.
    EXPECT_TRUE(fullJson.get<PrivilegedHelperRequest>().confirmationToken->validates(candidate, fixture.now));

    const Json minimalJson = minimal;
    std::vector<std::string> keys;
    for (const auto& [key, value] : minimalJson.items()) keys.push_back(key);
    // Absent optional fields are left out and not written as null, so only the two required keys
    // remain.
    EXPECT_EQ(keys, (std::vector<std::string>{"operation", "requestedAt"}));
    EXPECT_EQ(minimalJson.get<PrivilegedHelperRequest>(), minimal);
}

TEST(PrivilegedHelperEnvelope, MalformedRequestsAreNotRead) {
    const Json valid = Json::parse(R"({"operation":"runApprovedMaintenanceTask","requestedAt":"2030-03-17T17:46:30Z"})");
    // Shows that the undamaged request can be read. Without this, the throws below could come from
    // the base text and not from the damage.
    ASSERT_NO_THROW((void)valid.get<PrivilegedHelperRequest>());
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> damages = {
        {"no operation", [](Json& json) { json.erase("operation"); }},
        {"no requestedAt", [](Json& json) { json.erase("requestedAt"); }},
        {"unknown operation", [](Json& json) { json["operation"] = "deleteEverything"; }},
        {"unknown task key", [](Json& json) { json["maintenanceTaskKey"] = "defrag"; }},
        {"fractional target", [](Json& json) { json["maintenanceTargetBytes"] = 1.5; }},
        {"candidate not an object", [](Json& json) { json["candidate"] = "~/x"; }},
        {"token without id", [](Json& json) { json["confirmationToken"] = Json::object(); }},
        {"date with fraction", [](Json& json) { json["requestedAt"] = "2030-03-17T17:46:30.5Z"; }},
    };
    for (const auto& [name, damage] : damages) {
        // Each damage works on a fresh copy, so exactly one thing is wrong at a time.
        Json json = valid;
        damage(json);
        EXPECT_THROW((void)json.get<PrivilegedHelperRequest>(), CorvaneError) << name;
    }
}

TEST(PrivilegedHelperEnvelope, ExecutionEnvelopeDefaultsMakeADryRunThatCannotDelete) {
    const std::string text =
        R"({"request":{"operation":"removeFileSystemItem","requestedAt":"2030-03-17T17:46:30Z"}})";
    const auto first = Json::parse(text).get<PrivilegedHelperExecutionRequest>();
    const auto second = Json::parse(text).get<PrivilegedHelperExecutionRequest>();
    // An envelope that names neither flag must get the harmless pair: a dry run, with permanent
    // deletion not allowed. A change to these defaults would let a short envelope act for real.
    EXPECT_TRUE(first.dryRun);
    EXPECT_FALSE(first.allowPermanentDelete);
    EXPECT_EQ(first.clientIdentifier, "Corvane.app");
    EXPECT_TRUE(isUUID(first.id));
    // The text has no id, so each reading makes a new one. The same text read twice gives two
    // different requests.
    EXPECT_NE(first.id, second.id);

    PrivilegedHelperExecutionRequest explicitEnvelope = first;
    explicitEnvelope.id = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    explicitEnvelope.dryRun = false;
    explicitEnvelope.allowPermanentDelete = true;
    explicitEnvelope.clientIdentifier = "Other";
    const Json written = explicitEnvelope;
    // The count covers id, request, dryRun, allowPermanentDelete and clientIdentifier. Each field
    // set above differs from its default, so a field lost in writing would show in the comparison
    // that follows.
    EXPECT_EQ(written.size(), 5u);
    EXPECT_EQ(written.get<PrivilegedHelperExecutionRequest>(), explicitEnvelope);
    // Ids are read in either case and kept upper-case.
    Json lower = written;
    lower["id"] = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
    EXPECT_EQ(lower.get<PrivilegedHelperExecutionRequest>().id, explicitEnvelope.id);

    // A default stands in only for a missing field, never for a bad one: a malformed id is not
    // replaced by a new one, and the text "no" is not read as false. The request itself has no
    // default.
    for (const char* broken : {R"({})", R"({"id":"not-a-uuid","request":{"operation":"quarantineThreat",
                                          "requestedAt":"2030-03-17T17:46:30Z"}})",
                               R"({"request":{"operation":"quarantineThreat","requestedAt":"2030-03-17T17:46:30Z"},
                                   "dryRun":"no"})"}) {
        EXPECT_THROW((void)Json::parse(broken).get<PrivilegedHelperExecutionRequest>(), CorvaneError) << broken;
    }
}

TEST(PrivilegedHelperEnvelope, ResponseLeavesOutAbsentResultsAndNeedsTheRest) {
    PrivilegedHelperResponse response;
    response.requestID = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    response.generatedAt = dateFromUnixSeconds(1'900'000'000);
    response.status = PrivilegedHelperResponseStatus::dryRun;
    response.decision = {true, "Maintenance task is typed and allowed."};
    response.message = "Dry run accepted for runApprovedMaintenanceTask.";
    // Written before any result is set, so it serves as the response without results. The damage
    // loops below start from this copy, not from the later full one.
    const Json bare = response;
    EXPECT_FALSE(bare.contains("actionResult"));
    EXPECT_FALSE(bare.contains("maintenanceResult"));
    EXPECT_EQ(bare.at("status"), "dryRun");
    EXPECT_EQ(bare.get<PrivilegedHelperResponse>(), response);

    response.status = PrivilegedHelperResponseStatus::failed;
    response.actionResult = ActionExecutionResult{"3F2504E0-4F89-41D3-9A0C-0305E82C3302",
                                                  "3F2504E0-4F89-41D3-9A0C-0305E82C3303", "Item",
                                                  ActionExecutionStatus::failed, "Could not move."};
    MaintenanceExecutionResult maintenance;
    // The plan comes from the executor itself, so the round trip covers a plan as it is really
    // built and not a hand-made one.
    maintenance.plan = MaintenanceExecutor::plan(MaintenanceTaskKey::flushDNS, std::nullopt, "/", {});
    maintenance.status = MaintenanceExecutionStatus::failed;
    // A negative exit code must survive the round trip with its sign.
    maintenance.exitCode = -2;
    maintenance.message = "Flush DNS cache failed with exit code -2.";
    response.maintenanceResult = maintenance;
    const Json full = response;
    EXPECT_EQ(full.get<PrivilegedHelperResponse>(), response);

    // These five are required, and each is removed alone from an otherwise complete response.
    for (const char* key : {"requestID", "generatedAt", "status", "decision", "message"}) {
        Json missing = bare;
        missing.erase(key);
        EXPECT_THROW((void)missing.get<PrivilegedHelperResponse>(), CorvaneError) << key;
    }
    // An unknown status is an error and is not mapped to some known one, so a client can't mistake
    // it for a result.
    Json unknownStatus = bare;
    unknownStatus["status"] = "maybe";
    EXPECT_THROW((void)unknownStatus.get<PrivilegedHelperResponse>(), CorvaneError);
}

} // namespace
} // namespace corvane
