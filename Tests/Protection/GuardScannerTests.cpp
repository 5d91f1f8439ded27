#include "CorvaneCore/Protection/GuardScanner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <climits>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/CorvaneSettings.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "Protection/GuardScannerFixture.hpp"
#include "Support/NestedFolders.hpp"
#include "Support/Unprivileged.hpp"

namespace corvane {
namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::string>;

class GuardScannerWalk : public testing::GuardScannerFixture {};

TEST_F(GuardScannerWalk, BothMarkersInOneFileGiveTwoFindingsInDatabaseOrder) {
    const auto file = write("Downloads/payload.sh", "#!/bin/sh\n" + launcherMarker() + "\n" + eicarMarker() + "\n");
    const auto result = scanner.scan(context(), MalwareScanDepth::quick);
    ASSERT_EQ(result.candidates.size(), 2u);
    const auto allocated = fs::file_size(file) > 0 ? FileSystemUtilities::metadata(file)->allocatedSize : 0;
    for (std::size_t index = 0; index < 2; ++index) {
        const auto& candidate = result.candidates[index];
        const auto& signature = database.signatures[index];
        EXPECT_EQ(candidate.module, CorvaneModule::guardModule);
        EXPECT_EQ(candidate.kind, CandidateKind::malwareThreat);
        EXPECT_EQ(candidate.displayName, signature.displayName);
        EXPECT_EQ(candidate.path, "~/Downloads/payload.sh");
        EXPECT_EQ(candidate.sizeBytes, allocated);
        EXPECT_EQ(candidate.safety, SafetyClassification::safeDefault);
        EXPECT_EQ(candidate.behavior, RemovalBehavior::quarantine);
        EXPECT_EQ(candidate.reason,
                  "This file matches a malware signature marker. Corvane quarantines threats before permanent deletion.");
        EXPECT_EQ(candidate.metadata, (Metadata{{"signatureID", signature.identifier},
                                                {"threatClass", signature.threatClass},
                                                {"confidence", "confirmed"},
                                                {"databaseVersion", "local-malware-db-1"},
                                                {"scanDepth", "quick"}}));
        EXPECT_EQ(candidate.groupKey(), "malware:" + signature.identifier);
    }
}

TEST_F(GuardScannerWalk, RootListsByDepthAndSystemPaths) {
    write("Library/Application Support/Firefox/Profiles/p1.default/prefs.js", "x");
    const std::vector<fs::path> quick{home / "Downloads",
                                      home / "Library/LaunchAgents",
                                      home / "Library/Preferences/com.apple.loginitems.plist",
                                      home / "Library/Safari/Extensions",
                                      home / "Library/Application Support/Google/Chrome/Default/Extensions",
                                      home / "Library/Application Support/Firefox/Profiles/p1.default/extensions"};
    std::vector<fs::path> standard = quick;
    for (const char* relative : {"Desktop", "Documents", "Library/Application Support", "Applications"}) {
        standard.push_back(home / relative);
    }
    const std::vector<fs::path> system{systemRoot / "Applications", systemRoot / "Library/LaunchAgents",
                                       systemRoot / "Library/LaunchDaemons"};
    auto withSystem = context();
    withSystem.includeSystemPaths = true;
    std::vector<fs::path> standardWithSystem = standard;
    standardWithSystem.insert(standardWithSystem.end(), system.begin(), system.end());
    std::vector<fs::path> deepWithSystem{home};
    deepWithSystem.insert(deepWithSystem.end(), system.begin(), system.end());

    EXPECT_EQ(GuardScanner::malwareRoots(context(), MalwareScanDepth::quick), quick);
    EXPECT_EQ(GuardScanner::malwareRoots(withSystem, MalwareScanDepth::quick), quick);
    EXPECT_EQ(GuardScanner::malwareRoots(context(), MalwareScanDepth::standard), standard);
    EXPECT_EQ(GuardScanner::malwareRoots(withSystem, MalwareScanDepth::standard), standardWithSystem);
    EXPECT_EQ(GuardScanner::malwareRoots(context(), MalwareScanDepth::deep), std::vector<fs::path>{home});
    EXPECT_EQ(GuardScanner::malwareRoots(withSystem, MalwareScanDepth::deep), deepWithSystem);
    EXPECT_EQ(GuardScanner::mailAttachmentRoots(context(), {"Spark", "Apple Mail", "Thunderbird"}),
              (std::vector<fs::path>{home / "Library/Containers/com.apple.mail/Data/Library/Mail Downloads",
                                     home / "Library/Containers/com.readdle.SparkDesktop/Data/Library/Caches"}));
}

// Here the user folders are where the desktop puts them, and a deep scan, whose walk of the
// home leaves hidden folders out, still covers every root of a quick one.
TEST_F(GuardScannerWalk, FreedesktopRootsFollowTheLayoutAndDeepCoversQuick) {
    write(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/T\u00e9l\u00e9chargements\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    write("T\u00e9l\u00e9chargements/x", "x");
    write("Dokumente/x", "x");
    write(".mozilla/firefox/p1.default/prefs.js", "x");
    auto desktop = context();
    desktop.homeLayout = HomeLayout::freedesktop(home, {});
    const auto quick = GuardScanner::malwareRoots(desktop, MalwareScanDepth::quick);
    const auto standard = GuardScanner::malwareRoots(desktop, MalwareScanDepth::standard);
    const auto deep = GuardScanner::malwareRoots(desktop, MalwareScanDepth::deep);
    const auto holds = [](const std::vector<fs::path>& roots, const fs::path& root) {
        return std::find(roots.begin(), roots.end(), root) != roots.end();
    };
    EXPECT_TRUE(holds(quick, home / "Downloads"));
    EXPECT_TRUE(holds(quick, home / "T\u00e9l\u00e9chargements"));
    EXPECT_TRUE(holds(quick, home / ".mozilla/firefox/p1.default/extensions"));
    EXPECT_TRUE(holds(standard, home / "Dokumente"));
    EXPECT_TRUE(holds(standard, home / "Documents"));
    EXPECT_TRUE(holds(quick, home / ".config/autostart"));
    EXPECT_TRUE(holds(quick, home / ".config/systemd/user"));
    for (const auto& root : quick) {
        const auto relative = root.lexically_relative(home);
        const bool walkedWithHome = std::none_of(relative.begin(), relative.end(), [](const fs::path& part) {
            return part.string().starts_with('.');
        });
        EXPECT_TRUE(walkedWithHome || holds(deep, root)) << root;
    }
    EXPECT_EQ(deep.front(), home);

    // A program that registers itself to start at login is read there, entry and unit alike.
    write(".config/autostart/evil.desktop", "[Desktop Entry]\nExec=sh -c '" + launcherMarker() + "'\n");
    write(".config/systemd/user/evil.service", "[Service]\nExecStart=sh -c '" + launcherMarker() + "'\n");
    const std::string id = database.signatures[1].identifier;
    const auto found = malwareFindings(scanner.scan(desktop, MalwareScanDepth::quick).candidates);
    EXPECT_EQ(found, (Rows{"~/.config/autostart/evil.desktop|" + id, "~/.config/systemd/user/evil.service|" + id}));
    EXPECT_TRUE(malwareFindings(scanner.scan(context(), MalwareScanDepth::deep).candidates).empty());
}

TEST_F(GuardScannerWalk, ReadsAtMost25MiBFilesAndOnlyTheirFirstMiBAsWholeCharacters) {
    constexpr std::size_t kMiB = 1'048'576;
    const std::string marker = launcherMarker();
    // Exactly 25 MiB of written data occupies exactly 26,214,400 bytes; one byte more takes a block more.
    std::string body = marker + std::string(25 * kMiB - marker.size(), 'a');
    write("Downloads/at-limit.txt", body);
    write("Downloads/over-limit.txt", body + "a");
    // A marker wholly past the first MiB is never seen.
    write("Downloads/late.txt", std::string(kMiB, 'a') + marker);
    // The first MiB ends inside a two-byte character: its bytes still hold the marker.
    write("Downloads/cut.txt", marker + std::string(kMiB - marker.size() - 1, 'a') + "\xC3\xA9 tail");
    // The same with the character whole inside the first MiB.
    write("Downloads/whole.txt", marker + std::string(kMiB - marker.size() - 2, 'a') + "\xC3\xA9 tail");

    const auto result = scanner.scan(context(), MalwareScanDepth::quick);
    const std::string id = database.signatures[1].identifier;
    EXPECT_EQ(malwareFindings(result.candidates),
              (Rows{"~/Downloads/at-limit.txt|" + id, "~/Downloads/cut.txt|" + id, "~/Downloads/whole.txt|" + id}));
    EXPECT_EQ(FileSystemUtilities::metadata(home / "Downloads/at-limit.txt")->allocatedSize, 26'214'400);
}

TEST_F(GuardScannerWalk, DepthDecidesRootsAndInspectedExtensions) {
    const std::string marker = launcherMarker();
    for (const char* relative : {"Downloads/no-extension", "Downloads/library.dylib", "Downloads/notes.md",
                                 "Downloads/SCRIPT.PY", "Documents/report.txt", "Desktop/a.sh", "Projects/deep.txt",
                                 "Library/LaunchAgents/agent.plist", "Downloads/node_modules/pkg/index.js",
                                 "Downloads/.hidden/a.sh", "Downloads/.b.sh", ".local/bin/tool.sh"}) {
        write(relative, marker);
    }
    write("Library/Preferences/com.apple.loginitems.plist", marker);

    struct Row {
        MalwareScanDepth depth;
        Rows expected;
    };
    const std::string id = "|" + database.signatures[1].identifier;
    const Row rows[] = {
        // Hidden files and folders are read at every depth.
        {MalwareScanDepth::quick,
         {"~/Downloads/.b.sh" + id, "~/Downloads/.hidden/a.sh" + id, "~/Downloads/SCRIPT.PY" + id,
          "~/Downloads/no-extension" + id, "~/Library/LaunchAgents/agent.plist" + id,
          "~/Library/Preferences/com.apple.loginitems.plist" + id}},
        {MalwareScanDepth::standard,
         {"~/Desktop/a.sh" + id, "~/Documents/report.txt" + id, "~/Downloads/.b.sh" + id, "~/Downloads/.hidden/a.sh" + id,
          "~/Downloads/SCRIPT.PY" + id, "~/Downloads/library.dylib" + id, "~/Downloads/no-extension" + id,
          "~/Library/LaunchAgents/agent.plist" + id, "~/Library/Preferences/com.apple.loginitems.plist" + id}},
        // Deep walks the whole home folder, its hidden folders included, and enters build and
        // dependency folders too.
        {MalwareScanDepth::deep,
         {"~/.local/bin/tool.sh" + id, "~/Desktop/a.sh" + id, "~/Documents/report.txt" + id, "~/Downloads/.b.sh" + id,
          "~/Downloads/.hidden/a.sh" + id, "~/Downloads/SCRIPT.PY" + id, "~/Downloads/library.dylib" + id,
          "~/Downloads/no-extension" + id, "~/Downloads/node_modules/pkg/index.js" + id,
          "~/Library/LaunchAgents/agent.plist" + id, "~/Library/Preferences/com.apple.loginitems.plist" + id,
          "~/Projects/deep.txt" + id}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(malwareFindings(scanner.scan(context(), row.depth).candidates), row.expected) << toString(row.depth);
    }
}

// The anti-virus test file, built here from two pieces so the repository holds no copy of it.
std::string standardTestFile() {
    return std::string("X5O!P%@AP[4\\PZX54(P^)7CC)7}$") + "EICAR-STANDARD-ANTIVIRUS-TEST-FILE!$H+H*";
}

// The test file under its standard names, and programs with it appended, are read whatever they
// are called: by name (programs, libraries, installers, pages) or by their first bytes.
TEST_F(GuardScannerWalk, TheStandardTestFileAndProgramsAreReadWhateverTheirNames) {
    const std::string eicar = standardTestFile();
    ASSERT_EQ(eicar.size(), 68u);
    struct Row {
        const char* name;
        std::string contents;
        bool found;
    };
    const std::string binary = std::string("\x02\x01\x01\x00", 4) + std::string(64, '\0') + "\xFF\xFE\x80";
    const std::vector<Row> rows = {
        {"eicar.com", eicar, true},
        {"eicar.com.txt", eicar, true},
        {"payload.dat", "\x7f" "ELF" + binary + eicar, true},        // ELF, not valid UTF-8
        {"setup.exe", "MZ" + binary + eicar, true},
        {"plugin.data", "\xCF\xFA\xED\xFE" + binary + eicar, true}, // Mach-O
        {"universal.data", "\xCA\xFE\xBA\xBE" + binary + eicar, true},
        {"run-me.x", "#!/bin/sh\n" + eicar, true},
        {"latin1.sh", "echo caf\xE9\n" + eicar, true},
        {"libx.so.1", "\x7f" "ELF" + binary + eicar, true},
        {"Tool.AppImage", eicar, true},
        {"setup.run", eicar, true},
        {"page.html", "<p>" + eicar, true},
        {"script.pl", eicar, true},
        {".hidden.sh", eicar, true},
        {"photo.jpg", "\xFF\xD8\xFF\xE0" + eicar, false}, // neither its name nor its first bytes choose it
        {"notes.md", eicar, false},
        {"tiny.dat", "#", false},                           // shorter than any header
    };
    Rows expected;
    const std::string id = "|" + database.signatures[0].identifier;
    for (const auto& row : rows) {
        write(std::string("Downloads/") + row.name, row.contents);
        if (row.found) expected.push_back("~/Downloads/" + std::string(row.name) + id);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(malwareFindings(scanner.scan(context(), MalwareScanDepth::quick).candidates), expected);
}

// The walk judges every name by its extension as std::filesystem::path reads it (the last name
// only, none for dot-files, case folded), without building a path.
TEST(GuardScannerNames, ExtensionsDecideWhatIsReadAndWhatIsAStartupItem) {
    struct Row {
        const char* path;
        bool quick;
        bool standard;
        bool startupItem;
    };
    const Row rows[] = {
        {"a.sh", true, true, false},
        {"/h/SCRIPT.PY", true, true, false},
        {"noext", true, true, false},
        {".profile", true, true, false},        // a dot-file has no extension
        {".sh", true, true, false},
        {"..sh", true, true, false},            // but this one has "sh"
        {"x.", true, true, false},              // an empty extension
        {"..", true, true, false},
        {"/h/folder.d/file", true, true, false}, // a dot in a folder's name is no extension
        {"/h/folder.sh/", true, true, false},
        {"x.tar.sh", true, true, false},
        {"x.sh.gz", true, true, false},          // a compressed file is opened like a ZIP
        {"a.tar", true, true, false},
        {"a.TGZ", true, true, false},
        {"eicar.com", true, true, false},
        {"tool.exe", true, true, false},
        {"libx.so", true, true, false},
        {"libx.so.1.2", true, true, false},      // a versioned shared object
        {"Tool.AppImage", true, true, false},
        {"setup.run", true, true, false},
        {"installer.bin", true, true, false},
        {"page.html", true, true, false},
        {"script.pl", true, true, false},
        {"photo.jpg", false, false, false},       // opened for its first bytes only (see the walk's tests)
        {"archive.ZIP", true, true, false},
        {"image.dmg", true, true, false},
        {"lib.dylib", false, true, false},
        {"Tool.App", false, true, false},
        {"profile.mobileconfig", true, true, false},
        {"profile.mobileconfigs", false, false, false}, // longer than any extension looked for
        {"x.averyveryverylongextension", false, false, false},
        {"notes.md", false, false, false},
        {"app.desktop", false, false, true},
        {"/h/.config/systemd/user/sync.SERVICE", false, false, true},
        {"backup.timer", false, false, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(GuardScanner::shouldInspectMalwareFile(row.path, MalwareScanDepth::quick), row.quick) << row.path;
        EXPECT_EQ(GuardScanner::shouldInspectMalwareFile(row.path, MalwareScanDepth::standard), row.standard) << row.path;
        EXPECT_EQ(GuardScanner::shouldInspectMalwareFile(row.path, MalwareScanDepth::deep), row.standard) << row.path;
        EXPECT_EQ(GuardScanner::isStartupItemFile(row.path), row.startupItem) << row.path;
    }
}

// A root with more files than the depth's budget is checked up to the budget, and the scan says
// so; one with exactly that many is checked whole, with no notice.
TEST_F(GuardScannerWalk, AFileBudgetThatStopsARootIsANotice) {
    const auto downloads = temp.mkdir("home/Downloads");
    constexpr int budget = 25'000; // quick depth
    for (int index = 0; index < budget; ++index) {
        const UniqueFileDescriptor fd(::open((downloads / ("f" + std::to_string(index))).c_str(), O_CREAT | O_WRONLY, 0644));
        ASSERT_TRUE(fd.valid());
    }
    const auto notices = [&] {
        std::vector<std::string> messages;
        for (const auto& issue : scanner.scan(context(), MalwareScanDepth::quick).issues) messages.push_back(issue.message);
        return messages;
    };
    EXPECT_EQ(notices(), std::vector<std::string>{});
    write("Downloads/one-more", "x");
    EXPECT_EQ(notices(), std::vector<std::string>{"Guard scan checked the first 25000 files of ~/Downloads; the rest were "
                                                  "not checked."});
}

TEST_F(GuardScannerWalk, FolderDepthAndSystemRootsFollowTheContext) {
    const std::string marker = launcherMarker();
    write("Downloads/1/2/3/4/at-four.txt", marker);
    write("Downloads/1/2/3/4/5/at-five.txt", marker);
    temp.write("root/Library/LaunchDaemons/daemon.plist", marker);
    const std::string id = "|" + database.signatures[1].identifier;
    auto withSystem = context();
    withSystem.includeSystemPaths = true;
    EXPECT_EQ(malwareFindings(scanner.scan(withSystem, MalwareScanDepth::standard).candidates),
              (Rows{(systemRoot / "Library/LaunchDaemons/daemon.plist").string() + id, "~/Downloads/1/2/3/4/at-four.txt" + id}));
    auto shallow = context();
    shallow.maximumTraversalDepth = 2;
    EXPECT_EQ(malwareFindings(scanner.scan(shallow, MalwareScanDepth::deep).candidates), Rows{});
    shallow.maximumTraversalDepth = 5; // Downloads/1/2/3/4 is five folders below the home folder
    EXPECT_EQ(malwareFindings(scanner.scan(shallow, MalwareScanDepth::deep).candidates),
              (Rows{"~/Downloads/1/2/3/4/at-four.txt" + id}));
}

TEST_F(GuardScannerWalk, OwnSupportAndQuarantineFoldersAreNeverWalked) {
    const CorvanePaths paths(home);
    const std::string marker = launcherMarker();
    temp.write(fs::relative(paths.quarantineDirectory() / "item-1/payload.sh", temp.path()).string(), marker);
    temp.write(fs::relative(paths.applicationSupportDirectory() / "cache.json", temp.path()).string(), marker);
    write("Library/Application Support/Other/found.json", marker);
    const std::string id = "|" + database.signatures[1].identifier;
    for (const auto depth : {MalwareScanDepth::standard, MalwareScanDepth::deep}) {
        EXPECT_EQ(malwareFindings(scanner.scan(context(), depth).candidates),
                  (Rows{"~/Library/Application Support/Other/found.json" + id}))
            << toString(depth);
    }
}

TEST_F(GuardScannerWalk, AFileReachableTwiceIsInspectedOnce) {
    const std::string marker = launcherMarker();
    // A mail attachment folder lies inside the home folder the deep scan walks anyway.
    write("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/invoice.txt", marker);
    // A hard link: one file under two names in two roots.
    const auto original = write("Downloads/twice.sh", marker);
    fs::create_directories(home / "Desktop");
    fs::create_hard_link(original, home / "Desktop/twice.sh");

    const auto deep = scanner.scan(context(), MalwareScanDepth::deep);
    EXPECT_EQ(malwareFindings(deep.candidates).size(), 2u);
    const auto standard = scanner.scan(context(), MalwareScanDepth::standard);
    const auto rows = malwareFindings(standard.candidates);
    ASSERT_EQ(rows.size(), 2u); // one of the two names, and the mail attachment
    EXPECT_TRUE(rows[0].starts_with("~/Desktop/twice.sh|") || rows[0].starts_with("~/Downloads/twice.sh|")) << rows[0];
    EXPECT_TRUE(rows[1].starts_with("~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads/invoice.txt|"));
}

TEST_F(GuardScannerWalk, MailFoldersAreAddedOnlyForExactlyNamedClients) {
    write("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/a.txt", launcherMarker());
    write("Library/Containers/com.readdle.SparkDesktop/Data/Library/Caches/b.txt", launcherMarker());
    struct Row {
        bool enabled;
        std::set<std::string> clients;
        std::size_t findings;
    };
    const Row rows[] = {{true, {"Apple Mail", "Spark"}, 2}, {true, {"apple mail"}, 0}, {true, {"Spark"}, 1},
                        {false, {"Apple Mail", "Spark"}, 0}};
    for (const auto& row : rows) {
        const MalwareScanOptions options{MalwareScanDepth::quick, true, true, row.enabled, row.clients};
        EXPECT_EQ(scanner.scan(context(), options).candidates.size(), row.findings);
    }
}

// This desktop's mail clients keep their attachment copies in hidden folders no depth walks: the
// scan reads them for each client the settings name, as the attachment cleanup finds them.
TEST_F(GuardScannerWalk, FreedesktopMailAttachmentsAreReadForTheEnabledClients) {
    const std::string eicar = standardTestFile();
    write(".thunderbird/abcd.default-release/Attachments/invoice.com", eicar);
    write(".cache/evolution/mail/1a2b/folders/INBOX/eicar.com", eicar);
    write(".local/share/geary/ann@example.org/attachments/12/eicar.com", eicar);
    auto desktop = context();
    desktop.homeLayout = HomeLayout::freedesktop(home, {});
    const std::string id = "|" + database.signatures[0].identifier;
    const std::string thunderbird = "~/.thunderbird/abcd.default-release/Attachments/invoice.com" + id;
    const std::string evolution = "~/.cache/evolution/mail/1a2b/folders/INBOX/eicar.com" + id;
    const std::string geary = "~/.local/share/geary/ann@example.org/attachments/12/eicar.com" + id;

    const auto defaults = CorvaneSettings::defaults(HomeLayoutKind::freedesktop);
    EXPECT_EQ(malwareFindings(scanner.scan(desktop, defaults).candidates), (Rows{evolution, geary, thunderbird}));
    struct Row {
        bool scanning;
        std::set<std::string> clients;
        Rows found;
    };
    const std::vector<Row> rows = {
        {true, {"Thunderbird"}, {thunderbird}},
        {true, {"Evolution", "Geary"}, {evolution, geary}},
        {true, {"Apple Mail"}, {evolution, geary, thunderbird}}, // a list made before these clients had names
        {true, {}, {}},
        {false, {"Evolution", "Geary", "Thunderbird"}, {}},
    };
    for (const auto& row : rows) {
        const MalwareScanOptions options{MalwareScanDepth::quick, true, true, row.scanning, row.clients};
        EXPECT_EQ(malwareFindings(scanner.scan(desktop, options).candidates), row.found)
            << ::testing::PrintToString(row.clients);
    }
    EXPECT_TRUE(malwareFindings(scanner.scan(context(), MalwareScanDepth::standard).candidates).empty())
        << "the folders as named hold no desktop client's copies";
}

TEST_F(GuardScannerWalk, ArchiveSwitchesDecideWhichArchivesAreHandled) {
    write("Downloads/image.dmg", launcherMarker());
    write("Downloads/installer.pkg", launcherMarker());
    // A ZIP by its first bytes, damaged: a failed archive read when handled, never read as text.
    write("Downloads/bundle.zip", "PK\x03\x04" + launcherMarker());
    // Named as an archive but text by its bytes: read as the text it is, whatever the switches.
    write("Downloads/notes.zip", launcherMarker());

    struct Row {
        bool archives;
        bool diskImages;
        Rows messages;
    };
    const Row rows[] = {
        {true, true,
         {"DMG archive scan requires isolated mount support for image.dmg.",
          "PKG archive scan requires isolated extraction support for installer.pkg.",
          "ZIP archive scan failed for bundle.zip."}},
        {true, false,
         {"PKG archive scan requires isolated extraction support for installer.pkg.", "ZIP archive scan failed for bundle.zip."}},
        {false, true, {}},
    };
    for (const auto& row : rows) {
        const MalwareScanOptions options{MalwareScanDepth::quick, row.archives, row.diskImages, false, {}};
        const auto result = scanner.scan(context(), options);
        Rows messages;
        for (const auto& issue : result.issues) messages.push_back(issue.message);
        std::sort(messages.begin(), messages.end());
        EXPECT_EQ(messages, row.messages);
        EXPECT_EQ(malwareFindings(result.candidates), Rows{"~/Downloads/notes.zip|" + database.signatures[1].identifier});
    }
}

TEST_F(GuardScannerWalk, PipesAndLinksAreNeverOpened) {
    fs::create_directories(home / "Downloads");
    ASSERT_EQ(::mkfifo((home / "Downloads/pipe").c_str(), 0600), 0);
    const auto target = temp.write("outside/secret.sh", launcherMarker());
    fs::create_symlink(target, home / "Downloads/link.sh");
    fs::create_directory_symlink(temp / "outside", home / "Downloads/linked-folder");
    EXPECT_TRUE(scanner.scan(context(), MalwareScanDepth::deep).candidates.empty());
}

// What this user may not read below the home goes unchecked: the scan says so (how many, the
// first) and still inspects the rest. A system folder it may not read raises nothing.
TEST_F(GuardScannerWalk, WhatCannotBeReadIsNamedInTheNotices) {
    const struct {
        std::string locked; // below the home, or the system root
        bool system;
    } cases[] = {
        {"Downloads/private", false},  // a folder below a root
        {"Downloads", false},          // the root itself
        {"Downloads/locked.sh", false}, // a file it cannot open
        {"Applications", true},
    };
    for (const auto& test : cases) {
        write("Downloads/payload.sh", launcherMarker());
        write("Downloads/private/hidden.sh", launcherMarker());
        write("Downloads/locked.sh", launcherMarker());
        temp.write("root/Applications/tool.sh", launcherMarker());
        auto scan = context();
        scan.includeSystemPaths = true;
        const auto locked = (test.system ? systemRoot : home) / test.locked;
        fs::permissions(locked, fs::perms::none);
        const auto outcome = testing::runUnprivileged(temp.path(), [&] {
            const auto result = scanner.scan(scan, MalwareScanDepth::standard);
            std::string text = std::to_string(malwareFindings(result.candidates).size()) + " findings\n";
            for (const auto& issue : result.issues) {
                if (issue.message.find("could not read") != std::string::npos) text += issue.message + "|" + issue.recovery + "\n";
            }
            return text;
        });
        fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        // Four files carry the marker; what is locked away is not found.
        const auto findings = test.locked == "Downloads" ? 1 : 3;
        std::string expected = std::to_string(findings) + " findings\n";
        if (!test.system) {
            expected += "Guard scan could not read 1 folder(s) or file(s), the first being " + locked.string() +
                        "; sizes there are not counted.|Grant Full Disk Access so that results cover them too.\n";
        }
        EXPECT_EQ(outcome, expected) << test.locked;
    }
}

// Files are read by descriptor relative to the folder the walk listed, so a file whose full path
// is longer than the system takes in one call is still inspected.
TEST_F(GuardScannerWalk, AFileBelowAPathLongerThanPathMaxIsInspected) {
    const std::string name(250, 'n');
    const auto downloads = temp.mkdir("home/Downloads");
    struct Cleanup {
        fs::path base;
        std::string name;
        ~Cleanup() { testing::NestedFolders::remove(base, name); }
    } const cleanup{downloads, name};
    ASSERT_TRUE(testing::NestedFolders::make(downloads, name, 18, "deep.sh", launcherMarker()));
    ScanContext deepContext = context();
    deepContext.maximumTraversalDepth = 24;
    const auto rows = malwareFindings(scanner.scan(deepContext, MalwareScanDepth::deep).candidates);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_GT(rows[0].size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_NE(rows[0].find("/deep.sh|"), std::string::npos);
}

// How many times the file was opened and read from while `scan` ran.
int readsDuring(const fs::path& file, const std::function<void()>& scan) {
    const int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (events < 0 || ::inotify_add_watch(events, file.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE) < 0) {
        ADD_FAILURE() << "no inotify watch on " << file;
        if (events >= 0) ::close(events);
        return -1;
    }
    scan();
    int opensWithReads = 0;
    bool accessed = false;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length; (length = ::read(events, buffer, sizeof buffer)) > 0;) {
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->mask & IN_OPEN) accessed = false;
            if (event->mask & IN_ACCESS) accessed = true;
            if ((event->mask & IN_CLOSE_NOWRITE) && accessed) ++opensWithReads;
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(events);
    return opensWithReads;
}

// An item met twice is read once: under a second name (a hard link), or in a folder the walk
// lists twice (a mail attachment folder inside the home folder of a deep scan); the later meeting
// is skipped before any read.
TEST_F(GuardScannerWalk, AnItemWithTwoNamesIsReadOnce) {
    const auto original = write("Downloads/first.sh", launcherMarker());
    fs::create_hard_link(original, home / "Downloads/second.sh");
    const auto attachment = write("Library/Containers/com.apple.mail/Data/Library/Mail Downloads/invoice.txt", launcherMarker());
    struct Row {
        fs::path file;
        MalwareScanDepth depth;
        std::size_t findings;
    };
    const Row rows[] = {{original, MalwareScanDepth::quick, 2}, {attachment, MalwareScanDepth::deep, 2}};
    scanner.maximumReadThreads = 1; // one open at a time, so the events pair up
    for (const auto& row : rows) {
        std::size_t findings = 0;
        EXPECT_EQ(readsDuring(row.file, [&] { findings = malwareFindings(scanner.scan(context(), row.depth).candidates).size(); }),
                  1)
            << row.file;
        EXPECT_EQ(findings, row.findings) << row.file; // the item once, and the other file
    }
}

} // namespace
} // namespace corvane
