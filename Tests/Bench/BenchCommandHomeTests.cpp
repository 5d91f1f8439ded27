// The commands that act on a home given with --home: they write that home's stores only, and
// change only what the home's own scans and stores allow.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Bench/BenchCommandTest.hpp"
#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/SettingsStore.hpp"
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"

namespace corvane {
namespace {

// HOME (and the XDG folders) of one user, --home of another: every store a command writes is the
// given home's, and the running user's home is left as it was.
TEST_F(BenchCommandTest, CommandsWriteOnlyTheStoresOfTheHomeTheyAreGiven) {
    const fs::path runner = temp.mkdir("runner");
    const fs::path given = temp.mkdir("given");
    const std::string system = temp.mkdir("system").string();
    environment.set("HOME", runner.c_str());
    for (const auto& [name, folder] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
                                       std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_STATE_HOME", "state"}}) {
        environment.set(name, (runner / folder).c_str());
    }
    const auto file = temp.write("given/Documents/old.txt", "old secret");
    const auto runnerBefore = treeManifest(runner);

    const std::string home = given.string();
    const std::vector<std::vector<std::string>> calls = {
        {"scan", "--home", home, "--system-root", system},
        {"menu", "refresh", "--home", home, "--ticks", "1"},
        {"menu-dashboard", "--home", home, "--record-throughput", "--samples", "1"},
        {"maintenance", "--home", home, "tick"},
        {"realtime", "--home", home, "--seconds", "0"},
        {"shred", "--home", home, "--add", file.string(), "--confirm", file.string()},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.front());
        const auto output = runBench(call);
        EXPECT_EQ(output.terminationStatus, 0) << output.standardError;
        EXPECT_EQ(treeManifest(runner), runnerBefore) << "the running user's home changed";
    }
    const fs::path stores = given / ".local/share/Corvane";
    for (const char* store : {"silicon-health-baseline.json", "activity.json", "network-throughput-history.json"}) {
        EXPECT_TRUE(fs::exists(stores / store)) << store;
    }

