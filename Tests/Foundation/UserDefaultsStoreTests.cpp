/*
 * Exercises a key-value store kept in one JSON file under a temporary home folder. Tests plant raw
 * text in the file behind the store's back, then read through the getters or change a key through
 * the setters and inspect the file again. The same store object sees each planted text, so its
 * answers have to follow the file rather than values remembered from earlier. Reading falls back
 * to defaults when the file is unusable, while writing has to preserve what it finds.
 */
#include "CorvaneCore/Foundation/UserDefaultsStore.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "Support/TempDir.hpp"
#include "StoreTestSupport.hpp"

namespace corvane {
namespace {

using testing::TempDir;
using testing::fileContents;
using testing::movedAsideFiles;
namespace fs = std::filesystem;

// The order of the members matters: the paths are built from the home folder and the store from
// the paths, and members are initialised in the order they are declared.
struct UserDefaultsStoreTest : ::testing::Test {
    TempDir home;
    CorvanePaths paths{home.path()};
    UserDefaultsStore store{UserDefaultsStore::defaultURL(paths)};

    // Makes the folder itself because the store may not have written yet. The stream is a
    // temporary, so it is closed and flushed by the end of the statement, before the store reads.
    void writeRaw(const std::string& text) const {
        fs::create_directories(store.url().parent_path());
        std::ofstream(store.url(), std::ios::binary) << text;
    }
};

TEST_F(UserDefaultsStoreTest, LivesBesideTheSettingsFile) {
    EXPECT_EQ(store.url().parent_path(), paths.defaultSettingsURL().parent_path());
    EXPECT_EQ(store.url().filename(), "defaults.json");
}

TEST_F(UserDefaultsStoreTest, FilesThatCannotBeReadGiveTheDefaults) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file at all
    };
    // In the last case the padding alone is as long as the limit, so the file exceeds it. Its JSON
    // is valid and says "dark", so a default can only come from the size check.
    const Case cases[] = {
        {"missing", std::nullopt},
        {"not JSON", std::string("{\"corvane.appearance\": \"dark\"")},
        {"an array", std::string(R"(["corvane.appearance", "dark"])")},
        {"wrong types", std::string(R"({"corvane.appearance": 2, "corvane.hasCompletedOnboarding": "yes"})")},
        {"oversized", "{\"pad\": \"" + std::string(UserDefaultsStore::maximumBytes, 'x') + "\", \"corvane.appearance\": \"dark\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the file of the case before, so that a case without content really finds no
        // file.
        fs::remove_all(store.url().parent_path());
        if (c.content) writeRaw(*c.content);
        EXPECT_EQ(store.appearance(), "system");
        EXPECT_FALSE(store.hasCompletedOnboarding());
        // The plain getter reports no value, which tells an unset key apart from the "system" that
        // appearance() falls back to.
        EXPECT_EQ(store.string(UserDefaultsStore::appearanceKey), std::nullopt);
    }
}

TEST_F(UserDefaultsStoreTest, WritesOneKeyAndKeepsEveryOtherKey) {
    writeRaw(R"({"other.program.key": [1, 2], "corvane.appearance": "light"})");
    // Each setter has to read the file and put back the keys it does not know, here
    // "other.program.key", along with the one it changes.
    store.setBoolean(UserDefaultsStore::hasCompletedOnboardingKey, true);
    store.setString(UserDefaultsStore::appearanceKey, "weird");

    EXPECT_EQ(store.appearance(), "weird");  // stored as given; the reader judges it
    EXPECT_TRUE(store.hasCompletedOnboarding());
    const auto json = Json::parse(fileContents(store.url()));
    EXPECT_EQ(json, Json::parse(R"({"corvane.appearance": "weird", "corvane.hasCompletedOnboarding": true,
                                    "other.program.key": [1, 2]})"));

    store.remove(UserDefaultsStore::appearanceKey);
    EXPECT_EQ(store.appearance(), "system");
    EXPECT_TRUE(store.hasCompletedOnboarding());
}

// 9223372036854775808 is one more than the largest signed 64-bit value and gives no value instead
// of wrapping to a negative one. Fractions, quoted digits and booleans are not converted either.
TEST_F(UserDefaultsStoreTest, IntegersAreWholeNumbersWithin64Bits) {
    struct Case {
        const char* json;
        std::optional<std::int64_t> value;
    };
    const Case cases[] = {
        {"-40", -40},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"1.5", std::nullopt},
        {"\"12\"", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        writeRaw(std::string(R"({"x": )") + c.json + "}");
        EXPECT_EQ(store.integer("x"), c.value);
    }
    // Replaces the `true` left by the last case, so a setter may change the type of a key.
    store.setInteger("x", -7);
    store.setInteger("y", 120);
    EXPECT_EQ(Json::parse(fileContents(store.url())), Json::parse(R"({"x": -7, "y": 120})"));
}

TEST_F(UserDefaultsStoreTest, FirstWriteCreatesAPrivateFileAndAnUnreadableOneIsMovedAsideFirst) {
    store.setString(UserDefaultsStore::appearanceKey, "dark");
    struct stat info {};
    ASSERT_EQ(::stat(store.url().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    writeRaw("not json at all");
    // The setter cannot merge into text that does not parse. It sets the old file aside before
    // writing, since the write would otherwise replace those bytes for good.
    store.setString(UserDefaultsStore::appearanceKey, "light");
    const auto aside = movedAsideFiles(store.url());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fileContents(aside.front()), "not json at all");
    EXPECT_EQ(store.appearance(), "light");
}

} // namespace
} // namespace corvane
