/*
 * Checks how one activity event is turned into JSON and back. Tests start from one valid event,
 * change a single thing and look at the document or at the error. One test goes through a real
 * store on disk, because text that is not UTF-8 must survive the file as well as the conversion.
 */
#include "CorvaneCore/Foundation/ActivityEvent.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/ActivityStore.hpp"
#include "StoreTestSupport.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

// The date is a whole second, since the stored text has no fraction and a finer date would not
// compare equal after the round trip.
ActivityEvent sample() {
    ActivityEvent event;
    event.date = dateFromUnixSeconds(1779264000);
    event.type = ActivityEventType::malwareIncident;
    event.module = CorvaneModule::guardModule;
    event.message = "Quarantined 1 threat.";
    event.sizeBytes = 123;
    event.candidateCount = 1;
    event.metadata = {{"threatCount", "1"}};
    return event;
}

TEST(ActivityEvent, RoundTripsAndLeavesOutAnAbsentModule) {
    const auto event = sample();
    const Json json = event;
    EXPECT_EQ(json.at("type"), "malwareIncident");
    EXPECT_EQ(json.at("module"), "guardModule");
    EXPECT_EQ(json.at("date"), "2026-05-20T08:00:00Z");
    EXPECT_EQ(json.get<ActivityEvent>(), event);

    auto moduleless = event;
    moduleless.module.reset();
    const Json bare = moduleless;
    EXPECT_FALSE(bare.contains("module"));
    EXPECT_EQ(bare.get<ActivityEvent>(), moduleless);
}

TEST(ActivityEvent, APathThatIsNotUtf8IsStoredAndReadBackExactly) {
    // "café" in Latin-1: a legitimate Linux file name whose bytes are not UTF-8.
    const std::string path = "/home/ana/caf\xE9.txt";
    const testing::TempDir folder;
    ActivityStore store(folder / "activity.json");
    auto event = sample();
    event.message = "caf\xE9.txt: completed. Moved to the Trash.";
    event.metadata = {{"candidateStableKey", "clean|userCache|" + path + "||"}, {"threatCount", "1"}};
    ASSERT_NO_THROW(store.append(event));
    // Comparing the whole event proves that the original byte came back, in the message as well as
    // in the metadata.
    EXPECT_EQ(store.load(), std::vector<ActivityEvent>{event});

    const Json file = Json::parse(testing::fileContents(store.url()));
    // The lone byte E9 is shown as the replacement character, EF BF BD in UTF-8, so the file stays
    // valid JSON. The exact bytes are kept beside it in Base64.
    EXPECT_EQ(file[0].at("message"), "caf\xEF\xBF\xBD.txt: completed. Moved to the Trash.");
    EXPECT_EQ(file[0].at("metadata").at("threatCount"), "1");
    EXPECT_TRUE(file[0].contains("messageBase64"));
    // Two metadata values went in, but only the one with the bad byte needs an exact copy.
    EXPECT_EQ(file[0].at("metadataBase64").size(), 1u);
}

TEST(ActivityEvent, EveryKeyButModuleIsRequiredAndChecked) {
    const Json good = sample();
    for (const char* key : {"id", "date", "type", "message", "sizeBytes", "candidateCount", "metadata"}) {
        Json missing = good;
        missing.erase(key);
        EXPECT_THROW(missing.get<ActivityEvent>(), CorvaneError) << key;
    }
    // A module may be absent, but one that is present must be known.
    const struct {
        const char* key;
        Json value;
    } bad[] = {{"type", "scanFinished"}, {"module", "nowhere"},     {"date", "2026-05-20 08:00"},
               {"sizeBytes", 1.5},       {"candidateCount", "1"},   {"metadata", Json{{"n", 1}}},
               {"id", "12"}};
    for (const auto& b : bad) {
        Json broken = good;
        broken[b.key] = b.value;
        EXPECT_THROW(broken.get<ActivityEvent>(), CorvaneError) << b.key;
    }
    Json extra = good;
    extra["somethingNew"] = true;
    EXPECT_NO_THROW(extra.get<ActivityEvent>());
}

TEST(ActivityEventType, RawValuesAreTheCaseNames) {
    // Runs over the name table itself, so a type added there is tested without a change here.
    for (auto [type, raw] : kActivityEventTypeNames.entries) {
        EXPECT_EQ(toString(type), raw);
        EXPECT_EQ(parseActivityEventType(raw), type);
    }
    EXPECT_EQ(parseActivityEventType("ScanCompleted"), std::nullopt);
}

} // namespace
} // namespace corvane
