// How every corvane-bench command reads its command line: what it refuses before it acts, its
// --help, a failed write of its output, a folder given as a link, a folder it may not read.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Bench/BenchCommandTest.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Protection/MalwareDatabase.hpp"
#include "Review/ReviewTestImages.hpp"
#include "Support/Unprivileged.hpp"

// Declared outside the namespaces on purpose: inside corvane the same line would name a different
// variable, and the child could not be given the environment of the test.
extern char** environ;

namespace corvane {
namespace {

struct CommandUsage {
    std::string name;
    std::vector<std::string> valueOptions; // the options the usage shows with a value
};

// The commands and their usage lines as `corvane-bench --help` lists them.
std::vector<CommandUsage> listedCommands(const ProcessOutput& help) {
    // Reads the help text by its layout. A line such as "  scan --home DIR [--depth LEVEL]
    // [--dry-run]" gives the name scan and the options --home and --depth. Lines that do not begin
    // with two spaces are skipped.
    std::vector<CommandUsage> commands;
    std::istringstream lines(help.standardOutput);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("  ")) continue;
        std::istringstream words(line);
        CommandUsage command;
        words >> command.name;
        std::vector<std::string> tokens;
        for (std::string word; words >> word;) tokens.push_back(word);
        // Stops before the last word, which has no value after it. Written as i + 1 < size()
        // because size() - 1 would wrap around for a command without any words after its name.
        for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
            std::string option = tokens[i];
            if (option.starts_with("[")) option.erase(0, 1);
            // [--dry-run] still ends in its bracket here and so is known to take no value, while
            // [--depth has its bracket on the next word. A flag without a value must therefore be
            // shown in brackets or come last, or it would be taken for an option with one.
            if (option.starts_with("--") && !option.ends_with("]")) command.valueOptions.push_back(option);
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

// /dev/full opens normally and fails on writing with "No space left on device"; with closed there
// is no descriptor 1 at all.
enum class StandardOutput { devFull, closed };

// Runs the bench with its standard output on /dev/full or closed; the exit status and what it
// said on stderr.
std::pair<int, std::string> runWithBrokenOutput(const std::string& executable, const std::vector<std::string>& arguments,
                                                StandardOutput output, const fs::path& errorFile) {
    // The actions are carried out in the child between its start and the program, so the test's
    // own standard output and stderr stay as they are.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output == StandardOutput::devFull) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    }
    // Truncated on opening, because the callers use the same file for many runs and must not read
    // the text of an earlier one.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv{executable};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    // The pointers refer to the strings inside argv, so argv must not grow or change from here
    // until the child has been started. The null pointer added next ends the list, as posix_spawn
    // requires.
    for (auto& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    // Takes the path as it is, without searching PATH, and returns the error number itself.
    const int spawned = posix_spawn(&child, executable.c_str(), &actions, nullptr, pointers.data(), environ);
    // Released before the early return, so both outcomes free it. A failed spawn leaves no child
    // to wait for.
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {-1, "spawn failed"};
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(errorFile);
    // The extra parentheses keep the line from being read as the declaration of a function.
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // An exit status is returned as it is and an end by signal as a negative number: exit 1 gives
    // 1, an abort gives -6. A crash can thus not pass for the expected failure.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), said};
}

// Every command refuses what it does not understand (exit 2, the reason and its usage on stderr,
// nothing on stdout) before it reads or changes anything: an unknown option, an option with its
// value missing, a value outside the option's set, an option given twice.
TEST_F(BenchCommandTest, EveryCommandRefusesWhatItDoesNotUnderstandBeforeActing) {
    // The list of commands comes from the program's own help, so a newly listed command is covered
    // without a change here.
    const auto help = runBench({"--help"});
    ASSERT_EQ(help.terminationStatus, 0) << help.standardError;
    const auto commands = listedCommands(help);
    // Guards the generated cases below: if the layout of the help changed and little could be read
    // from it, their loop would pass while testing almost nothing.
    ASSERT_GE(commands.size(), 30u) << help.standardOutput;

    const fs::path home = temp.mkdir("home");
    // A real file that several of the calls would delete, shred or evict if they were carried out.
    const auto report = temp.write("home/Dropbox/report.txt", "quarterly figures");
    const std::string homeText = home.string();
    const auto before = treeManifest(temp.path());

    struct Case {
        std::vector<std::string> call;
        // The beginning of the message after "corvane-bench NAME: ". Some entries stop early, as
        // at "(dns,", so that a longer list of keys does not break them.
        std::string said;
    };
    // A word that starts with -- is not taken as a value, so "--home --depth deep" lacks a value
    // for --home, and "--home=" lacks one too. "--depth=quick --depth deep" counts as given twice
    // although the two forms differ. An escape character in a value has to appear in the message
    // in quoted form and not as the raw byte.
    std::vector<Case> cases = {
        // A typo of --dry-run is not a dry run that happens to be off.
        {{"cloud-action", "delete", "--home", homeText, "--path", "~/Dropbox/report.txt", "--state", "fullySynced",
          "--dryrun", "--confirmed"},
         "unknown option '--dryrun'"},
        {{"hung-apps", "--quit", "1", "--confirmed", "--dryrun"}, "unknown option '--dryrun'"},
        {{"privacy-clean", "--home", homeText, "--dryrun", report.string()}, "unknown option '--dryrun'"},
        {{"privacy-clean", "--home", homeText, "--dry-run=yes", report.string()}, "--dry-run takes no value"},
        {{"scan", "--home", homeText, "--depth"}, "--depth needs a value (quick|balanced|deep)"},
        {{"scan", "--home", "--depth", "deep"}, "--home needs a value (DIR)"},
        {{"scan", "--home", homeText, "--depth", "huge"}, "--depth takes quick, balanced or deep; 'huge' is not one of them"},
        {{"scan", "--home=" + homeText, "--depth=huge"}, "--depth takes quick, balanced or deep; 'huge' is not one of them"},
        {{"scan", "--home", homeText, "--depth=quick", "--depth", "deep"}, "--depth is given more than once"},
        {{"scan", "--home=", "--depth", "deep"}, "--home needs a value (DIR)"},
        {{"storage-map", homeText, "--bogus=1"}, "unknown option '--bogus'"},
        {{"protection", "--home", homeText, "--depth", "standard"},
         "--depth takes quick, balanced or deep; 'standard' is not one of them"},
        {{"scan", "--home", homeText, "--depth", "\x1b[2J"}, "--depth takes quick, balanced or deep; ''$'\\033''[2J' is"},
        {{"maintenance", "--home", homeText, "run-now", "bogus"}, "run-now does not know the task key 'bogus' (it knows dns,"},
        {{"maintenance", "--home", homeText, "run-now"}, "run-now needs a task key (dns,"},
        {{"shred", "--home", homeText, "--passes", "2", "--add", report.string()}, "--passes takes 1 or 3"},
        {{"scan", "--home", homeText, "--depth", "quick", "--depth", "deep"}, "--depth is given more than once"},
        {{"scan", "--depth", "quick"}, "--home is required"},
        {{"hung-apps", "--quit", "abc", "--confirmed"}, "--quit takes a whole number"},
        {{"maintenance", "--home", homeText, "--sys", homeText, "tick"}, "unknown option '--sys'"},
        {{"walk", homeText, "--depth", "3"}, "unknown option '--depth'"},
        {{"storage-map", homeText, "-x"}, "unknown option '-x'"},
        {{"cloud-action", "evict", "--home", homeText, "--path", "~/Dropbox/report.txt", "--state", "synced"},
         "--state takes localOnly, cloudOnly, locallyCached, fullySynced or unknown"},
    };
    // Adds one unknown option for each command, and each of its value options as the last word.
    // {"scan", "--home"} must give "--home needs a value", even when other things the command
    // requires are missing as well.
    for (const auto& command : commands) {
        cases.push_back({{command.name, "--bogus"}, "unknown option '--bogus'"});
        for (const auto& option : command.valueOptions) {
            cases.push_back({{command.name, option}, option + " needs a value"});
        }
    }
    for (const auto& [call, said] : cases) {
        const auto output = runBench(call);
        SCOPED_TRACE(call.front() + " " + call.back());
        EXPECT_EQ(output.terminationStatus, 2) << output.standardError;
        // The message must begin with the program and the command, for example: corvane-bench
        // scan: --home is required.
        EXPECT_NE(output.standardError.find("corvane-bench " + call.front() + ": " + said), std::string::npos)
            << output.standardError;
        EXPECT_NE(output.standardError.find("usage: corvane-bench " + call.front()), std::string::npos)
            << output.standardError;
        EXPECT_EQ(output.standardOutput, "");
    }
    // Compared once after all calls; to find the one to blame, move the comparison into the loop.
    EXPECT_EQ(treeManifest(temp.path()), before) << "a refused call changed the test's home";
    EXPECT_TRUE(fs::exists(report));
}

// --help and -h print the command's usage on standard output and exit 0, without running it;
// `corvane-bench --help` lists every command.
TEST_F(BenchCommandTest, HelpIsPrintedOnStandardOutputForEveryCommand) {
    const auto help = runBench({"--help"});
    EXPECT_EQ(help.terminationStatus, 0);
    EXPECT_EQ(help.standardError, "");
    const auto commands = listedCommands(help);
    // With an empty list the loop below would check nothing and still pass.
    ASSERT_FALSE(commands.empty());
    const auto before = treeManifest(temp.path());
    for (const auto& command : commands) {
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(command.name + " " + flag);
            // Options before the flag do not make the command run.
            const auto output = runBench({command.name, "--home", temp.path().string(), flag});
            EXPECT_EQ(output.terminationStatus, 0) << output.standardError;
            // The space after the name matters: without it the usage of menu-dashboard would be
            // accepted for menu.
            EXPECT_TRUE(output.standardOutput.starts_with("usage: corvane-bench " + command.name + " "))
                << output.standardOutput;
            EXPECT_EQ(output.standardError, "");
        }
    }
    EXPECT_EQ(treeManifest(temp.path()), before);

    // The help of duplicates also has to explain how it treats special kinds of files. The phrases
    // are matched with their capitals, so rewording that help can fail here.
    const auto duplicates = runBench({"duplicates", "--help"});
    for (const char* rule : {"Hidden files", "Empty files", "Hard links", "link"}) {
        EXPECT_NE(duplicates.standardOutput.find(rule), std::string::npos) << rule << "\n" << duplicates.standardOutput;
    }
}

// Output that cannot be written (a full disk, a closed standard output) is a failure, said on
// stderr; help included.
TEST_F(BenchCommandTest, AnOutputThatCannotBeWrittenFailsTheCommand) {
    const std::string folder = temp.mkdir("tree").string();
    temp.write("tree/a.txt", "abc");
    // Lies beside the tree and not in it, so the commands that walk the tree do not come across
    // their own error text.
    const auto errorFile = temp / "stderr.txt";
    const std::vector<std::vector<std::string>> calls = {
        {"storage-map", folder}, {"duplicates", folder}, {"walk", folder}, {"storage-map", "--help"}};
    // Four calls with two kinds of broken output make eight runs. The help call shows that
    // printing a usage text is checked like any other output.
    for (const auto& call : calls) {
        for (const auto output : {StandardOutput::devFull, StandardOutput::closed}) {
            SCOPED_TRACE(call.front() + " " + call.back() + (output == StandardOutput::closed ? " closed" : " full"));
            const auto [status, said] = runWithBrokenOutput(executable, call, output, errorFile);
            // Failed output gives 1, which keeps it apart from the 2 of a refused command line.
            EXPECT_EQ(status, 1) << said;
            EXPECT_NE(said.find("corvane-bench"), std::string::npos) << said;
        }
    }
    // The exact reason is required for the full device alone; for a closed output the loop above
    // asks just for the program's name on stderr.
    for (const char* command : {"storage-map", "duplicates", "walk"}) {
        const auto [status, said] = runWithBrokenOutput(executable, {command, folder}, StandardOutput::devFull, errorFile);
        EXPECT_NE(said.find("cannot write the output: No space left on device"), std::string::npos) << command << ": " << said;
    }
}

// A folder named on the command line as a link to a folder is the folder it points to, as
// clamscan and jdupes take it; links below it are still not followed.
TEST_F(BenchCommandTest, AFolderGivenAsALinkIsFollowed) {
    const fs::path real = temp.mkdir("real");
    // Taken from the built-in database, so the script stays a match when the signatures change.
    // The database must hold at least one.
    const std::string marker = MalwareDatabasePayload::defaultLocalDatabase().signatures[0].marker;
    temp.write("real/tool.sh", "#!/bin/sh\n" + marker + "\n");
    // This file and the copy in sub have equal content and form the one group that duplicates must
    // find.
    temp.write("real/a.txt", std::string(5000, 'a'));
    temp.write("real/sub/a copy.txt", std::string(5000, 'a'));
    // The two patterns differ in the lowest bit, so the images differ in one square: alike enough
    // for similar, yet not equal for duplicates.
    for (const auto& [name, pattern] : {std::pair{"p1.png", 0x9b3c5a71e04d28f6ULL}, std::pair{"p2.png", 0x9b3c5a71e04d28f7ULL}}) {
        // A plain variable for the lambda to capture, since lambdas could not capture structured
        // bindings before C++20.
        const std::uint64_t drawn = pattern;
        // Each bit of the pattern colours a square of 16 by 16 pixels, 8 squares to a row. The
        // pixel at x 20, y 40 lies in column 1 of row 2 and so takes bit 17.
        testing::writeImage(temp, std::string("real/") + name, 128, 128,
                            [&](int x, int y) { return ((drawn >> ((y / 16) * 8 + x / 16)) & 1U) != 0; });
    }
    // Holds a pair of its own behind a link inside the real folder. If that link were followed,
    // the counts would be 7 instead of 5, and duplicates would report a second group.
    const fs::path outside = temp.mkdir("outside");
    temp.write("outside/b.txt", std::string(5000, 'b'));
    temp.write("outside/b copy.txt", std::string(5000, 'b'));
    fs::create_directory_symlink(outside, real / "outside-link");
    const fs::path link = temp / "link";
    fs::create_directory_symlink(real, link);

    struct Case {
        std::vector<std::string> call;
        // The commands answer in different JSON shapes, so each case brings its own check.
        std::function<void(const nlohmann::json&)> check;
    };
    const auto sameGroups = [&](const nlohmann::json& out) {
        ASSERT_EQ(out.at("groups").size(), 1u) << out.dump();
        // The paths are those of the real folder, not of the link that was given. The parentheses
        // around the expected list keep its comma from splitting the macro's arguments.
        EXPECT_EQ(out.at("groups")[0].at("paths"),
                  (nlohmann::json{(real / "a.txt").string(), (real / "sub/a copy.txt").string()}));
        EXPECT_EQ(out.at("unreadable"), nlohmann::json::array());
    };
    // Five files are expected: the script, the two text files and the two images. duplicates is
    // also called with a slash after the link, which must make no difference.
    const std::vector<Case> cases = {
        {{"walk", link.string()}, [](const nlohmann::json& out) { EXPECT_EQ(out.at("files"), 5) << out.dump(); }},
        {{"sha256", link.string()}, [](const nlohmann::json& out) { EXPECT_EQ(out.at("files"), 5) << out.dump(); }},
        {{"storage-map", link.string()},
         [](const nlohmann::json& out) { EXPECT_EQ(out.at("totals").at("files"), 5) << out.dump(); }},
        {{"protection", link.string()}, [](const nlohmann::json& out) { EXPECT_EQ(out.size(), 1u) << out.dump(); }},
        {{"similar", link.string()}, [](const nlohmann::json& out) { EXPECT_EQ(out.size(), 1u) << out.dump(); }},
        {{"duplicates", link.string()}, sameGroups},
        {{"duplicates", link.string() + "/"}, sameGroups},
    };
    for (const auto& [call, check] : cases) {
        SCOPED_TRACE(call.front());
        check(run(call));
    }
}

// A folder or file below the one given that this user may not read is named on stderr, quoted
// as du quotes it (its escape sequences and line feeds shown, never obeyed), and the exit status
// is 1; the rest is still counted. duplicates names every one, in the JSON too, the file of a
// pair it could not read included.
TEST_F(BenchCommandTest, AnUnreadableFolderOrFileIsNamedQuotedAndFailsTheCommand) {
    const fs::path tree = temp.mkdir("tree");
    temp.write("tree/open/a.txt", std::string(5000, 'a'));
    temp.write("tree/open/b.txt", std::string(5000, 'a'));
    temp.write("tree/pair/one.txt", std::string(7000, 'p'));
    // Equal in size and content to one.txt, but it will be unreadable, so the pair cannot be
    // confirmed and must not appear as a group.
    const auto locked = temp.write("tree/pair/two.txt", std::string(7000, 'p'));
    // Sequences that would clear a terminal and set its title if they were printed as they are.
    // The name with a line feed below would put a made-up line into the error output.
    const std::string hostile = "x\x1b[2J\x1b]0;pwned\ay";
    temp.write("tree/" + hostile + "/secret.txt", "secret");
    temp.write("tree/y\nforged: line/secret.txt", "secret");
    for (const auto* folder : {"open", "pair"}) {
        // The commands run as another user, who needs read and enter rights for others on these
        // two folders.
        fs::permissions(tree / folder, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    }
    // Access for the owner alone shuts that user out of both folders, while the test itself can
    // still clean up.
    for (const auto& folder : {tree / hostile, tree / "y\nforged: line"}) fs::permissions(folder, fs::perms::owner_all);
    fs::permissions(locked, fs::perms::none);
    // In byte order, as they are named.
    const std::vector<std::string> unreadable = {locked.string(), (tree / hostile).string(),
                                                 (tree / "y\nforged: line").string()};

    const std::string outcome = testing::runUnprivileged(temp.path(), [&] {
        std::string said;
        for (const char* command : {"storage-map", "duplicates", "sha256", "walk", "similar"}) {
            const auto output = runBench({command, tree.string()});
            const std::string& error = output.standardError;
            // A bare escape byte, or a line that begins with "forged", means that a name was
            // printed without quoting.
            const bool raw = error.find('\x1b') != std::string::npos || error.find("\nforged") != std::string::npos;
            // For all five commands the folder with the escape sequences stands for the rest; the
            // complete list is checked for duplicates alone. A good line reads "walk 1 named
            // json", and the word raw appears in it only after a failure.
            said += std::string(command) + " " + std::to_string(output.terminationStatus) + " " +
                    (error.find("corvane-bench " + std::string(command) + ": cannot read " + shellQuoted(unreadable[1])) !=
                             std::string::npos
                         ? "named"
                         : "unnamed: " + error) +
                    (raw ? " raw" : "") + (nlohmann::json::accept(output.standardOutput) ? " json" : " no json") + "\n";
            if (std::string(command) != "duplicates") continue;
            for (const auto& path : unreadable) {
                if (error.find("corvane-bench duplicates: cannot read " + shellQuoted(path) + ": ") == std::string::npos) {
                    said += "not named: " + path + "\n";
                }
            }
            // The last argument turns exceptions off: output that is not JSON gives a discarded
            // value, which the object tests below catch.
            const auto out = nlohmann::json::parse(output.standardOutput, nullptr, false);
            // Compares exact bytes and order, so a name altered to fit into JSON would be
            // reported.
            if (!out.is_object() || requireByteTextList(out, "unreadable") != unreadable) said += "json: " + out.dump() + "\n";
            // The one group is the readable pair in open.
            if (out.is_object() && out.at("groups").size() != 1) said += "groups: " + out.dump() + "\n";
        }
        return said;
    });
    // Any extra line or word added inside the lambda makes this comparison fail and shows the
    // reason in its output.
    EXPECT_EQ(outcome, "storage-map 1 named json\nduplicates 1 named json\nsha256 1 named json\nwalk 1 named json\n"
                       "similar 1 named json\n");
    fs::permissions(locked, fs::perms::owner_all);
}

// compare prints the exact bytes of every name that is not UTF-8 beside its readable form.
TEST_F(BenchCommandTest, CompareKeepsNamesThatAreNotUtf8) {
    // The byte ff never occurs in UTF-8, so a JSON string cannot carry this name as it is.
    const std::string odd = "p\xffq.png";
    // Both images are drawn from the same pattern, so their names are what sets them apart.
    for (const auto& [name, pattern] : {std::pair{odd, 0x9b3c5a71e04d28f6ULL}, std::pair{std::string("x.png"), 0x9b3c5a71e04d28f6ULL}}) {
        const std::uint64_t drawn = pattern;
        testing::writeImage(temp, name, 128, 128,
                            [&](int x, int y) { return ((drawn >> ((y / 16) * 8 + x / 16)) & 1U) != 0; });
    }
    // The image with the odd name is also the one to discard, which makes the name appear in the
    // plan as well as among the items.
    const auto result = run({"compare", (temp / odd).string(), (temp / "x.png").string(), "--discard", (temp / odd).string()});
    ASSERT_TRUE(result.is_object());
    std::vector<std::string> paths;
    for (const auto& item : result.at("items")) paths.push_back(requireByteText(item, "path"));
    // Searches for the full path with its original bytes; a name with a replacement character in
    // it would not match.
    EXPECT_NE(std::find(paths.begin(), paths.end(), (temp / odd).string()), paths.end()) << result.dump();
    EXPECT_TRUE(holdsExactBytes(result.at("plan"), odd)) << result.dump();
}

} // namespace
} // namespace corvane
