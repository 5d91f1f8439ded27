#pragma once

// The command line of the desktop programs (the agent, the widget), read before anything starts:
// an unknown option, a missing value or a value outside its set refuses the start (status 2, the
// usage on standard error), so a typo never starts a program that ignores it; `--help` or `-h`
// prints the usage on standard output (status 0). Values are given as "--name value" or
// "--name=value"; the last one given holds. Qt's own options are not taken either: these programs
// are started by the desktop with none.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::desktop {

struct ProgramOption {
    std::string name;                  // "--family"
    std::vector<std::string> choices;  // the only values taken
    std::string help;                  // one line for the usage
};

struct ProgramArguments {
    // The options given, by name, with their values.
    std::map<std::string, std::string, std::less<>> values;
    // Set when the program must not start: its exit status and what to print (on standard output
    // for help, on standard error for a refusal).
    std::optional<int> exitStatus;
    std::string output;

    std::optional<std::string_view> value(std::string_view name) const;

    // `program` names the program in the usage.
    static ProgramArguments parse(std::string_view program, const std::vector<ProgramOption>& options, int argc,
                                  const char* const* argv);
    static std::string usage(std::string_view program, const std::vector<ProgramOption>& options);
};

// Prints what `arguments` says to print and returns its exit status, or none when the program
// starts.
std::optional<int> finishRefusedStart(const ProgramArguments& arguments);

} // namespace corvane::desktop
