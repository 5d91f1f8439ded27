// The real-time phase, engine and detection record values and their JSON.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Protection/RealtimeDetectionRecord.hpp"
#include "CorvaneCore/Protection/RealtimeProtectionEvent.hpp"

namespace corvane {
namespace {

// These tests pin how the real-time phase, engine, detection record and event values turn into
// names and JSON and back. One sample builder gives a fully filled record. Each record test starts
// from it, changes one aspect, then compares the decoded value with the original or expects the
// decoding to throw. The event test needs no record and checks equality and JSON directly.
RealtimeDetectionRecord realtimeRecordSample() {
    RealtimeDetectionRecord record;
    record.id = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    record.detectedAt = dateFromUnixSeconds(1'798'761'600);
    record.absolutePath = "/home/u/Downloads/x.sh";
    record.displayPath = "~/Downloads/x.sh";
    record.signatureID = "CORVANE.LOCAL.SUSPICIOUS-LAUNCHER";
    record.threatClass = "launcher";
    record.confidence = "likely";
    record.databaseVersion = "local-malware-db-1";
    record.safety = SafetyClassification::safeDefault;
    record.proposedBehavior = RemovalBehavior::quarantine;
    record.proposedQuarantinePath = "/q/ABCDEF12-x.sh";
    record.engine = RealtimeProtectionEngine::fseventsSignatureWatch;
    return record;
}

TEST(RealtimeDetectionRecord, RawValuesOfPhaseAndEngine) {
    // Walking the name tables themselves means a newly added phase or engine is covered without
    // touching this test.
    for (auto [value, raw] : kRealtimeProtectionPhaseNames.entries) EXPECT_EQ(parseRealtimeProtectionPhase(raw), value);
    for (auto [value, raw] : kRealtimeProtectionEngineNames.entries) EXPECT_EQ(parseRealtimeProtectionEngine(raw), value);
    EXPECT_EQ(toString(RealtimeProtectionEngine::fseventsSignatureWatch), "fseventsSignatureWatch");
    // Parsing has no fallback value and does not adjust case: an unlisted engine and a capitalised
    // phase name both give nullopt.
    EXPECT_EQ(parseRealtimeProtectionEngine("endpointSecurity"), std::nullopt);
    EXPECT_EQ(parseRealtimeProtectionPhase("Watching"), std::nullopt);
}

TEST(RealtimeDetectionRecord, JsonRoundTripAndIdentity) {
    const RealtimeDetectionRecord record = realtimeRecordSample();
    const nlohmann::json json = record;
    // Thirteen keys are the twelve members the sample sets plus autoActionTaken, which is written
    // even though the sample leaves it at its default.
    EXPECT_EQ(json.size(), 13u);
    EXPECT_EQ(json.at("engine"), "fseventsSignatureWatch");
    EXPECT_EQ(json.at("detectedAt"), "2027-01-01T00:00:00Z");
    EXPECT_EQ(json.get<RealtimeDetectionRecord>(), record);

    RealtimeDetectionRecord other = record;
    other.id = makeUUID();
    EXPECT_NE(other, record) << "records that differ only in id are different detections";
}

// Paths that are not UTF-8 are written as valid JSON and read back exactly; events and snapshots
// that name them can be written too.
TEST(RealtimeDetectionRecord, PathsThatAreNotUtf8SurviveJson) {
    RealtimeDetectionRecord record = realtimeRecordSample();
    // A hex escape swallows every hex digit after it, so the character following the FF byte has
    // to be something like x, r or a dot.
    record.absolutePath = "/home/u/Downloads/\xFFx.sh";
    record.displayPath = "~/Downloads/\xFFx.sh";
    record.proposedQuarantinePath = "/q/ABCDEF12-\xFFx.sh";
    const nlohmann::json json = record;
    // By default nlohmann's dump throws on a string that is not UTF-8, so the conversion to JSON
    // must already have encoded the raw byte.
    EXPECT_NO_THROW((void)json.dump());
    EXPECT_EQ(json.get<RealtimeDetectionRecord>(), record);

    RealtimeProtectionSnapshot snapshot;
    snapshot.watchedRoots = {"/home/u/\xFFroot"};
    EXPECT_NO_THROW((void)nlohmann::json(snapshot).dump());
    const RealtimeProtectionEvent failed{RealtimeProtectionEvent::ScanFailed{"/home/u/\xFF.sh", "Could not read \xFF."}};
    EXPECT_NO_THROW((void)nlohmann::json(failed).dump());
}

TEST(RealtimeDetectionRecord, AbsentOptionalsAreLeftOutAndMayBeMissing) {
    RealtimeDetectionRecord record = realtimeRecordSample();
    record.signatureID.reset();
    record.proposedQuarantinePath.reset();
    // An empty optional is dropped as a key, not written as null, and a missing key reads back as
    // an empty optional, so the round trip still compares equal.
    const nlohmann::json json = record;
    EXPECT_FALSE(json.contains("signatureID"));
    EXPECT_FALSE(json.contains("proposedQuarantinePath"));
    EXPECT_EQ(json.get<RealtimeDetectionRecord>(), record);
}

TEST(RealtimeDetectionRecord, BadRequiredValuesFailToDecode) {
    const std::vector<std::pair<const char*, nlohmann::json>> changes = {
        {"engine", "kernel"}, {"safety", "safe"}, {"proposedBehavior", "delete"}, {"autoActionTaken", "false"},
        {"id", "not-a-uuid"}, {"detectedAt", "2027-01-01T00:00:00.5Z"}};
    // Each round spoils one key of a valid record, so a throw can only come from that key. The
    // type matters too: decoding must raise CorvaneError, not the JSON library's own exception.
    for (const auto& [key, value] : changes) {
        nlohmann::json json = realtimeRecordSample();
        json[key] = value;
        EXPECT_THROW((void)json.get<RealtimeDetectionRecord>(), CorvaneError) << key;
    }
    nlohmann::json missing = realtimeRecordSample();
    missing.erase("displayPath");
    EXPECT_THROW((void)missing.get<RealtimeDetectionRecord>(), CorvaneError);
}

TEST(RealtimeDetectionRecord, EventsCompareByCaseAndPayloadAndNameTheirCase) {
    using Event = RealtimeProtectionEvent;
    EXPECT_EQ(Event{Event::PhaseChanged{RealtimeProtectionPhase::idle}}, Event{Event::PhaseChanged{RealtimeProtectionPhase::idle}});
    EXPECT_NE(Event{Event::PhaseChanged{RealtimeProtectionPhase::idle}},
              Event{Event::PhaseChanged{RealtimeProtectionPhase::stopped}});
    // Both events carry the same text, so only the case can tell them apart.
    EXPECT_NE(Event{Event::WatcherStartFailed{"m"}}, Event{Event::StatePersistenceFailed{"m"}});
    const nlohmann::json json = Event{Event::BatchScanned{22, dateFromUnixSeconds(0)}};
    EXPECT_EQ(json, nlohmann::json::parse(R"({"event":"batchScanned","fileCount":22,"scannedAt":"1970-01-01T00:00:00Z"})"));
    EXPECT_EQ((Event{Event::WatchNotice{"x"}}.caseName()), "watchNotice");
}

} // namespace
} // namespace corvane
