#include "CorvaneDesktop/ProgramArguments.hpp"

#include <algorithm>
#include <cstdio>

namespace corvane::desktop {

std::optional<std::string_view> ProgramArguments::value(std::string_view name) const {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

std::string ProgramArguments::usage(std::string_view program, const std::vector<ProgramOption>& options) {
    std::string text = "Usage: " + std::string(program);
    for (const auto& option : options) {
        std::string set;
        for (const auto& choice : option.choices) set += (set.empty() ? "" : "|") + choice;
        text += " [" + option.name + " " + set + "]";
    }
    text += "\n";
    for (const auto& option : options) text += "  " + option.name + "  " + option.help + "\n";
    text += "  --help, -h  show this text\n";
    return text;
}

ProgramArguments ProgramArguments::parse(std::string_view program, const std::vector<ProgramOption>& options, int argc,
                                         const char* const* argv) {
    ProgramArguments parsed;
    const auto refuse = [&](const std::string& problem) {
        parsed.values.clear();
        parsed.exitStatus = 2;
        parsed.output = std::string(program) + ": " + problem + "\n" + usage(program, options);
        return parsed;
    };
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument(argv[index] ? argv[index] : "");
        if (argument == "--help" || argument == "-h") {
            parsed.values.clear();
            parsed.exitStatus = 0;
            parsed.output = usage(program, options);
            return parsed;
        }
        const auto equals = argument.find('=');
        const std::string_view name = argument.starts_with("--") ? argument.substr(0, equals) : argument;
        const auto option = std::find_if(options.begin(), options.end(), [&](const auto& each) { return each.name == name; });
        if (option == options.end()) {
            return refuse(argument.starts_with("-") ? "unknown option " + std::string(name)
                                                    : "unexpected argument " + std::string(argument));
        }
        std::string value;
        if (equals != std::string_view::npos) {
            value = std::string(argument.substr(equals + 1));
        } else if (index + 1 < argc && argv[index + 1]) {
            value = argv[++index];
        } else {
            return refuse(option->name + " needs a value");
        }
        if (std::find(option->choices.begin(), option->choices.end(), value) == option->choices.end()) {
            return refuse(option->name + " does not take \"" + value + "\"");
        }
        parsed.values.insert_or_assign(option->name, value);
    }
    return parsed;
}

std::optional<int> finishRefusedStart(const ProgramArguments& arguments) {
    if (!arguments.exitStatus) return std::nullopt;
    std::FILE* stream = *arguments.exitStatus == 0 ? stdout : stderr;
    std::fputs(arguments.output.c_str(), stream);
    std::fflush(stream);
    return arguments.exitStatus;
}

} // namespace corvane::desktop
