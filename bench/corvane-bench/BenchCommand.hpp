#pragma once

// corvane-bench commands register themselves: one source file per command.
//
//   static const bool registered = corvane::bench::registerCommand(
//       "files", "--home DIR --depth quick|balanced|deep", runFilesCommand);
//
// A command gets its arguments (after the command name), prints JSON on stdout and timings on
// stderr, and returns the process exit status: 0 when it ran, 2 when it was called wrongly (a
// missing or malformed option, a folder that is not there), 1 when the work itself failed.
//
// What every command shares lives here, so that all of them behave alike: the home folder laid
// out as the programs lay it out, the checks of folders and numbers, and the one way JSON is
// printed.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "CorvaneCore/Foundation/CorvanePaths.hpp"
#include "CorvaneCore/Foundation/HomeLayout.hpp"

namespace corvane::bench {

// The command was called wrongly: main prints "corvane-bench <command>: <what()>" and the
// command's usage, and exits with status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using CommandFunction = std::function<int(const std::vector<std::string>& arguments)>;

bool registerCommand(std::string name, std::string usage, CommandFunction run);

// "--name value" lookup; empty when absent.
std::string optionValue(const std::vector<std::string>& arguments, const std::string& name);
// Arguments that are not options nor option values.
std::vector<std::string> positionalArguments(const std::vector<std::string>& arguments);
// "--name N" read as a whole number from `minimum` to `maximum` (a decimal number for
// decimalOption): `fallback` when the option is absent. Any other value is a UsageError that
// names the option and says what is wrong with it.
long long wholeNumberOption(const std::vector<std::string>& arguments, const std::string& name, long long fallback,
                            long long minimum, long long maximum);
double decimalOption(const std::vector<std::string>& arguments, const std::string& name, double fallback,
                     double minimum, double maximum);

// The folder `text` names, absolute and lexically normal; a UsageError ("no folder at ...") when
// there is none, so a mistyped folder never reads as an empty result.
std::filesystem::path existingFolder(const std::string& text);

// A home folder with the locations the programs would use in it. The layout is chosen as the
// programs choose it for the current user (CorvanePaths::currentUser()): from this process's
// environment, freedesktop unless CORVANE_HOME_LAYOUT=macos, XDG_* honoured.
struct CommandHome {
    std::filesystem::path folder;
    HomeLayout layout;
    CorvanePaths paths;
};
CommandHome commandHome(const std::filesystem::path& folder);
// "--home DIR" (or another option): required, and an existing folder.
CommandHome requireHome(const std::vector<std::string>& arguments, const std::string& name = "--home");

// Prints a command's JSON result on stdout. Names and paths are written through the byte-text
// members (Foundation/JsonByteText: a readable form, and the exact bytes in Base64 when they are
// not UTF-8); any other text that is not UTF-8 is written with U+FFFD, so one odd byte never
// loses the whole result.
void printJson(const nlohmann::json& value, int indent = 2);

} // namespace corvane::bench
