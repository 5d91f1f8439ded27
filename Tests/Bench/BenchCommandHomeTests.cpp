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
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Protection/QuarantineCatalog.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane {
namespace {

// HOME (and the XDG folders) of one user, --home of another: every store a command writes is the
// given home's, and the running user's home is left as it was.
TEST_F(BenchCommandTest, CommandsWriteOnlyTheStoresOfTheHomeTheyAreGiven) {
    const fs::path runner = temp.mkdir("runner");
    const fs::path given = temp.mkdir("given");
    const std::string system = temp.mkdir("system").string();
    environment.set("HOME", runner.c_str());
    // The folders lie inside the runner's home, so a store written through any of these variables
    // would show up in the runner's manifest.
    for (const auto& [name, folder] : {std::pair{"XDG_DATA_HOME", "data"}, std::pair{"XDG_CONFIG_HOME", "config"},
                                       std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_STATE_HOME", "state"}}) {
        environment.set(name, (runner / folder).c_str());
    }
    const auto file = temp.write("given/Documents/old.txt", "old secret");
    // Taken once, before the first command, and compared after each one, so the trace names the
    // command that wrote to the wrong home.
    const auto runnerBefore = treeManifest(runner);

    const std::string home = given.string();
    // One tick, one sample and zero seconds keep the commands that would otherwise go on watching
    // to a single short round. The system root is an empty folder, so the scan does not depend on
    // the machine it runs on.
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
    // The default data folder below the given home. XDG_DATA_HOME still points to the runner here
    // and must not be used, because it belongs to the user in HOME and not to the one in --home.
    const fs::path stores = given / ".local/share/Corvane";
    for (const char* store : {"silicon-health-baseline.json", "activity.json", "network-throughput-history.json"}) {
        EXPECT_TRUE(fs::exists(stores / store)) << store;
    }

    // The running user's own home keeps their XDG folders, wherever they lie, as the programs do.
    const fs::path ownData = temp.mkdir("own-data");
    // From here HOME and --home name the same folder, which is the condition for the XDG variable
    // to count: the shred must now log to own-data/Corvane and not to .local/share/Corvane.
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
    // An ordinary user file that is no privacy trace. It has to outlive every call in this test,
    // the real ones without --dry-run included.
    const auto video = temp.write("Documents/g2/holiday.mp4", std::string(4096, 'v'));
    const auto trace = temp.write(".local/share/recently-used.xbel", "<xbel/>");
    // Gives the place where the command looks for this home's settings; the exclusion cases would
    // not take effect if the two disagreed.
    const CorvanePaths paths(home, HomeLayout::freedesktop(home, {}));

    struct Case {
        std::vector<std::string> excluded;  // the settings' excludedPaths
        std::vector<std::string> call;
        std::string status;
        // Text the message must contain. Left empty, it marks a case that must not be skipped, and
        // status is then not compared.
        std::string said;
    };
    const std::string notListed = "Not a privacy trace the privacy scan of this home lists";
    // The first three cases name a folder or file the scan does not list, once as ~/. The next
    // three exclude the trace under different spellings: the full path, a parent folder with a
    // trailing slash, and a parent with a doubled slash. All must bind, and the message shows the
    // tidied form ~/.local/share. The last excludes an unrelated folder, which must not hold the
    // trace back.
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
        // Saved before the manifest is taken, so the settings file itself does not count as a
        // change made by the command.
        SettingsStore(paths.defaultSettingsURL()).save(settings);
        std::vector<std::string> arguments{"privacy-clean"};
        arguments.insert(arguments.end(), call.begin(), call.end());
        const auto before = treeManifest(home);
        const auto result = run(arguments);
        // One PATH gives one row; the checks below read row 0 and need it to exist.
        ASSERT_EQ(result.size(), 1u) << result.dump();
        if (said.empty()) {
            // A dry run of a listed trace that no exclusion binds says what a real run would do.
            EXPECT_NE(result[0].at("status"), "skipped") << result.dump();
        } else {
            EXPECT_EQ(result[0].at("status"), status) << result.dump();
            EXPECT_NE(requireByteText(result[0], "message").find(said), std::string::npos) << result.dump();
        }
        // Holds for refusals and dry runs alike, so the trace is still there for the next case and
        // for the real run at the end.
        EXPECT_EQ(treeManifest(home), before);
    }

    CorvaneSettings settings;
    settings.excludedPaths = {"~/Documents"};
    SettingsStore(paths.defaultSettingsURL()).save(settings);
    // The counterpart of the last case without --dry-run: the exclusion covers ~/Documents, the
    // trace lies elsewhere, so it is really removed.
    const auto cleared = run({"privacy-clean", "--home", homeText, trace.string()});
    EXPECT_EQ(cleared.at(0).at("status"), "completed") << cleared.dump();
    EXPECT_FALSE(fs::exists(trace));
    EXPECT_TRUE(fs::exists(video));
}

// A PATH that is empty or relative names nothing privacy-clean may guess at: alone it is a wrong
// call (exit 2, nothing read), among good ones it has its own refused row and is named on stderr
// (exit 1) while the others still get theirs.
TEST_F(BenchCommandTest, PrivacyCleanRefusesAnEmptyOrRelativePathWithoutLosingTheOthers) {
    const fs::path home = temp.path();
    const std::string homeText = home.string();
    const auto trace = temp.write(".local/share/recently-used.xbel", "<xbel/>");
    const auto before = treeManifest(home);
    // ~root/x counts as relative because only a ~ followed directly by a slash stands for the
    // home; another user's home is not looked up.
    for (const auto& path : {std::string(), std::string("~root/x"), std::string("Documents/x")}) {
        SCOPED_TRACE(path);
        const auto refused = runBench({"privacy-clean", "--home", homeText, path});
        EXPECT_EQ(refused.terminationStatus, 2) << refused.standardError;
        // For Documents/x the text is: PATH 'Documents/x' is relative: give each PATH from / or as
        // ~/...
        EXPECT_NE(refused.standardError.find("corvane-bench privacy-clean: PATH '" + path + "' is " +
                                             (path.empty() ? "empty" : "relative") + ": give each PATH from / or as ~/..."),
                  std::string::npos)
            << refused.standardError;
        EXPECT_EQ(refused.standardOutput, "");
    }
    // One comparison after the loop covers the three refused calls together.
    EXPECT_EQ(treeManifest(home), before);

    // The good path stands between two bad ones, which shows that a refusal neither stops the
    // paths after it nor shifts the rows: row 1 must belong to the trace.
    const auto mixed = runBench({"privacy-clean", "--home", homeText, "", "~/.local/share/recently-used.xbel", "~root/x"});
    EXPECT_EQ(mixed.terminationStatus, 1) << mixed.standardError;
    const auto rows = nlohmann::json::parse(mixed.standardOutput);
    ASSERT_EQ(rows.size(), 3u) << rows.dump();
    EXPECT_EQ(rows[0].at("status"), "skipped");
    EXPECT_EQ(requireByteText(rows[0], "message"), "An empty path names nothing; nothing was changed.");
    EXPECT_EQ(rows[1].at("status"), "completed") << rows.dump();
    EXPECT_EQ(rows[2].at("status"), "skipped");
    EXPECT_NE(requireByteText(rows[2], "message").find("Only a path from / or from the home"), std::string::npos);
    // The two refusals are looked up separately, so their order on stderr is left open.
    EXPECT_NE(mixed.standardError.find("cannot act on '~root/x': "), std::string::npos) << mixed.standardError;
    EXPECT_NE(mixed.standardError.find("cannot act on '': "), std::string::npos) << mixed.standardError;
    // Exit status 1 does not mean that nothing was done: the good path has been cleared.
    EXPECT_FALSE(fs::exists(trace));
}

// The root of the file system is no one's home: every command that takes a home refuses it, in any
// written form, before it reads or writes anything.
TEST_F(BenchCommandTest, TheRootIsRefusedAsAHome) {
    // Serves as the system root and as the target of diagnostics. It is part of the manifest, so a
    // report written there before the refusal would be noticed.
    const std::string out = temp.mkdir("out").string();
    const fs::path rootLink = temp / "root-link";
    fs::create_directory_symlink("/", rootLink);
    const auto before = treeManifest(temp.path());
    // Status 2 with empty standard output means the call was turned down as a wrong command line.
    // The expectations do not stop the test, so the remaining commands are still tried after a
    // failure.
    const auto refused = [](const ProcessOutput& output) {
        EXPECT_EQ(output.terminationStatus, 2) << output.standardError;
        EXPECT_NE(output.standardError.find("is the root of the file system, not a home folder"), std::string::npos)
            << output.standardError;
        EXPECT_EQ(output.standardOutput, "");
    };
    // From /tmp/x two steps up reach the root and the third stays there, since the parent of / is
    // / itself. This spelling counts on the test folder lying no more than three levels down. The
    // link needs resolving before it can be recognised.
    for (const std::string& root : {temp.path().string() + "/../../..", rootLink.string()}) {
        SCOPED_TRACE(root);
        refused(runBench({"scan", "--home", root, "--depth", "quick"}));
    }
    {
        const std::string root = "/";
        // --home stands before, between and after the other words, so the refusal cannot depend on
        // its position. A new command that takes a home belongs in this list.
        const std::vector<std::vector<std::string>> calls = {
            {"scan", "--home", root, "--depth", "quick"},
            {"files", "--home", root, "--depth", "quick"},
            {"cloud-scan", "--home", root},
            {"localai", "--home", root},
            {"silicon", "--home", root},
            {"permissions", "--home", root},
            {"menu", "refresh", "--home", root},
            {"menu-dashboard", "--home", root},
            {"monitor", "--home", root},
            {"maintenance", "--home", root, "tick"},
            {"login-item", "status", "--home", root},
            {"diagnostics", "--home", root, "--out", out},
            {"privacy-clean", "--home", root, "--dry-run", "~/.bash_history"},
            {"quarantine", "--home", root, "list"},
            {"protection", "--home", root},
            {"realtime", "--home", root, "--seconds", "0"},
            {"uninstall-plan", "x.desktop", "--home", root, "--system-root", out},
            {"apps", "--system-root", out, "--home", root},
        };
        for (const auto& call : calls) {
            SCOPED_TRACE(call.front());
            refused(runBench(call));
        }
    }
    EXPECT_EQ(treeManifest(temp.path()), before);
}

// A store the command could not write (a home this user may not write) is named on stderr with
// the system's reason and the exit status is 1, while what it printed stays as it would be.
TEST_F(BenchCommandTest, AStoreThatCannotBeWrittenIsNamedAndFailsTheCommand) {
    const fs::path home = temp.mkdir("home");
    const std::string system = temp.mkdir("system").string();
    // Read and enter for everyone, write for no one: the commands can look into the home but
    // cannot create .local in it.
    fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const fs::path stores = home / ".local/share/Corvane";
    struct Case {
        std::vector<std::string> call;
        // The store whose failed write has to be named; the folder is put in front below.
        std::string store;
    };
    const std::vector<Case> cases = {
        {{"scan", "--home", home.string(), "--depth", "quick", "--system-root", system}, "silicon-health-baseline.json"},
        {{"menu", "refresh", "--home", home.string(), "--ticks", "1"}, "network-throughput-history.json"},
        {{"maintenance", "--home", home.string(), "run-now", "dns"}, "maintenance-schedule-runs.json"},
    };
    // Permission bits do not stop root, so the calls run as a user without privileges. The results
    // come back as text, which is compared outside the lambda.
    const std::string outcome = testing::runUnprivileged(temp.path(), [&] {
        std::string said;
        for (const auto& [call, store] : cases) {
            const auto output = runBench(call);
            // The complete message is required, for example: corvane-bench scan: cannot write the
            // store, then the path as shellQuoted writes it, then the system's reason.
            const std::string named = "corvane-bench " + call.front() + ": cannot write the store " +
                                      shellQuoted((stores / store).string()) + ": Permission denied";
            // Each call adds a line such as "scan 1 named json". If the message is missing, the
            // whole of stderr goes into the line, so the failed comparison shows what was said
            // instead. Empty output is not valid JSON and would give "no json".
            said += call.front() + " " + std::to_string(output.terminationStatus) +
                    (output.standardError.find(named) != std::string::npos ? " named" : " unnamed: " + output.standardError) +
                    (nlohmann::json::accept(output.standardOutput) ? " json" : " no json") + "\n";
        }
        return said;
    });
    EXPECT_EQ(outcome, "scan 1 named json\nmenu 1 named json\nmaintenance 1 named json\n");
    // Not even the first folder on the way to the stores may have appeared.
    EXPECT_FALSE(fs::exists(home / ".local"));
    // Entries in a folder can be removed only with write permission on it, so the owner gets it
    // back.
    fs::permissions(home, fs::perms::owner_all);
}

// quarantine list shows what the catalogue holds; restore puts an item back byte for byte through
// the catalogue's checks, and refuses (exit 1, nothing changed) when its place is taken.
TEST_F(BenchCommandTest, QuarantineListsAndRestoresThroughTheCatalogue) {
    const fs::path home = temp.path();
    const CorvanePaths paths(home, HomeLayout::freedesktop(home, {}));
    // Opened on the catalogue path of this home, so the records appended here are the ones the
    // command lists and restores.
    const QuarantineStore store(paths.defaultQuarantineCatalogURL(), home);
    std::string bytes = "#!/bin/sh\n";
    // Adds every byte value once after the ten bytes of the first line, 266 in all. Zero bytes,
    // line ends and bytes that are not UTF-8 would expose any handling of the content as text.
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // Sets up an item as if it had been quarantined: the held file and its catalogue record,
    // without ever creating the original. The record is returned because the tests need its id,
    // which is not set here.
    const auto quarantine = [&](const std::string& name, const std::string& original) {
        const fs::path held = store.quarantineDirectory() / ("item-" + name);
        fs::create_directories(held.parent_path());
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // the record that points to them is added.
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
    // The lone byte e9 is not valid UTF-8, so this name has to pass through catalogue, JSON and
    // file system without being replaced or dropped.
    const auto first = quarantine("tool \xe9.sh", "~/Downloads/tool \xe9.sh");
    const auto second = quarantine("other.sh", "~/Downloads/other.sh");
    // Takes the place the second item would return to, which makes its restore fail further down.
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
    // Looks the name up instead of comparing positions, because the order of the listing is not
    // fixed by this test.
    EXPECT_NE(std::find(names.begin(), names.end(), first.displayName), names.end());

    const auto restored = run({"quarantine", "restore", first.id, "--home", home.string()});
    // The record holds a path with ~, while the answer gives the full path in this home.
    EXPECT_EQ(requireByteText(restored, "restoredTo"), (home / "Downloads/tool \xe9.sh").string());
    std::ifstream in(home / "Downloads/tool \xe9.sh", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
    // The item is moved out of quarantine, not copied.
    EXPECT_FALSE(fs::exists(first.quarantinePath));

    // Taken after the successful restore, so it describes the state that the refused ones must
    // leave alone.
    const auto before = treeManifest(home);
    // Three different reasons to refuse: the place is taken, the item has already been restored,
    // and the id was never known.
    for (const auto& id : {second.id, first.id, std::string("no-such-id")}) {
        SCOPED_TRACE(id);
        const auto refused = runBench({"quarantine", "--home", home.string(), "restore", id});
        EXPECT_EQ(refused.terminationStatus, 1) << refused.standardError;
        EXPECT_NE(refused.standardError.find("corvane-bench quarantine: "), std::string::npos);
        EXPECT_EQ(treeManifest(home), before);
    }
    // The restored item has left the catalogue; the refused one is still in it and can be restored
    // later.
    EXPECT_EQ(run({"quarantine", "--home", home.string(), "list"}).size(), 1u);
}

} // namespace
} // namespace corvane
