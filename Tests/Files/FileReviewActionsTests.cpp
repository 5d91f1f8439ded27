/*
 * Pins how a review action on a finding becomes a command line, and how that command is run and
 * reported. plan() only prepares: it expands a leading tilde, gives nothing for a path that is not
 * absolute, and encodes the path as a file URI. execute() takes that plan, makes its skip checks,
 * and then either describes the command or runs it. Only the reveal action has a second attempt,
 * which opens the parent folder. A scripted runner supplies the process results and records each
 * call, and temporary folders supply files that really exist.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Files/FileReviewActions.hpp"
#include "CorvaneCore/Foundation/ScriptedProcessRunner.hpp"
#include "Support/TempDir.hpp"

namespace corvane {
namespace {

using testing::TempDir;

ScanCandidate finding(std::optional<std::string> path, std::string name = "a.txt") {
    ScanCandidate candidate;
    candidate.module = CorvaneModule::files;
    candidate.kind = CandidateKind::largeFile;
    candidate.displayName = std::move(name);
    candidate.path = std::move(path);
    return candidate;
}

// Builds the gdbus arguments for the freedesktop file manager interface. gdbus reads the last two
// as GVariant text: an array with one quoted string, then an empty string for the startup id. A
// raw quote inside the URI would end the string early, so the URI must arrive already encoded.
std::vector<std::string> showItems(const std::string& method, const std::string& uri) {
    return {"call", "--session", "--dest", "org.freedesktop.FileManager1", "--object-path",
            "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1." + method,
            "['" + uri + "']", "''"};
}

TEST(FileReviewActions, PlansEachActionOnTheExpandedPath) {
    const FileReviewActionExecutor executor("/home/ann", std::make_shared<ScriptedProcessRunner>());
    struct Case {
        FileReviewAction action;
        std::string path;
        FileReviewActionPlan expected;
    };
    // The tilde is replaced by the executor's home folder both in the URI and in the plan's path,
    // and a lone "~" becomes the home folder itself. In the last row the space is encoded as %20
    // in the argument, while the path keeps it as it is on disk.
    const Case cases[] = {
        {FileReviewAction::revealInFinder, "~/Downloads/x.zip",
         {FileReviewAction::revealInFinder, "Reveal a.txt in Finder", "/usr/bin/gdbus",
          showItems("ShowItems", "file:///home/ann/Downloads/x.zip"), "/home/ann/Downloads/x.zip"}},
        {FileReviewAction::getInfo, "~",
         {FileReviewAction::getInfo, "Show Finder info for a.txt", "/usr/bin/gdbus",
          showItems("ShowItemProperties", "file:///home/ann"), "/home/ann"}},
        {FileReviewAction::quickLook, "/media/disk/a b.txt",
         {FileReviewAction::quickLook, "Quick Look a.txt", "/usr/bin/xdg-open", {"file:///media/disk/a%20b.txt"},
          "/media/disk/a b.txt"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(executor.plan(c.action, finding(c.path)), c.expected) << c.path;
    }
}

TEST(FileReviewActions, NoPlanWithoutAnAbsolutePath) {
    const FileReviewActionExecutor executor("/home/ann", std::make_shared<ScriptedProcessRunner>());
    // Besides a missing path, these are texts that do not start with a slash once expanded. "-rf"
    // would look like an option to a command-line tool. "~ann/a.txt" shows that only the plain
    // tilde form is expanded, not a named user's home, even though the home folder here is
    // /home/ann.
    for (const std::optional<std::string>& path : {std::optional<std::string>{}, std::optional<std::string>{"-rf"},
                                                  std::optional<std::string>{"docs/a.txt"},
                                                  std::optional<std::string>{"~ann/a.txt"}}) {
        for (const auto action : allFileReviewActions()) {
            EXPECT_EQ(executor.plan(action, finding(path)), std::nullopt) << path.value_or("<none>");
        }
    }
}

TEST(FileReviewActions, HostilePathsNeverBecomeOptionsOrBreakTheArgument) {
    const FileReviewActionExecutor executor("/home/ann", std::make_shared<ScriptedProcessRunner>());
    // Packs a leading dash, quotes, brackets, a comma, a space, a backslash and line breaks into
    // one legal Linux path. Left raw, the part "'], ['" would close the array in the bus argument
    // and open another.
    const std::string hostile = "/tmp/-x'], ['/etc\"\\\n\r.txt";
    for (const auto action : allFileReviewActions()) {
        const auto plan = executor.plan(action, finding(hostile));
        ASSERT_TRUE(plan);
        EXPECT_EQ(plan->path, hostile);
        for (const auto& argument : plan->arguments) {
            // The item travels only inside a file address, never as an argument of its own.
            if (argument.find("file://") == std::string::npos) {
                // "tmp" occurs in the path and in none of the fixed arguments, so finding it here
                // would mean that the path leaked out of its URI.
                EXPECT_EQ(argument.find("tmp"), std::string::npos) << argument;
                continue;
            }
            EXPECT_TRUE(argument.starts_with("file://") || argument.starts_with("['file://")) << argument;
            const auto uri = argument.substr(argument.find("file://"));
            // For Quick Look the argument is the bare URI, so none of these characters may occur.
            // For the bus calls the text still ends in the closing quote and bracket, so the first
            // match must be that quote, at size minus 2. An earlier match would be an unencoded
            // character from the path.
            EXPECT_EQ(uri.find_first_of("'\"\\\n\r, []"), (action == FileReviewAction::quickLook ? std::string::npos
                                                                                              : uri.size() - 2))
                << argument;
        }
    }
    EXPECT_EQ(fileURI(hostile), "file:///tmp/-x%27%5D%2C%20%5B%27/etc%22%5C%0A%0D.txt");
}

TEST(FileReviewActions, SkipsBeforeRunningAnything) {
    TempDir dir;
    const auto file = dir.write("a.txt", "x");
    auto runner = std::make_shared<ScriptedProcessRunner>();
    const FileReviewActionExecutor executor(dir.path(), runner);

    const auto present = *executor.plan(FileReviewAction::quickLook, finding(file.string()));
    // plan() does not look at the disk, so a file that was never created still gets a plan.
    // Whether the item exists is decided in execute(), at the time of use.
    const auto vanished = *executor.plan(FileReviewAction::quickLook, finding((dir.path() / "gone.txt").string()));
    const auto critical = *executor.plan(FileReviewAction::revealInFinder, finding("/usr/bin/no-such-corvane-tool"));
    // plan() refuses such a path, so a valid plan is altered by hand to reach execute()'s own
    // check. The arguments still name the existing file, which shows that the check reads the
    // plan's path.
    auto relative = present;
    relative.path = "-x";

    struct Case {
        const char* name;
        FileReviewActionPlan plan;
        bool dryRun;
        ActionExecutionStatus status;
        std::string message;
    };
    // The vanished file is skipped in a dry run too, so the checks come before the dry-run answer.
    // A dry run that passes them counts as completed, and its message is the command followed by
    // its arguments.
    const Case cases[] = {
        {"vanished, dry run", vanished, true, ActionExecutionStatus::skipped, "Skipped because the file no longer exists."},
        {"vanished", vanished, false, ActionExecutionStatus::skipped, "Skipped because the file no longer exists."},
        {"relative", relative, false, ActionExecutionStatus::skipped, "Skipped because the path is not absolute."},
        {"dry run", present, true, ActionExecutionStatus::completed,
         "Dry run: /usr/bin/xdg-open " + fileURI(file.string())},
    };
    for (const auto& c : cases) {
        const auto result = executor.execute(c.plan, c.dryRun);
        EXPECT_EQ(result, (FileReviewActionResult{c.plan, c.status, c.message, "", ""})) << c.name;
    }
    // A system-critical location is refused (the check needs the item to exist, so use a
    // folder every system has).
    auto system = critical;
    system.path = "/usr/bin";
    EXPECT_EQ(executor.execute(system, false).message, "Skipped because the path is system critical.");
    // All executions above share this runner, so an empty record covers the dry run as well as
    // every skip.
    EXPECT_TRUE(runner->invocations().empty());
}

TEST(FileReviewActions, RunsTheToolAndReportsItsExitCode) {
    TempDir dir;
    const auto file = dir.write("a.txt", "x");
    auto runner = std::make_shared<ScriptedProcessRunner>();
    const FileReviewActionExecutor executor(dir.path(), runner);
    const auto preview = *executor.plan(FileReviewAction::quickLook, finding(file.string()));

    struct Case {
        std::int32_t status;
        ActionExecutionStatus expected;
        std::string message;
    };
    // Only exit code 0 is a success. Negative codes go through the same message as positive ones,
    // and -1 is also what a command without a script reports in the tests below.
    const Case cases[] = {
        {0, ActionExecutionStatus::completed, "Quick Look a.txt completed."},
        {1, ActionExecutionStatus::failed, "Quick Look a.txt failed with exit code 1."},
        {-1, ActionExecutionStatus::failed, "Quick Look a.txt failed with exit code -1."},
        {-2, ActionExecutionStatus::failed, "Quick Look a.txt failed with exit code -2."},
    };
    for (const auto& c : cases) {
        // Each pass scripts the same command again and runs it once, so the result must carry that
        // pass's exit code. The tool's output and error text are passed on unchanged for success
        // and failure alike.
        runner->script(preview.command, preview.arguments, ProcessOutput{c.status, "out", "err"});
        EXPECT_EQ(executor.execute(preview, false), (FileReviewActionResult{preview, c.expected, c.message, "out", "err"}));
    }
    const auto calls = runner->invocations();
    // back() on an empty vector is undefined, so the test has to stop here if nothing was
    // recorded.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), (ProcessInvocation{"/usr/bin/xdg-open", {fileURI(file.string())}, 60.0}));
}

TEST(FileReviewActions, RevealFallsBackToOpeningTheFolder) {
    TempDir dir;
    const auto file = dir.write("sub/a.txt", "x");
    const auto folderURI = fileURI(file.parent_path().string());
    // This executor only makes the plan. Each case below needs its own runner with a fresh call
    // record, and can reuse the plan because it does not depend on the runner.
    const FileReviewActionExecutor probe(dir.path(), std::make_shared<ScriptedProcessRunner>());
    const auto reveal = *probe.plan(FileReviewAction::revealInFinder, finding(file.string()));

    struct Case {
        const char* name;
        std::optional<ProcessOutput> bus;      // none: gdbus not scripted (absent)
        std::optional<ProcessOutput> opener;   // none: xdg-open absent
        ActionExecutionStatus status;
        std::string message;
        std::size_t calls;
    };
    // One call means the bus answered and the folder was not opened; two mean the fallback was
    // tried. Its outcome then decides the result: in the last row the bus exits with 1 and the
    // opener with 4, and the message reports 4. A failed bus call followed by a successful opener
    // counts as completed.
    const Case cases[] = {
        {"bus answers", ProcessOutput{0, "()", ""}, std::nullopt, ActionExecutionStatus::completed,
         "Reveal a.txt in Finder completed.", 1},
        {"no file manager", ProcessOutput{1, "", "no service"}, ProcessOutput{0, "", ""},
         ActionExecutionStatus::completed, "Reveal a.txt in Finder completed.", 2},
        {"gdbus absent", std::nullopt, ProcessOutput{0, "", ""}, ActionExecutionStatus::completed,
         "Reveal a.txt in Finder completed.", 2},
        {"both absent", std::nullopt, std::nullopt, ActionExecutionStatus::failed,
         "Reveal a.txt in Finder failed with exit code -1.", 2},
        {"opener fails", ProcessOutput{1, "", "no service"}, ProcessOutput{4, "", "no handler"},
         ActionExecutionStatus::failed, "Reveal a.txt in Finder failed with exit code 4.", 2},
    };
    for (const auto& c : cases) {
        auto runner = std::make_shared<ScriptedProcessRunner>();
        // Leaving a command unscripted plays the part of a missing tool. The attempt is still
        // recorded, which is why "both absent" expects two calls.
        if (c.bus) runner->script(reveal.command, reveal.arguments, *c.bus);
        if (c.opener) runner->script("/usr/bin/xdg-open", {folderURI}, *c.opener);
        const FileReviewActionExecutor executor(dir.path(), runner);
        const auto result = executor.execute(reveal, false);
        EXPECT_EQ(result.status, c.status) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        const auto calls = runner->invocations();
        ASSERT_EQ(calls.size(), c.calls) << c.name;
        if (c.calls == 2) {
            // The fallback must receive the folder's URI. xdg-open on the file itself would open
            // its contents in an application instead of showing where it is.
            EXPECT_EQ(calls[1], (ProcessInvocation{"/usr/bin/xdg-open", {folderURI}, 60.0})) << c.name;
        }
    }
}

TEST(FileReviewActions, GetInfoHasNoFallback) {
    TempDir dir;
    const auto file = dir.write("a.txt", "x");
    auto runner = std::make_shared<ScriptedProcessRunner>();
    const FileReviewActionExecutor executor(dir.path(), runner);
    const auto info = *executor.plan(FileReviewAction::getInfo, finding(file.string()));
    // Nothing is scripted, so the bus call fails with -1. The single recorded call proves that the
    // folder is not opened in its place, since that would not show the requested properties.
    const auto result = executor.execute(info, false);
    EXPECT_EQ(result.status, ActionExecutionStatus::failed);
    EXPECT_EQ(result.message, "Show Finder info for a.txt failed with exit code -1.");
    EXPECT_EQ(runner->invocations().size(), 1u);
}

TEST(FileReviewActions, RecordsRoundTripThroughJson) {
    const FileReviewActionExecutor executor("/home/ann", std::make_shared<ScriptedProcessRunner>());
    const auto plan = *executor.plan(FileReviewAction::revealInFinder, finding("~/a.txt"));
    const FileReviewActionResult result{plan, ActionExecutionStatus::failed, "m", "o", "e"};
    const nlohmann::json json = result;
    EXPECT_EQ(json["plan"]["action"], "revealInFinder");
    EXPECT_EQ(json.get<FileReviewActionResult>(), result);
    auto unknown = json;
    // An action name that is not known must make decoding throw. Mapping it to some default action
    // would let a damaged record stand for a different operation.
    unknown["plan"]["action"] = "shred";
    EXPECT_ANY_THROW((void)unknown.get<FileReviewActionResult>());
}

} // namespace
} // namespace corvane
