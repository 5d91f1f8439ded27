#pragma once

// corvane-bench commands register themselves: one source file per command.
//
//   static const bool registered = corvane::bench::registerCommand(
//       "files", {"", {homeOption(), depthOption()}}, runFilesCommand);
//
// A command declares the options it takes; main reads the arguments against that declaration
// before the command runs, so an unknown option, a missing value, a value outside the option's
// set or range, or an option given twice is refused (exit 2 with the usage) before anything is
// read or changed: a typo such as --dryrun can never be taken for a flag that is simply absent.
// `--help` and `-h` print the usage on standard output and exit 0. The usage line is made from
// the declaration, so it never disagrees with what the parser takes.
//
// A command gets its parsed arguments, prints JSON on stdout and timings on stderr, and returns
// the process exit status: 0 when it ran, 2 when it was called wrongly (a UsageError: a folder
// that is not there, operands that don't fit), 1 when the work itself failed. main exits 1 when
// the output could not be written (a full disk, a closed standard output).
//
// What every command shares lives here, so that all of them behave alike: the options every
// command names the same way, the home folder laid out as the programs lay it out, the checks of
// folders, and the one way JSON is printed.

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane::FileSystemUtilities {
class UnreadableTally;
}

namespace corvane::bench {

// The command was called wrongly: main prints "corvane-bench <command>: <what()>" and the
// command's usage on stderr, and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One option a command takes.
struct OptionRule {
    enum class Kind { flag, text, choice, wholeNumber, decimal };
    std::string name = {};             // "--home"
    Kind kind = Kind::flag;
    std::string valueName = {};        // in the usage: "DIR"; a choice shows its set
    std::vector<std::string> choices = {};  // choice: the only values taken
    double minimum = 0;                // numbers: the range, both ends included
    double maximum = 0;
    bool required = false;
    bool repeated = false;             // "--add P...": one or more values, up to the next option
};

OptionRule flagOption(std::string name);
OptionRule textOption(std::string name, std::string valueName);
OptionRule choiceOption(std::string name, std::vector<std::string> choices);
OptionRule wholeNumberOption(std::string name, long long minimum, long long maximum, std::string valueName = "N");
OptionRule decimalOption(std::string name, double minimum, double maximum, std::string valueName = "S");
OptionRule listOption(std::string name, std::string valueName);
OptionRule required(OptionRule rule);

// The options several commands take, one name and one set of values each.
OptionRule homeOption();        // --home DIR (required)
OptionRule systemRootOption();  // --system-root DIR: the root the system's folders are read under
OptionRule depthOption();       // --depth quick|balanced|deep
OptionRule threadsOption();     // --threads N, 1 to 1024
OptionRule dryRunOption();      // --dry-run
OptionRule confirmedOption();   // --confirmed
OptionRule procOption();        // --proc DIR: read in place of /proc
OptionRule sysOption();         // --sys DIR: read in place of /sys
OptionRule samplesOption();     // --samples N, 1 to 100000: timed repeats
OptionRule maxBytesOption();    // --max-bytes N, 1 to 10^12
OptionRule timeoutOption();     // --timeout S, seconds, 0.001 to 86400
OptionRule caOption();          // --ca FILE: the certificate authorities trusted
OptionRule nowOption();         // --now ISO8601: the time the command takes for now

struct CommandRules {
    std::string operands = {};       // what is not an option, as the usage shows it: "DIR...", "tick|run-now KEY"
    std::vector<OptionRule> options = {};
    std::string about = {};          // printed below the usage by --help
};

// A command's arguments read against its rules: every option known, every value present and
// within its set or range.
class CommandArguments {
public:
    bool has(const std::string& name) const;
    // The option's value; empty when the option is absent.
    std::string value(const std::string& name) const;
    // Every value of a repeated option, in order.
    std::vector<std::string> values(const std::string& name) const;
    // A number option's value (checked against its range when read), `fallback` when absent.
    long long wholeNumber(const std::string& name, long long fallback) const;
    double decimal(const std::string& name, double fallback) const;
    // Arguments that are not options nor option values, in order ("--" ends the options).
    const std::vector<std::string>& operands() const { return operands_; }

private:
    friend CommandArguments parseCommandArguments(const CommandRules& rules, const std::vector<std::string>& arguments);
    std::map<std::string, std::vector<std::string>> given_;
    std::vector<std::string> operands_;
};

// Throws a UsageError naming the first argument the rules refuse.
CommandArguments parseCommandArguments(const CommandRules& rules, const std::vector<std::string>& arguments);
// "PATH... --home DIR [--depth quick|balanced|deep] [--dry-run]": the operands, then the options.
std::string usageText(const CommandRules& rules);

using CommandFunction = std::function<int(const CommandArguments& arguments)>;

bool registerCommand(std::string name, CommandRules rules, CommandFunction run);

// The folder `text` names, absolute and lexically normal; a UsageError ("no folder at ...") when
// there is none, so a mistyped folder never reads as an empty result. A folder given as a link is
// followed (the folder it points to is returned); links below it are the walkers' to refuse.
std::filesystem::path existingFolder(const std::string& text);

// A home folder with the locations the programs would use in it. The layout is chosen as the
// programs choose it for the current user (CorvanePaths::currentUser()): from this process's
// environment, freedesktop unless CORVANE_HOME_LAYOUT=macos, XDG_* honoured. For a home other than
// $HOME the XDG folders are honoured only when they lie inside it, so that a command on one home
// never writes the stores of another (HOME=A with --home B keeps to B).
struct CommandHome {
    std::filesystem::path folder;
    HomeLayout layout;
    CorvanePaths paths;
};
CommandHome commandHome(const std::filesystem::path& folder);
// A folder given as a home (`option` names it in the refusal): an existing folder, never the
// root of the file system, whose stores and findings would be no one's.
std::filesystem::path existingHome(const std::string& text, const std::string& option = "--home");
// "--home DIR" (or another option): required, and an existing folder (existingHome).
CommandHome requireHome(const CommandArguments& arguments, const std::string& name = "--home");

// Prints a command's JSON result on stdout. Names and paths are written through the byte-text
// members (Foundation/JsonByteText: a readable form, and the exact bytes in Base64 when they are
// not UTF-8); any other text that is not UTF-8 is written with U+FFFD, so one odd byte never
// loses the whole result.
void printJson(const nlohmann::json& value, int indent = 2);

// Text a command has composed itself (already JSON) written to stdout, with its failure noted as
// printJson notes it, so that the reason said at the end is the system's ("No space left on device").
void printText(std::string_view text);

// Says on stderr that `count` folders or files below the command's folders could not be read,
// naming the first, as du does; the command then exits 1. Nothing when `count` is 0.
void reportUnreadable(const std::string& command, std::int64_t count, const std::string& firstPath);
// Names every folder and file the tally holds on stderr, one line each as du does; how many.
std::size_t reportUnreadable(const std::string& command, const FileSystemUtilities::UnreadableTally& unreadable);

// An error's text for stderr: the path of a failed file operation quoted as any name is, and no
// control byte of anything else reaching the terminal.
std::string terminalMessage(const std::exception& error);

// A name written to stderr goes through shellQuoted (Foundation/ShellQuoting), as the GNU tools
// quote theirs; the JSON keeps its exact bytes.

} // namespace corvane::bench
