#include "BenchCommand.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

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

namespace {

std::string rangeText(long long minimum, long long maximum) {
    return "from " + std::to_string(minimum) + " to " + std::to_string(maximum);
}

std::string rangeText(double minimum, double maximum) {
    std::ostringstream text;
    text << "from " << minimum << " to " << maximum;
    return text.str();
}

// The whole text read as one number of type T (std::from_chars: no sign "+", no blanks, no
// trailing characters); nothing otherwise.
template <typename T>
std::optional<T> wholeText(const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

long long wholeNumberOption(const std::vector<std::string>& arguments, const std::string& name, long long fallback,
                            long long minimum, long long maximum) {
    const std::string text = optionValue(arguments, name);
    if (text.empty()) return fallback;
    const auto value = wholeText<long long>(text);
    if (!value) {
        const bool digits = !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
        throw UsageError(name + " takes a whole number " + rangeText(minimum, maximum) + "; \"" + text + "\" " +
                         (digits ? "is too large" : "is not a whole number"));
    }
    if (*value < minimum || *value > maximum) {
        throw UsageError(name + " takes a whole number " + rangeText(minimum, maximum) + "; " + text + " is out of range");
    }
    return *value;
}

double decimalOption(const std::vector<std::string>& arguments, const std::string& name, double fallback,
                     double minimum, double maximum) {
    const std::string text = optionValue(arguments, name);
    if (text.empty()) return fallback;
    const auto value = wholeText<double>(text);
    if (!value || !std::isfinite(*value)) {
        throw UsageError(name + " takes a number " + rangeText(minimum, maximum) + "; \"" + text + "\" is not a number");
    }
    if (*value < minimum || *value > maximum) {
        throw UsageError(name + " takes a number " + rangeText(minimum, maximum) + "; " + text + " is out of range");
    }
    return *value;
}

std::filesystem::path existingFolder(const std::string& text) {
    if (text.empty()) throw UsageError("a folder is required");
    const auto folder = std::filesystem::absolute(text).lexically_normal();
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) throw UsageError("no folder at " + folder.string());
    return folder;
}

CommandHome commandHome(const std::filesystem::path& folder) {
    // As CorvanePaths::currentUser() lays out the current user's home.
    auto layout = HomeLayout::fromProcessEnvironment(folder);
    CorvanePaths paths(folder, layout);
    return CommandHome{folder, std::move(layout), std::move(paths)};
}

CommandHome requireHome(const std::vector<std::string>& arguments, const std::string& name) {
    const std::string text = optionValue(arguments, name);
    if (text.empty()) throw UsageError(name + " is required");
    return commandHome(existingFolder(text));
}

void printJson(const nlohmann::json& value, int indent) {
    // Flushed, so that a command printing one line per event is read as it happens.
    std::cout << value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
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
    } catch (const UsageError& error) {
        std::cerr << "corvane-bench " << argv[1] << ": " << error.what() << "\nusage: corvane-bench " << argv[1] << " "
                  << it->second.usage << "\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "corvane-bench " << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
}
