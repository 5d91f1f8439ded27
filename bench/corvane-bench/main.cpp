#include "BenchCommand.hpp"

#include <cstdio>
#include <iostream>
#include <map>

namespace corvane::bench {
namespace {

struct Command {
    std::string usage;
    CommandFunction run;
};

std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> table;
    return table;
}

int printUsage() {
    std::cerr << "usage: corvane-bench <command> [options]\n";
    for (const auto& [name, command] : commands()) std::cerr << "  " << name << " " << command.usage << "\n";
    return 2;
}

} // namespace

bool registerCommand(std::string name, std::string usage, CommandFunction run) {
    commands()[std::move(name)] = Command{std::move(usage), std::move(run)};
    return true;
}

std::string optionValue(const std::vector<std::string>& arguments, const std::string& name) {
    for (size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == name) return arguments[i + 1];
    }
    return {};
}

std::vector<std::string> positionalArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> out;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i].starts_with("--")) {
            ++i; // skip the option's value
            continue;
        }
        out.push_back(arguments[i]);
    }
    return out;
}

std::optional<int> countOption(const std::vector<std::string>& arguments, const std::string& name, int fallback,
                               int minimum, int maximum) {
    const std::string text = optionValue(arguments, name);
    if (text.empty()) return fallback;
    int count = 0;
    try {
        std::size_t used = 0;
        count = std::stoi(text, &used);
        if (used != text.size()) return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (count < minimum || count > maximum) return std::nullopt;
    return count;
}

} // namespace corvane::bench

int main(int argc, char** argv) {
    using namespace corvane::bench;
    if (argc < 2) return printUsage();
    auto it = commands().find(argv[1]);
    if (it == commands().end()) return printUsage();
    std::vector<std::string> arguments(argv + 2, argv + argc);
    try {
        return it->second.run(arguments);
    } catch (const std::exception& error) {
        std::cerr << "corvane-bench " << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
}
