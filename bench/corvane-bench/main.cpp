/*
 * Runs the corvane-bench program: it finds the command named by the first argument, checks the
 * remaining arguments against that command's rules, calls its function and turns the outcome into
 * an exit status. Commands enter a shared table through registerCommand during static
 * initialisation, so they are there when main starts. The option builders describe what is
 * accepted, parseCommandArguments enforces it, and the CommandArguments accessors rely on values
 * having passed that check. The print functions note the first output error, which main reports
 * last. A wrong call ends with 2, an exception from a command with 1.
 */
#include "BenchCommand.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/FileOperationError.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneCore/Foundation/StoreWriteFailures.hpp"
#include "CorvaneCore/Platform/OwnedTemporaryFolders.hpp"


namespace corvane::bench {
namespace {

// The rules are kept beside the function so that main can print help and refuse wrong arguments
// without calling the command.
struct Command {
    CommandRules rules;
    CommandFunction run;
};

// The table is a local static, built on the first call, so registrations from other source files
// work in whatever order their static objects are initialised. The map also keeps the command list
// sorted by name.
std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> table;
    return table;
}

void printCommandList(std::ostream& out) {
    out << "usage: corvane-bench <command> [options]   (corvane-bench <command> --help for one command)\n";
    for (const auto& [name, command] : commands()) out << "  " << name << " " << usageText(command.rules) << "\n";
}

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

// What stands where an option's value should: absent at the end, and another option is no value.
bool looksLikeOption(const std::string& argument) { return argument.starts_with("--") || isHelp(argument); }

// The stream's default precision of six significant digits applies: a bound of 100'000 reads
// "100000", and 1'000'000'000'000 reads "1e+12".
std::string rangeText(const OptionRule& rule) {
    std::ostringstream text;
    text << "from " << rule.minimum << " to " << rule.maximum;
    return text.str();
}

// The whole text read as one number of type T (std::from_chars: no sign "+", no blanks, no
// trailing characters); nothing otherwise.
template <typename T>
std::optional<T> wholeText(const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check is what refuses "12x", where from_chars succeeds but stops at the "x". A
    // number too big for T comes back as an error code, and so does empty text.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string choicesText(const std::vector<std::string>& choices) {
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        // The last choice is joined with "or" and earlier ones with commas, so three choices read
        // "quick, balanced or deep" and a single one stands alone.
        if (i > 0) text += i + 1 == choices.size() ? " or " : ", ";
        text += choices[i];
    }
    return text;
}

// Refuses a value outside the rule's set or range with a sentence naming the option.
void checkValue(const OptionRule& rule, const std::string& text) {
    switch (rule.kind) {
    case OptionRule::Kind::flag:
    case OptionRule::Kind::text: return;
    case OptionRule::Kind::choice:
        if (std::find(rule.choices.begin(), rule.choices.end(), text) == rule.choices.end()) {
            throw UsageError(rule.name + " takes " + choicesText(rule.choices) + "; " + shellQuoted(text) + " is not one of them");
        }
        return;
    case OptionRule::Kind::wholeNumber: {
        const auto value = wholeText<long long>(text);
        if (!value) {
            // Tells overflow from text that is no number, since wholeText returns nothing for
            // both: 99999999999999999999 is reported as too large, "12x" as not a whole number.
            const bool digits = !text.empty() && text.find_first_not_of("-0123456789") == std::string::npos;
            throw UsageError(rule.name + " takes a whole number " + rangeText(rule) + "; " + shellQuoted(text) + " " +
                             (digits ? "is too large" : "is not a whole number"));
        }
        // Both bounds are allowed values. The comparison is made in double because that is how the
        // rule stores them; the whole-number bounds set in this file are small enough to be exact
        // there.
        if (static_cast<double>(*value) < rule.minimum || static_cast<double>(*value) > rule.maximum) {
            throw UsageError(rule.name + " takes a whole number " + rangeText(rule) + "; " + text + " is out of range");
        }
        return;
    }
    case OptionRule::Kind::decimal: {
        const auto value = wholeText<double>(text);
        // from_chars also reads "inf" and "nan". A NaN must be stopped here, because both range
        // comparisons below are false for it and would let it through.
        if (!value || !std::isfinite(*value)) {
            throw UsageError(rule.name + " takes a number " + rangeText(rule) + "; " + shellQuoted(text) + " is not a number");
        }
        if (*value < rule.minimum || *value > rule.maximum) {
            throw UsageError(rule.name + " takes a number " + rangeText(rule) + "; " + text + " is out of range");
        }
        return;
    }
    }
}

