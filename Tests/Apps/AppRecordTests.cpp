/*
 * Tests how an AppRecord is written to JSON and read back. One builder leaves each optional field
 * unset and the other sets them all; the tests turn such a record into Json, change or erase a key
 * where needed, and expect either an equal record or a CorvaneError.
 */
#include "CorvaneCore/Apps/AppRecord.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/CorvaneError.hpp"

namespace corvane {
namespace {

AppRecord bareRecord() {
    AppRecord record;
    record.name = "Notes Helper";
    record.path = "/Applications/Notes Helper.app";
    record.installSource = "Direct";
    record.signatureStatus = "unknown";
    record.architecture = "unknown";
    record.permissionsSummary = "none declared";
    record.metadata = {{"permissionCount", "0"}};
    return record;
}

AppRecord fullRecord() {
    auto record = bareRecord();
    record.bundleIdentifier = "com.example.notes-helper";
    record.version = "2.4.1";
    record.sizeBytes = 52'428'800;
    record.signatureStatus = "valid";
    record.publisher = "TEAM123456";
    record.architecture = "x86_64 arm64";
    record.iconPath = "/Applications/Notes Helper.app/Contents/Resources/AppIcon.icns";
    record.lastOpenedAt = dateFromUnixSeconds(1'777'629'600);
    record.permissionsSummary = "Camera, Microphone";
    record.metadata = {{"permissionCount", "2"}, {"sparkleFeedURL", "https://example.com/appcast.xml"}};
    return record;
}

TEST(AppRecordTest, AbsentOptionalsAreLeftOutAndTheRecordRoundTrips) {
    const Json json = bareRecord();
    for (const char* key : {"bundleIdentifier", "version", "publisher", "iconPath", "lastOpenedAt"}) {
        EXPECT_FALSE(json.contains(key)) << key;
    }
    // The eight keys are the ones EveryRequiredKeyIsRequired lists. Among them is sizeBytes, which
    // is written although bareRecord does not set it.
    EXPECT_EQ(json.size(), 8u);
    EXPECT_EQ(json.get<AppRecord>(), bareRecord());
}

TEST(AppRecordTest, PresentOptionalsAreWrittenAndReadBack) {
    const Json json = fullRecord();
    EXPECT_EQ(json.at("bundleIdentifier"), "com.example.notes-helper");
    // Dates are stored as text in UTC with whole seconds: 1,777,629,600 seconds after the epoch
    // gives this string.
    EXPECT_EQ(json.at("lastOpenedAt"), "2026-05-01T10:00:00Z");
    EXPECT_EQ(json.at("sizeBytes"), 52'428'800);
    EXPECT_EQ(json.get<AppRecord>(), fullRecord());
}

TEST(AppRecordTest, NullOptionalsReadAsAbsent) {
    Json json = bareRecord();
    for (const char* key : {"bundleIdentifier", "version", "publisher", "iconPath", "lastOpenedAt"}) json[key] = nullptr;
    EXPECT_EQ(json.get<AppRecord>(), bareRecord());
}

TEST(AppRecordTest, RecordsDifferingOnlyInLastOpenedAreNotEqual) {
    auto opened = bareRecord();
    // Zero is a real date, the start of 1970, and must not be taken for an absent one.
    opened.lastOpenedAt = dateFromUnixSeconds(0);
    EXPECT_NE(opened, bareRecord());
}

TEST(AppRecordTest, EveryRequiredKeyIsRequired) {
    for (const char* key : {"name", "path", "sizeBytes", "installSource", "signatureStatus", "architecture",
                            "permissionsSummary", "metadata"}) {
        // A new copy for each key, so that exactly one key is missing at a time.
        Json json = fullRecord();
        json.erase(key);
        // The type matters: an exception of the JSON library getting through would fail the test.
        EXPECT_THROW(json.get<AppRecord>(), CorvaneError) << key;
    }
}

TEST(AppRecordTest, MalformedValuesMakeTheRecordUnreadable) {
    struct Case {
        const char* key;
        Json value;
    };
    // Values are not converted: a number does not pass as text, text does not pass as a number,
    // and 1.5 is not rounded. Null is refused for name, although it is accepted for the optional
    // fields.
    const Case cases[] = {
        {"metadata", Json{{"permissionCount", 2}}},
        {"metadata", Json::array()},
        {"sizeBytes", 1.5},
        {"sizeBytes", "12"},
        {"version", 3},
        {"lastOpenedAt", "yesterday"},
        {"name", nullptr},
    };
    for (const auto& c : cases) {
        Json json = fullRecord();
        json[c.key] = c.value;
        EXPECT_THROW(json.get<AppRecord>(), CorvaneError) << c.key << " = " << c.value.dump();
    }
}

TEST(AppRecordTest, ANegativeSizeReadsAsZero) {
    Json json = bareRecord();
    // A negative whole number is of the right type, so it is raised to zero and the record stays
    // readable.
    json["sizeBytes"] = -4096;
    EXPECT_EQ(json.get<AppRecord>().sizeBytes, 0);
}

} // namespace
} // namespace corvane
