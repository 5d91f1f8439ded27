#pragma once

// corvane-bench commands register themselves: one source file per command.
//
//   static const bool registered = corvane::bench::registerCommand(
//       "files", "--home DIR --depth quick|balanced|deep", runFilesCommand);
//
// A command gets its arguments (after the command name), prints JSON on stdout and timings on
// stderr, and returns the process exit status.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvane::bench {

using CommandFunction = std::function<int(const std::vector<std::string>& arguments)>;

bool registerCommand(std::string name, std::string usage, CommandFunction run);

// "--name value" lookup; empty when absent.
std::string optionValue(const std::vector<std::string>& arguments, const std::string& name);
// Arguments that are not options nor option values.
std::vector<std::string> positionalArguments(const std::vector<std::string>& arguments);
// "--name N" read as a whole number from `minimum` to `maximum`: `fallback` when the option is
// absent, nothing when its value is not such a number.
std::optional<int> countOption(const std::vector<std::string>& arguments, const std::string& name, int fallback,
                               int minimum, int maximum);

} // namespace corvane::bench