// "DIR", "quick|balanced|deep"; empty for a flag.
std::string valueUsage(const OptionRule& rule) {
    if (rule.kind != OptionRule::Kind::choice) return rule.kind == OptionRule::Kind::flag ? "" : rule.valueName;
    std::string text;
    for (std::size_t i = 0; i < rule.choices.size(); ++i) text += (i > 0 ? "|" : "") + rule.choices[i];
    return text;
}

// Square brackets mark what may be left out: a required --dir reads "--dir DIR", an optional
// --fields reads "[--fields FILE]", and a repeated option gets "..." after its value.
std::string ruleUsage(const OptionRule& rule) {
    std::string text = rule.name;
    if (rule.kind != OptionRule::Kind::flag) text += " " + valueUsage(rule);
    if (rule.repeated) text += "...";
    return rule.required ? text : "[" + text + "]";
}

// Standard input and error that are closed would be the next files a command opens, and a store
// would then take what the command prints; they are held on /dev/null instead. A closed standard
// output is the command's output failing before it starts.
bool standardStreamsUsable() {
    // Standard input goes first because open returns the lowest free descriptor: with 0 and 2
    // closed, the first open fills 0 and the second fills 2.
    for (const int descriptor : {STDIN_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", O_RDWR);
        // If standard output is closed as well, the open meant for 2 returns 1. Closing it again
        // keeps /dev/null from posing as standard output, so the check below still sees it as
        // closed.
        if (held != descriptor && held >= 0) ::close(held);
    }
    return ::fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

// The error of the first write of standard output that failed (printJson notes it as it happens,
// before later calls overwrite errno).
int firstOutputError = 0;

// Whether everything written to standard output reached it; says on stderr when not.
bool outputWritten(const std::string& command) {
    // Cleared so that an errno left by some earlier, unrelated call is not reported as the reason
    // for a failed flush.
    errno = 0;
    std::cout.flush();
    const bool streamGood = static_cast<bool>(std::cout);
    // The C++ stream and C stdio are both checked, as output may have gone through either. ferror
    // also catches a stdio write that failed earlier, when this last flush has nothing left to do.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && streamGood) return true;
    // The noted error comes first: a stream that has already failed does not write again on flush,
    // so errno may say nothing by now. EIO stands in when no reason is known.
    const int error = firstOutputError != 0 ? firstOutputError : errno != 0 ? errno : EIO;
    std::cerr << "corvane-bench" << (command.empty() ? "" : " " + command) << ": cannot write the output: " << std::strerror(error)
              << "\n";
    return false;
}

} // namespace

// Sets the name alone. The other builders start from this rule and then overwrite its kind, so a
// default changed in OptionRule reaches them all.
OptionRule flagOption(std::string name) {
    OptionRule rule;
    rule.name = std::move(name);
    return rule;
}

OptionRule textOption(std::string name, std::string valueName) {
    auto rule = flagOption(std::move(name));
    rule.kind = OptionRule::Kind::text;
    rule.valueName = std::move(valueName);
    return rule;
}

OptionRule choiceOption(std::string name, std::vector<std::string> choices) {
    auto rule = flagOption(std::move(name));
    rule.kind = OptionRule::Kind::choice;
    rule.choices = std::move(choices);
    return rule;
}

// Both ends belong to the range. They are turned into double to share the rule's fields with
// decimalOption, so a bound beyond 2^53 might not be kept exactly.
OptionRule wholeNumberOption(std::string name, long long minimum, long long maximum, std::string valueName) {
    auto rule = textOption(std::move(name), std::move(valueName));
    rule.kind = OptionRule::Kind::wholeNumber;
    rule.minimum = static_cast<double>(minimum);
    rule.maximum = static_cast<double>(maximum);
    return rule;
}

OptionRule decimalOption(std::string name, double minimum, double maximum, std::string valueName) {
    auto rule = textOption(std::move(name), std::move(valueName));
    rule.kind = OptionRule::Kind::decimal;
    rule.minimum = minimum;
    rule.maximum = maximum;
    return rule;
}

// The values stay plain text. The repeated mark lets the option be given several times and also
// take several values in a row.
OptionRule listOption(std::string name, std::string valueName) {
    auto rule = textOption(std::move(name), std::move(valueName));
    rule.repeated = true;
    return rule;
}

// Works on its own copy and returns it, so it can wrap any builder, as in
// required(textOption("--home", "DIR")).
OptionRule required(OptionRule rule) {
    rule.required = true;
    return rule;
}

OptionRule homeOption() { return required(textOption("--home", "DIR")); }
OptionRule systemRootOption() { return textOption("--system-root", "DIR"); }
OptionRule depthOption() { return choiceOption("--depth", {"quick", "balanced", "deep"}); }
OptionRule threadsOption() { return wholeNumberOption("--threads", 1, 1024); }
OptionRule dryRunOption() { return flagOption("--dry-run"); }
OptionRule confirmedOption() { return flagOption("--confirmed"); }
OptionRule procOption() { return textOption("--proc", "DIR"); }
OptionRule sysOption() { return textOption("--sys", "DIR"); }
OptionRule samplesOption() { return wholeNumberOption("--samples", 1, 100'000); }
OptionRule maxBytesOption() { return wholeNumberOption("--max-bytes", 1, 1'000'000'000'000); }
OptionRule timeoutOption() { return decimalOption("--timeout", 0.001, 86'400); }
OptionRule caOption() { return textOption("--ca", "FILE"); }
OptionRule nowOption() { return textOption("--now", "ISO8601"); }

// Walks the arguments once, sorting them into operands and option values, and throws UsageError at
// the first one that breaks a rule. Values are checked as they are stored, so a command never
// starts with a value outside its rule.
CommandArguments parseCommandArguments(const CommandRules& rules, const std::vector<std::string>& arguments) {
    CommandArguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is an operand, and so is everything after "--". A word such as "-5" standing
        // by itself is looked up as an option, though it may be the value of one.
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            parsed.operands_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value" (the GNU form) is "--name value"; a single-dash argument has no such form.
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
        // For "--depth=deep" the sign is at index 7, which gives the name "--depth" and the value
        // "deep". Without a sign, npos makes substr take the whole argument.
        const std::string name = argument.substr(0, equals);
        const auto rule = std::find_if(rules.options.begin(), rules.options.end(),
                                       [&](const OptionRule& candidate) { return candidate.name == name; });
        if (rule == rules.options.end()) throw UsageError("unknown option " + shellQuoted(name));
        if (parsed.given_.contains(name) && !rule->repeated) throw UsageError(name + " is given more than once");
        // Making the entry is what records the option as given, even for a flag whose list stays
        // empty; has() and the required check look only for the entry. It must follow the
        // duplicate check above, which would otherwise always find it.
        auto& values = parsed.given_[name];
        if (rule->kind == OptionRule::Kind::flag) {
            if (equals != std::string::npos) throw UsageError(name + " takes no value");
            continue;
        }
        if (equals != std::string::npos) {
            const std::string attached = argument.substr(equals + 1);
            if (attached.empty()) throw UsageError(name + " needs a value (" + valueUsage(*rule) + ")");
            checkValue(*rule, attached);
            values.push_back(attached);
        } else {
            // A value that itself begins with "--" has to be attached, as in "--dir=--odd",
            // because in the separate form it is taken for the next option.
            if (i + 1 >= arguments.size() || looksLikeOption(arguments[i + 1])) {
                throw UsageError(name + " needs a value (" + valueUsage(*rule) + ")");
            }
            checkValue(*rule, arguments[i + 1]);
            values.push_back(arguments[++i]);
        }
        // A repeated option keeps taking arguments until one starts with "-". Operands that follow
        // such a list therefore need "--" in front of them, or they become values of the option.
        while (rule->repeated && i + 1 < arguments.size() && !arguments[i + 1].starts_with("-")) {
            checkValue(*rule, arguments[i + 1]);
            values.push_back(arguments[++i]);
        }
    }
    // Checked only after the whole line is read, as options may come in any order.
    for (const auto& rule : rules.options) {
        if (rule.required && !parsed.given_.contains(rule.name)) throw UsageError(rule.name + " is required");
    }
    return parsed;
}

std::string usageText(const CommandRules& rules) {
    std::string text = rules.operands;
    for (const auto& rule : rules.options) text += (text.empty() ? "" : " ") + ruleUsage(rule);
    return text;
}

bool CommandArguments::has(const std::string& name) const { return given_.contains(name); }

// Returns empty text for an option not given, for a flag, and for a value that was given as empty
// text; has() tells an absent option from the others. A repeated option yields its first value.
std::string CommandArguments::value(const std::string& name) const {
    const auto found = given_.find(name);
    return found == given_.end() || found->second.empty() ? std::string() : found->second.front();
}

std::vector<std::string> CommandArguments::values(const std::string& name) const {
    const auto found = given_.find(name);
    return found == given_.end() ? std::vector<std::string>{} : found->second;
}

// The result of wholeText is used without a test because checkValue accepted the same text during
// parsing. That holds only for an option declared with wholeNumberOption; decimal() depends on
// decimalOption in the same way.
long long CommandArguments::wholeNumber(const std::string& name, long long fallback) const {
    const std::string text = value(name);
    return text.empty() ? fallback : *wholeText<long long>(text);
}

double CommandArguments::decimal(const std::string& name, double fallback) const {
    const std::string text = value(name);
    return text.empty() ? fallback : *wholeText<double>(text);
}

// A second registration under the same name replaces the first. The constant true lets a
// file-level constant be initialised by the call, which makes it run before main.
bool registerCommand(std::string name, CommandRules rules, CommandFunction run) {
    commands()[std::move(name)] = Command{std::move(rules), std::move(run)};
    return true;
}

std::filesystem::path existingFolder(const std::string& text) {
    if (text.empty()) throw UsageError("a folder is required");
    auto folder = std::filesystem::absolute(text).lexically_normal();
    // "/tmp/work/" has an empty file name and becomes "/tmp/work", while "/" has no relative part
    // and stays. With the slash left on, the link test below would look at the link's target
    // instead of the link.
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path(); // "DIR/"
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) throw UsageError("no folder at " + shellQuoted(folder.native()));
    // As clamscan and jdupes do with a folder named on the command line; the walkers follow no
    // link below it.
    if (std::filesystem::is_symlink(folder, error)) folder = std::filesystem::canonical(folder, error);
    return folder;
}

CommandHome commandHome(const std::filesystem::path& folder) {
    // As CorvanePaths::currentUser() lays out the current user's home. The XDG folders this
    // process was given are that user's: for another home they count only inside it (HomeLayout).
    auto layout = HomeLayout::fromProcessEnvironment(folder);
    CorvanePaths paths(folder, layout);
    // The paths are built from the layout before it is moved from here; swapping the two steps
    // would hand CorvanePaths an emptied layout.
    return CommandHome{folder, std::move(layout), std::move(paths)};
}

std::filesystem::path existingHome(const std::string& text, const std::string& option) {
    const auto folder = existingFolder(text);
    // The root (however it is written or linked to) holds every user's files and the system's:
    // its ".local/share" is no one's store, and its "~/tmp" no one's findings.
    std::error_code error;
    if (std::filesystem::equivalent(folder, "/", error)) {
        throw UsageError(option + " " + shellQuoted(text) + " is the root of the file system, not a home folder");
    }
    return folder;
}

// The text is tested again although a rule may mark the option as required, since an option given
// with empty text still counts as given.
CommandHome requireHome(const CommandArguments& arguments, const std::string& name) {
    const std::string text = arguments.value(name);
    if (text.empty()) throw UsageError(name + " is required");
    return commandHome(existingHome(text, name));
}

void printJson(const nlohmann::json& value, int indent) {
    // Flushed, so that a command printing one line per event is read as it happens.
    errno = 0;
    // The replace handler puts U+FFFD in place of invalid UTF-8, where dump would by default
    // throw. An indent of -1 keeps the value on one line.
    std::cout << value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
    // Only the first failure is kept: the stream stays failed afterwards, so errno after a later
    // call need not have anything to do with the output.
    if (!std::cout && firstOutputError == 0) firstOutputError = errno != 0 ? errno : EIO;
}

// Writes the text as it is, with no line end added, and notes a failure in the same way as
// printJson.
void printText(std::string_view text) {
    errno = 0;
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cout.flush();
    if (!std::cout && firstOutputError == 0) firstOutputError = errno != 0 ? errno : EIO;
}

void reportUnreadable(const std::string& command, std::int64_t count, const std::string& firstPath) {
    if (count == 0) return;
    std::cerr << "corvane-bench " << command << ": cannot read " << shellQuoted(firstPath) << ": Permission denied";
    // The count includes the path already named, so a count of 3 adds "(and 2 more folder(s) or
    // file(s))".
    if (count > 1) std::cerr << " (and " << count - 1 << " more folder(s) or file(s))";
    std::cerr << "\n";
}

// Prints one line for each path in the tally and returns how many there were, so the caller can
// let that decide its status.
std::size_t reportUnreadable(const std::string& command, const FileSystemUtilities::UnreadableTally& unreadable) {
    const auto paths = unreadable.paths();
    for (const auto& path : paths) {
        std::cerr << "corvane-bench " << command << ": cannot read " << shellQuoted(path) << ": Permission denied\n";
    }
    return paths.size();
}

std::string terminalMessage(const std::exception& error) {
    std::string message = error.what();
    if (const auto* file = dynamic_cast<const FileOperationError*>(&error)) {
        // This must match how the message writes the path, in plain double quotes; if it is not
        // found, the message keeps its wording. The swap comes before control characters are
        // hidden, because afterwards a path containing one might no longer match.
        const std::string written = "\"" + file->path().native() + "\"";
        if (const auto at = message.find(written); at != std::string::npos) {
            message.replace(at, written.size(), shellQuoted(file->path().native()));
        }
    }
    return withControlsHidden(message);
}

namespace {

bool reportFailedStoreWrites(const std::string& command) {
    const auto failed = StoreFile::failedWrites();
    for (const auto& store : failed) {
        std::cerr << "corvane-bench " << command << ": cannot write the store " << shellQuoted(store.file.native()) << ": "
                  << store.reason << "\n";
    }
    return !failed.empty();
}

} // namespace

} // namespace corvane::bench

int main(int argc, char** argv) {
    using namespace corvane::bench;
    if (argc < 2) {
        printCommandList(std::cerr);
        return 2;
    }
    const std::string name = argv[1];
    if (isHelp(name)) {
        printCommandList(std::cout);
        return outputWritten("") ? 0 : 1;
    }
    const auto it = commands().find(name);
    if (it == commands().end()) {
        std::cerr << "corvane-bench: unknown command " << corvane::shellQuoted(name) << "\n";
        printCommandList(std::cerr);
        return 2;
    }
    const Command& command = it->second;
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    const auto usage = [&](std::ostream& out) { out << "usage: corvane-bench " << name << " " << usageText(command.rules) << "\n"; };

    // Help is looked for only before "--", so "widget -- --help" passes --help on as an operand.
    // When nothing is found, find_if returns the place of "--", not the end, which is why the test
    // below compares with that. Help wins over any wrong option beside it, as nothing is parsed
    // yet.
    const auto helpAt = std::find_if(arguments.begin(), std::find(arguments.begin(), arguments.end(), "--"), isHelp);
    if (helpAt != std::find(arguments.begin(), arguments.end(), "--")) {
        usage(std::cout);
        if (!command.rules.about.empty()) std::cout << "\n" << command.rules.about << "\n";
        return outputWritten(name) ? 0 : 1;
    }
    // Has to come before the command opens any file, or that file could land on a closed standard
    // descriptor.
    if (!standardStreamsUsable()) {
        std::cerr << "corvane-bench " << name << ": standard output is closed\n";
        return 1;
    }
    int status = 1;
    try {
        const auto parsed = parseCommandArguments(command.rules, arguments);
        // Temporary folders a killed run of any of our programs left behind go once the call is
        // known to be right, before the command makes its own.
        corvane::removeAbandonedTemporaryFolders();
        status = command.run(parsed);
    } catch (const UsageError& error) {
        // This handler must stand before the general one, which would also match a UsageError and
        // lose the usage text and the status 2.
        std::cerr << "corvane-bench " << name << ": " << terminalMessage(error) << "\n";
        usage(std::cerr);
        return 2;
    } catch (const std::exception& error) {
        // Does not return, so stores that could not be written are still reported after a command
        // has thrown.
        std::cerr << "corvane-bench " << name << ": " << terminalMessage(error) << "\n";
        status = 1;
    }
    // What the command printed stays true; a store it could not keep is still a failure.
    if (reportFailedStoreWrites(name) && status == 0) status = 1;
    if (!outputWritten(name)) return status == 0 ? 1 : status;
    return status;
}