    // The running user's own home keeps their XDG folders, wherever they lie, as the programs do.
    const fs::path ownData = temp.mkdir("own-data");
    environment.set("HOME", given.c_str());
    environment.set("XDG_DATA_HOME", ownData.c_str());
    const auto second = temp.write("given/Documents/second.txt", "another secret");
    (void)run({"shred", "--home", home, "--add", second.string(), "--confirm", second.string()});
    EXPECT_TRUE(fs::exists(ownData / "Corvane/activity.json"));
}

// privacy-clean clears only what the privacy scan of the home lists, and nothing the home's
// settings exclude in any written form; every refusal is said and changes nothing.
TEST_F(BenchCommandTest, PrivacyCleanClearsOnlyListedTracesThatAreNotExcluded) {
    const fs::path home = temp.path();
    const std::string homeText = home.string();
    const auto video = temp.write("Documents/g2/holiday.mp4", std::string(4096, 'v'));
    const auto trace = temp.write(".local/share/recently-used.xbel", "<xbel/>");
    const CorvanePaths paths(home, HomeLayout::freedesktop(home, {}));

    struct Case {
        std::vector<std::string> excluded;  // the settings' excludedPaths
        std::vector<std::string> call;
        std::string status;
        std::string said;
    };
    const std::string notListed = "Not a privacy trace the privacy scan of this home lists";
    const std::vector<Case> cases = {
        {{}, {"--home", homeText, (home / "Documents/g2").string()}, "skipped", notListed},
        {{}, {"--home", homeText, "--dry-run", "~/Documents/g2"}, "skipped", notListed},
        {{}, {"--home", homeText, video.string()}, "skipped", notListed},
        {{homeText + "/.local/share/recently-used.xbel"}, {"--home", homeText, trace.string()}, "skipped", "Excluded in Settings"},
        {{"~/.local/share/"}, {"--home", homeText, "--dry-run", "~/.local/share/recently-used.xbel"}, "skipped",
         "Excluded in Settings (~/.local/share)"},
        {{homeText + "/.local//share"}, {"--home", homeText, trace.string()}, "skipped", "Excluded in Settings"},
        {{"~/Documents"}, {"--home", homeText, "--dry-run", trace.string()}, "skipped", ""},
    };
    for (const auto& [excluded, call, status, said] : cases) {
        SCOPED_TRACE(call.back() + (excluded.empty() ? "" : " excluding " + excluded.front()));
        CorvaneSettings settings;
        settings.excludedPaths = {excluded.begin(), excluded.end()};
        SettingsStore(paths.defaultSettingsURL()).save(settings);
        std::vector<std::string> arguments{"privacy-clean"};
        arguments.insert(arguments.end(), call.begin(), call.end());
        const auto before = treeManifest(home);
        const auto result = run(arguments);
        ASSERT_EQ(result.size(), 1u) << result.dump();
        if (said.empty()) {
            // A dry run of a listed trace that no exclusion binds says what a real run would do.
            EXPECT_NE(result[0].at("status"), "skipped") << result.dump();
        } else {
            EXPECT_EQ(result[0].at("status"), status) << result.dump();
            EXPECT_NE(requireByteText(result[0], "message").find(said), std::string::npos) << result.dump();
        }
        EXPECT_EQ(treeManifest(home), before);
    }

    CorvaneSettings settings;
    settings.excludedPaths = {"~/Documents"};
    SettingsStore(paths.defaultSettingsURL()).save(settings);
    const auto cleared = run({"privacy-clean", "--home", homeText, trace.string()});
    EXPECT_EQ(cleared.at(0).at("status"), "completed") << cleared.dump();
    EXPECT_FALSE(fs::exists(trace));
    EXPECT_TRUE(fs::exists(video));
}

// quarantine list shows what the catalogue holds; restore puts an item back byte for byte through
// the catalogue's checks, and refuses (exit 1, nothing changed) when its place is taken.
TEST_F(BenchCommandTest, QuarantineListsAndRestoresThroughTheCatalogue) {
    const fs::path home = temp.path();
    const CorvanePaths paths(home, HomeLayout::freedesktop(home, {}));
    const QuarantineStore store(paths.defaultQuarantineCatalogURL(), home);
    std::string bytes = "#!/bin/sh\n";
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    const auto quarantine = [&](const std::string& name, const std::string& original) {
        const fs::path held = store.quarantineDirectory() / ("item-" + name);
        fs::create_directories(held.parent_path());
        std::ofstream(held, std::ios::binary) << bytes;
        QuarantineRecord record;
        record.date = parseISO8601("2026-12-01T10:00:00Z").value();
        record.originalPath = original;
        record.quarantinePath = held.string();
        record.displayName = name;
        record.signatureID = "test-signature";
        store.append(record);
        return record;
    };
    const auto first = quarantine("tool \xe9.sh", "~/Downloads/tool \xe9.sh");
    const auto second = quarantine("other.sh", "~/Downloads/other.sh");
    temp.write("Downloads/other.sh", "a new file the user put there since");

    const auto listed = run({"quarantine", "--home", home.string(), "list"});
    ASSERT_EQ(listed.size(), 2u) << listed.dump();
    std::vector<std::string> names;
    for (const auto& row : listed) {
        names.push_back(requireByteText(row, "name"));
        EXPECT_EQ(row.at("signatureID"), "test-signature");
        EXPECT_EQ(row.at("date"), "2026-12-01T10:00:00Z");
        EXPECT_TRUE(requireByteText(row, "originalPath").starts_with("~/Downloads/"));
    }
    EXPECT_NE(std::find(names.begin(), names.end(), first.displayName), names.end());

    const auto restored = run({"quarantine", "restore", first.id, "--home", home.string()});
    EXPECT_EQ(requireByteText(restored, "restoredTo"), (home / "Downloads/tool \xe9.sh").string());
    std::ifstream in(home / "Downloads/tool \xe9.sh", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
    EXPECT_FALSE(fs::exists(first.quarantinePath));

    const auto before = treeManifest(home);
    for (const auto& id : {second.id, first.id, std::string("no-such-id")}) {
        SCOPED_TRACE(id);
        const auto refused = runBench({"quarantine", "--home", home.string(), "restore", id});
        EXPECT_EQ(refused.terminationStatus, 1) << refused.standardError;
        EXPECT_NE(refused.standardError.find("corvane-bench quarantine: "), std::string::npos);
        EXPECT_EQ(treeManifest(home), before);
    }
    EXPECT_EQ(run({"quarantine", "--home", home.string(), "list"}).size(), 1u);
}

} // namespace
} // namespace corvane
