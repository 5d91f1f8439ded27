// The protection state record, its file and the real-time monitor status.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Protection/MalwareProtectionState.hpp"
#include "CorvaneCore/Protection/ProtectionStateStore.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using corvane::testing::TempDir;

// Passed to load() as the time a default state should carry. A whole second is used so that saving
// and loading it gives an equal value.
const Date kProtectionStateNow = dateFromUnixSeconds(1'798'761'600); // 2027-01-01T00:00:00Z

// A complete record as another writer would leave it.
nlohmann::json protectionStateFileJson() {
    // The two counts differ from each other, and so do the three dates, so fields read from the
    // wrong key would show up. The unreadable-file cases start from this record and damage one
    // part each, which means it must stay valid for their results to mean anything.
    return nlohmann::json::parse(R"({
      "databaseVersion": "db-7",
      "lastBackgroundIssueCount": 2,
      "lastBackgroundScanAt": "2026-12-31T10:00:00Z",
      "lastBackgroundScanDepth": "deep",
      "lastBackgroundThreatCount": 1,
      "nextBackgroundScanAt": "2027-01-01T10:00:00Z",
      "realtimeStatus": {"availability": "missingEndpointSecurityEntitlement", "endpointSecurityEntitled": false,
                         "message": "m", "requested": true},
      "updatedAt": "2026-12-31T10:05:00Z"
    })");
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error, so callers compare with or search for specific content.
std::string protectionStateReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The temporary folder plays the part of the home folder. It is declared before the store because
// the store's path is built from it.
class ProtectionStateStoreTest : public ::testing::Test {
protected:
    TempDir temp;
    ProtectionStateStore store{CorvanePaths(temp.path()).defaultProtectionStateURL()};

    // The folder is created here because the store makes it only when saving. Opening the stream
    // truncates an earlier file, so a test can call this repeatedly, and the temporary stream is
    // flushed and closed at the end of the statement, before the next load.
    void writeFile(const std::string& text) const {
        std::filesystem::create_directories(store.url.parent_path());
        std::ofstream(store.url, std::ios::binary) << text;
    }
};

// Loading must have no side effects: neither the file nor its folder may appear. The time passed
// in ends up in the default state, so the comparison also checks that it is used.
TEST_F(ProtectionStateStoreTest, MissingFileGivesTheDefaultAtTheMomentOfLoadingAndStaysMissing) {
    const MalwareProtectionState state = store.load(kProtectionStateNow);
    EXPECT_EQ(state, MalwareProtectionState::defaultState(kProtectionStateNow));
    EXPECT_EQ(state.databaseVersion, "local-malware-db-1");
    EXPECT_EQ(state.realtimeStatus.availability, RealtimeMonitorAvailability::disabledInSettings);
    EXPECT_EQ(state.realtimeStatus.message, "Real-time malware monitoring is disabled in settings.");
    EXPECT_FALSE(state.lastBackgroundScanAt.has_value());
    EXPECT_FALSE(std::filesystem::exists(store.url));
    EXPECT_FALSE(std::filesystem::exists(store.url.parent_path()));
}

TEST_F(ProtectionStateStoreTest, ACompleteFileLoadsFieldForField) {
    writeFile(protectionStateFileJson().dump());
    const MalwareProtectionState state = store.load(kProtectionStateNow);
    EXPECT_EQ(state.databaseVersion, "db-7");
    EXPECT_EQ(state.lastBackgroundThreatCount, 1);
    EXPECT_EQ(state.lastBackgroundIssueCount, 2);
    EXPECT_EQ(state.lastBackgroundScanDepth, MalwareScanDepth::deep);
    EXPECT_EQ(state.lastBackgroundScanAt, parseISO8601("2026-12-31T10:00:00Z"));
    EXPECT_EQ(state.nextBackgroundScanAt, parseISO8601("2027-01-01T10:00:00Z"));
    EXPECT_EQ(state.realtimeStatus.availability, RealtimeMonitorAvailability::missingEndpointSecurityEntitlement);
    EXPECT_TRUE(state.realtimeStatus.requested);
    // The file's own timestamp has to win; the time given to load() matters only when a default
    // state is returned.
    EXPECT_EQ(state.updatedAt, parseISO8601("2026-12-31T10:05:00Z"));
}

TEST_F(ProtectionStateStoreTest, OptionalDatesMayBeMissingOrNull) {
    auto json = protectionStateFileJson();
    json.erase("lastBackgroundScanAt");
    json["nextBackgroundScanAt"] = nullptr;
    writeFile(json.dump());
    const MalwareProtectionState state = store.load(kProtectionStateNow);
    // Without this check the test could pass for the wrong reason, since the default state has no
    // dates either. The version from the file proves that the record was accepted.
    EXPECT_EQ(state.databaseVersion, "db-7");
    EXPECT_FALSE(state.lastBackgroundScanAt.has_value());
    EXPECT_FALSE(state.nextBackgroundScanAt.has_value());
}

// One bad member discards the whole record; nothing is salvaged from the parts that would still
// decode. Load reports no error in these cases, so equality with the default state is the only
// sign.
TEST_F(ProtectionStateStoreTest, EveryUnreadableFileGivesTheDefaultState) {
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> change;
    };
    // A date that may be absent still may not be malformed, as the fractional optional date shows.
    // The value "Available" differs from the known one only by its capital letter, so case counts.
    // The last row wraps an otherwise valid record in an array, which checks the type of the root.
    const std::vector<Case> cases = {
        {"no updatedAt", [](nlohmann::json& j) { j.erase("updatedAt"); }},
        {"no realtimeStatus", [](nlohmann::json& j) { j.erase("realtimeStatus"); }},
        {"status without message", [](nlohmann::json& j) { j["realtimeStatus"].erase("message"); }},
        {"fractional seconds", [](nlohmann::json& j) { j["updatedAt"] = "2026-12-31T10:05:00.500Z"; }},
        {"fractional optional date", [](nlohmann::json& j) { j["lastBackgroundScanAt"] = "2026-12-31T10:00:00.1Z"; }},
        {"unknown availability", [](nlohmann::json& j) { j["realtimeStatus"]["availability"] = "Available"; }},
        {"unknown depth", [](nlohmann::json& j) { j["lastBackgroundScanDepth"] = "thorough"; }},
        {"fractional count", [](nlohmann::json& j) { j["lastBackgroundThreatCount"] = 1.5; }},
        {"count as text", [](nlohmann::json& j) { j["lastBackgroundIssueCount"] = "2"; }},
        {"flag as text", [](nlohmann::json& j) { j["realtimeStatus"]["requested"] = "true"; }},
        {"version as number", [](nlohmann::json& j) { j["databaseVersion"] = 7; }},
        {"an array", [](nlohmann::json& j) { j = nlohmann::json::array({j}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case keeps the damage from adding up, so a failure points at the
        // single change named in the trace.
        auto json = protectionStateFileJson();
        c.change(json);
        writeFile(json.dump());
        EXPECT_EQ(store.load(kProtectionStateNow), MalwareProtectionState::defaultState(kProtectionStateNow));
    }
    // Here the parser itself fails, whereas the cases above are valid JSON that cannot be decoded.
    // Both kinds of failure must end in the default state.
    writeFile("{ not json");
    EXPECT_EQ(store.load(kProtectionStateNow), MalwareProtectionState::defaultState(kProtectionStateNow));
}

TEST_F(ProtectionStateStoreTest, TheSizeCapIs512KiBExactly) {
    const std::string document = protectionStateFileJson().dump();
    // JSON allows white space after the document, so padding with spaces reaches exactly 524,288
    // bytes without changing what is read. The subtraction is unsigned and needs the document to
    // be smaller than the cap.
    const std::string atCap = document + std::string(ProtectionStateStore::maximumFileBytes - document.size(), ' ');
    writeFile(atCap);
    EXPECT_EQ(store.load(kProtectionStateNow).databaseVersion, "db-7");
    // One more space leaves the text just as parseable, so the refusal can only come from the
    // size.
    writeFile(atCap + " "); // 524,289 bytes of valid JSON
    EXPECT_EQ(store.load(kProtectionStateNow), MalwareProtectionState::defaultState(kProtectionStateNow));
}

TEST_F(ProtectionStateStoreTest, SaveCreatesTheFolderWritesSortedKeysAndLeavesAbsentDatesOut) {
    MalwareProtectionState state = MalwareProtectionState::defaultState(kProtectionStateNow);
    state.lastBackgroundThreatCount = 3;
    store.save(state);
    const std::string text = protectionStateReadFile(store.url);
    // Absent dates are checked by key and again through the search for "null", so writing them as
    // null would fail as well.
    EXPECT_EQ(text.find("lastBackgroundScanAt"), std::string::npos);
    EXPECT_EQ(text.find("nextBackgroundScanAt"), std::string::npos);
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_NE(text.find("\n  \"databaseVersion\""), std::string::npos) << "pretty-printed: " << text;
    // The keys are listed in the order they must appear in the text, with those inside
    // realtimeStatus between it and updatedAt. The last entry includes its value and so also fixes
    // the date format.
    const std::vector<std::string> order = {"\"databaseVersion\"", "\"lastBackgroundIssueCount\"",
                                            "\"lastBackgroundScanDepth\"", "\"lastBackgroundThreatCount\"",
                                            "\"realtimeStatus\"", "\"availability\"", "\"endpointSecurityEntitled\"",
                                            "\"message\"", "\"requested\"", "\"updatedAt\": \"2027-01-01T00:00:00Z\""};
    // Zero works as the starting point because the opening brace takes that position, so the first
    // key is found after it.
    std::size_t previous = 0;
    for (const auto& key : order) {
        const std::size_t at = text.find(key);
        // This has to stop the test on a missing key: npos is the largest possible position and
        // would make each later comparison fail too.
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, previous) << key << " out of order in " << text;
        previous = at;
    }
    EXPECT_EQ(store.load(), state);
}

TEST_F(ProtectionStateStoreTest, SaveRoundTripsEveryFieldAndDropsFractionsOfASecond) {
    // The 700 milliseconds are cut off, not rounded: 00:00:00.7 comes back as 00:00:00. The other
    // dates lie on whole seconds and return unchanged, so updatedAt is the only field adjusted in
    // the expected value.
    MalwareProtectionState state = MalwareProtectionState::defaultState(kProtectionStateNow + std::chrono::milliseconds(700));
    state.lastBackgroundScanAt = kProtectionStateNow - std::chrono::hours(5);
    state.nextBackgroundScanAt = kProtectionStateNow + std::chrono::hours(19);
    state.lastBackgroundScanDepth = MalwareScanDepth::standard;
    state.lastBackgroundIssueCount = 9;
    state.realtimeStatus = RealtimeMonitorPolicy().status(true, false);
    store.save(state);
    MalwareProtectionState expected = state;
    expected.updatedAt = kProtectionStateNow;
    EXPECT_EQ(store.load(), expected);
}

TEST_F(ProtectionStateStoreTest, AnUnreadableFileIsMovedAsideBeforeItIsReplaced) {
    writeFile("{ not json");
    store.save(MalwareProtectionState::defaultState(kProtectionStateNow));
    int asides = 0;
    for (const auto& entry : std::filesystem::directory_iterator(store.url.parent_path())) {
        // Only the start of the name is compared, since the store picks what follows it. The
        // content check matters as much as the count: the damaged bytes must be kept exactly, so
        // that saving a new state does not destroy them.
        if (entry.path().filename().string().starts_with("protection-state.json.unreadable-")) {
            ++asides;
            EXPECT_EQ(protectionStateReadFile(entry.path()), "{ not json");
        }
    }
    EXPECT_EQ(asides, 1);
    EXPECT_EQ(store.load(), MalwareProtectionState::defaultState(kProtectionStateNow));
}

TEST_F(ProtectionStateStoreTest, ASaveThatCannotCreateTheFolderThrowsAndWritesNothing) {
    const std::filesystem::path blocker = temp.write("blocker", "a file where a folder should be");
    // The folder would have to be created below a regular file, which the file system refuses. The
    // failure must reach the caller as a CorvaneError, and the file in the way must keep its
    // content.
    const ProtectionStateStore blocked{blocker / "Corvane" / "protection-state.json"};
    EXPECT_THROW(blocked.save(MalwareProtectionState::defaultState(kProtectionStateNow)), CorvaneError);
    EXPECT_EQ(protectionStateReadFile(blocker), "a file where a folder should be");
}

// The setting is looked at before the entitlement: when monitoring is not requested the status is
// disabledInSettings either way, though the entitlement is still recorded. Only a request makes
// the entitlement decide between available and missing.
TEST(RealtimeMonitorPolicy, StatusFromTheSettingAndTheEntitlement) {
    struct Row {
        bool requested;
        bool entitled;
        RealtimeMonitorStatus expected;
    };
    const std::string disabled = "Real-time malware monitoring is disabled in settings.";
    const std::vector<Row> rows = {
        {false, false, {false, false, RealtimeMonitorAvailability::disabledInSettings, disabled}},
        {false, true, {false, true, RealtimeMonitorAvailability::disabledInSettings, disabled}},
        {true, true,
         {true, true, RealtimeMonitorAvailability::available,
          "Real-time monitoring can be enabled with the current entitlement set."}},
        {true, false,
         {true, false, RealtimeMonitorAvailability::missingEndpointSecurityEntitlement,
          "Real-time monitoring requires Apple's Endpoint Security entitlement before it can be enabled."}},
    };
    for (const auto& row : rows) {
        CorvaneSettings settings;
        settings.malwareRealtimeMonitorEnabled = row.requested;
        EXPECT_EQ(RealtimeMonitorPolicy().status(settings, row.entitled), row.expected)
            << row.requested << " " << row.entitled;
    }
    // The initial values of a default-constructed status have to match what the policy gives for
    // default settings without the entitlement. Changing one side alone breaks this.
    EXPECT_EQ(RealtimeMonitorPolicy().status(CorvaneSettings{}, false), RealtimeMonitorStatus{});
}

TEST(EndpointSecurityEntitlementDetector, NoKernelLevelClientRunsHere) {
    EXPECT_FALSE(EndpointSecurityEntitlementDetector().isEntitled());
}

} // namespace
} // namespace corvane
