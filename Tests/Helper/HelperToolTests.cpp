// Starts the built CorvaneHelper and reads the property lists out of its sections.

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <filesystem>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/JsonSupport.hpp"
#include "CorvaneCore/Foundation/UniqueFileDescriptor.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperEmbeddedDocuments.hpp"
#include "CorvaneCore/Helper/PrivilegedHelperInstallPlanner.hpp"
#include "CorvaneCore/Platform/PropertyListReader.hpp"
#include "Support/ScopedEnvironment.hpp"
#include "Support/TempDir.hpp"

// POSIX leaves this declaration to the program. The runner copies the variables from here for the
// child process.
extern char** environ;

namespace corvane {
namespace {

using testing::TempDir;

// Compared byte for byte with the tool's output under the "macos" layout, so any change of wording
// or spacing in the tool needs the same change here.
constexpr const char* kHelperToolHelp =
    "CorvaneHelper\n"
    "\n"
    "Debug builds read a PrivilegedHelperExecutionRequest JSON envelope from stdin or --request <path>.\n"
    "Release builds fail closed unless invoked through the signed XPC/SMJobBless client path.\n"
    "Every accepted request is validated through PrivilegedHelperPolicy before dry-running or executing.\n"
    "\n"
    "Options:\n"
    "  --request <path>  Read request JSON from a file instead of stdin.\n"
    "  --compact         Emit compact JSON.\n"
    "  --help            Show this help.\n";

constexpr const char* kHelperToolRefusal =
    "Release CorvaneHelper does not accept JSON stdin or --request transport. Use the signed XPC/SMJobBless client "
    "path.";

// An envelope a client might send, waiting in the tool's standard input.
constexpr const char* kHelperToolPendingInput =
    R"({"request":{"operation":"removeFileSystemItem","requestedAt":"2030-03-17T17:46:30Z"},"dryRun":false})";

// An unset and an empty variable are treated alike. The exception makes the calling test fail with
// a clear reason, where an empty path would only give a failed start.
std::string helperToolPath() {
    const char* path = std::getenv("CORVANE_HELPER_EXECUTABLE");
    if (path == nullptr || *path == '\0') throw std::runtime_error("CORVANE_HELPER_EXECUTABLE is not set");
    return path;
}

// Binary mode keeps each byte, which the ELF reading needs. A file that cannot be opened gives an
// empty string, not an error.
std::string helperToolFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The exit status stays at -1 when the tool was ended by a signal, so it can't be mistaken for one
// of its own exit codes.
struct HelperToolRun {
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
    std::string inputLeftUnread;  // what was still in the standard-input pipe after the tool ended
};

constexpr const char* kHelperToolDesktopHelp =
    "CorvaneHelper\n"
    "\n"
    "This build carries no request transport: it answers this help and refuses every other start.\n"
    "It reads no standard input and no request file, and runs no privileged operation.\n"
    "\n"
    "Options:\n"
    "  -h, --help        Show this help.\n";

constexpr const char* kHelperToolDesktopRefusal =
    "CorvaneHelper takes no requests in this build: it answers --help (or -h) and refuses everything else.";

// How the tool is started: its home layout ("macos" keeps the platform's texts, none is this
// desktop's) and where its standard output goes (a file of the run by default).
struct HelperToolStart {
    // A null layout leaves CORVANE_HOME_LAYOUT out of the child's environment altogether, even
    // when the test process has it set.
    const char* layout = "macos";
    std::string standardOutput;
};

// Runs the tool with `arguments`; its standard input is a pipe that holds a pending envelope and
// stays open (never at end of file) for the whole run.
HelperToolRun runHelperTool(const std::vector<std::string>& arguments, const HelperToolStart& start = {}) {
    TempDir outputs;
    const std::string outPath = start.standardOutput.empty() ? (outputs.path() / "stdout").string() : start.standardOutput;
    const std::string errPath = (outputs.path() / "stderr").string();
    int input[2];
    // Close-on-exec keeps both original pipe ends out of the child. It gets only the copy made by
    // dup2 below, which does not carry the flag, so it never holds a write end itself.
    if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    UniqueFileDescriptor inputRead(input[0]);
    UniqueFileDescriptor inputWrite(input[1]);
    const std::string pending = kHelperToolPendingInput;
    // Written before the tool starts. The envelope is far smaller than a pipe's buffer, so the
    // write does not block although nobody is reading yet.
    if (::write(inputWrite.get(), pending.data(), pending.size()) != static_cast<ssize_t>(pending.size())) {
        throw std::runtime_error("could not fill the input pipe");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard input and inputRead are the same pipe. Whatever the tool consumes is
    // therefore gone when the parent reads the rest at the end.
    posix_spawn_file_actions_adddup2(&actions, inputRead.get(), STDIN_FILENO);
    // Output goes to files and not to pipes, so the tool can't block on a full pipe while the
    // parent sits in waitpid.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = helperToolPath();
    // The argument array needs writable char pointers, so they point into these copies. The copies
    // must stay alive and unchanged until the spawn call has returned.
    std::vector<std::string> argumentCopies = arguments;
    std::vector<char*> argv{program.data()};
    for (auto& argument : argumentCopies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The strings are all collected before any pointer into them is taken. Growing the vector
    // afterwards could move them and leave envp dangling.
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        // An inherited layout is dropped first. Otherwise the child could see the variable twice,
        // or see one where the test asked for none.
        if (!std::string_view(*variable).starts_with("CORVANE_HOME_LAYOUT=")) environment.emplace_back(*variable);
    }
    if (start.layout) environment.push_back(std::string("CORVANE_HOME_LAYOUT=") + start.layout);
    std::vector<char*> envp;
    for (auto& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number directly, so the result is tested here without errno.
    // The program is started by its path, with no search through PATH.
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("could not start " + program);
    int status = 0;
    ::waitpid(pid, &status, 0);

    HelperToolRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read back only when it is this run's own file. A target such as /dev/full would deliver zero
    // bytes without end.
    if (start.standardOutput.empty()) run.standardOutput = helperToolFileText(outPath);
    run.standardError = helperToolFileText(errPath);
    // The parent's write end must be closed before the loop below. While it is open, a read from
    // the drained pipe would wait forever and not report end of file.
    inputWrite.reset();
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(inputRead.get(), buffer, sizeof buffer)) > 0) run.inputLeftUnread.append(buffer, count);
    return run;
}

TEST(HelperTool, RefusesEveryStartThatIsNotAHelpRequest) {
    // Besides the plain refusals, the list holds near misses of the help option: wrong case, a
    // single dash, an attached value, a missing dash and a trailing space. Each shows that the
    // option is matched as a whole.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"--compact"},
        {"--HELP"},
        {"-help"},
        {"--help=1"},
        {"-H"},
        {"help"},
        {"--help "},
        {"--request", "/tmp/request.json"},
        {"--request", "-"},
    };
    for (const auto& arguments : refused) {
        std::string shown;
        // The brackets make a trailing space visible in a failure message, and keep two arguments
        // apart from one that contains a space.
        for (const auto& argument : arguments) shown += "[" + argument + "]";
        const auto run = runHelperTool(arguments);
        EXPECT_EQ(run.exitStatus, 2) << shown;
        EXPECT_EQ(run.standardOutput, "") << shown;
        // The complete envelope is still in the pipe, so the tool refused without consuming a
        // single byte of it.
        EXPECT_EQ(run.inputLeftUnread, kHelperToolPendingInput) << shown;
        // Asserted before parsing, because the parser would throw on an empty or cut-off text and
        // hide what the tool really wrote.
        ASSERT_TRUE(run.standardError.ends_with("}\n")) << shown << run.standardError;
        const Json refusal = Json::parse(run.standardError);
        EXPECT_EQ(refusal, (Json{{"error", kHelperToolRefusal}})) << shown;
        // Pretty-printed: the object spans lines.
        EXPECT_TRUE(run.standardError.starts_with("{\n")) << shown;
    }
}

TEST(HelperTool, AnswersTheHelpOptionAnywhereAmongTheArguments) {
    // Help wins over everything beside it: after an option, after an option with its value, and
    // before one that is unknown.
    const std::vector<std::vector<std::string>> help = {
        {"--help"},
        {"-h"},
        {"--compact", "--help"},
        {"--request", "/tmp/request.json", "-h"},
        {"-h", "--help", "--unknown"},
    };
    for (const auto& arguments : help) {
        const auto run = runHelperTool(arguments);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.standardOutput, kHelperToolHelp);
        EXPECT_EQ(run.standardError, "");
        EXPECT_EQ(run.inputLeftUnread, kHelperToolPendingInput);
    }
}

// Here the help and the refusals name only what the tool does, and what it was given that it does
// not know.
TEST(HelperTool, OnThisDesktopNamesOnlyWhatItDoesAndAnUnknownOptionAsUnknown) {
    // The null layout selects the desktop texts, and the empty output path keeps standard output
    // in the run's own file.
    const HelperToolStart desktop{nullptr, {}};
    const auto help = runHelperTool({"--compact", "-h"}, desktop);
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.standardOutput, kHelperToolDesktopHelp);
    EXPECT_EQ(help.standardError, "");
    // Words of the other layout's help. None may appear here, since this build offers no such
    // transport or option.
    for (const auto* word : {"--request", "--compact", "XPC", "SMJobBless", "stdin"}) {
        EXPECT_EQ(help.standardOutput.find(word), std::string::npos) << word;
    }

    const std::string refusal = kHelperToolDesktopRefusal;
    // The first argument decides the message: one that starts with a dash is an unknown option,
    // any other an unexpected argument. So {"help", "--bogus"} names only 'help', and the path
    // after --request is not mentioned. In the quoted forms the bytes appear in octal: 0xff as
    // \377, 0xfe as \376 and the escape 0x1b as \033.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{}, refusal},
        {{"--bogus"}, "Unknown option '--bogus'. " + refusal},
        {{"--help=1"}, "Unknown option '--help=1'. " + refusal},
        {{"--compact"}, "Unknown option '--compact'. " + refusal},
        {{"--request", "/tmp/request.json"}, "Unknown option '--request'. " + refusal},
        {{"help", "--bogus"}, "Unexpected argument 'help'. " + refusal},
        // Bytes that are not UTF-8, and a terminal's escape, are named quoted, never lost or obeyed.
        {{"\xff\xfe"}, "Unexpected argument ''$'\\377\\376'. " + refusal},
        {{"x\x1b]0;pwned\a"}, "Unexpected argument 'x'$'\\033'']0;pwned'$'\\a'. " + refusal},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += "[" + argument + "]";
        const auto run = runHelperTool(c.arguments, desktop);
        EXPECT_EQ(run.exitStatus, 2) << shown;
        EXPECT_EQ(run.standardOutput, "") << shown;
        EXPECT_EQ(run.inputLeftUnread, kHelperToolPendingInput) << shown;
        ASSERT_TRUE(run.standardError.ends_with("}\n")) << shown << run.standardError;
        EXPECT_EQ(Json::parse(run.standardError), (Json{{"error", c.error}})) << shown;
    }
}

// The tool does nothing before it has read its arguments: however it is started, it leaves the
// system's temporary folder alone, even a folder there that a program of ours left behind.
TEST(HelperTool, TouchesNothingBeforeItHasReadItsArguments) {
    TempDir temporary;
    const auto left = temporary / "CorvaneArchiveScans-abc123";
    std::filesystem::create_directory(left);
    testing::ScopedEnvironment environment;
    // Set before the runs, because runHelperTool copies the environment of this process at each
    // start. The tool then sees the folder with the leftover as its temporary folder.
    environment.set("TMPDIR", temporary.path().c_str());
    // Covers refused starts as well as a help request, since both paths must leave the folder in
    // place.
    for (const auto& arguments : std::vector<std::vector<std::string>>{{}, {"--compact"}, {"--request", "r.json"}, {"-h"}}) {
        const HelperToolStart desktop{nullptr, {}};
        (void)runHelperTool(arguments, desktop);
        EXPECT_TRUE(std::filesystem::exists(left)) << arguments.size();
    }
}

// A help nobody received is no success, in either layout.
TEST(HelperTool, AHelpThatCouldNotBeWrittenEndsWithAFailure) {
    // The cast gives both entries the type const char*. A bare nullptr has a type of its own, and
    // the loop's list could not be deduced.
    for (const char* layout : {"macos", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(layout ? layout : "freedesktop");
        // /dev/full can be opened but fails each write as if the disk were full, which is where
        // the "No space left on device" below comes from. The expected status is 1, apart from the
        // 2 of a refusal.
        const auto run = runHelperTool({"--help"}, HelperToolStart{layout, "/dev/full"});
        EXPECT_EQ(run.exitStatus, 1);
        EXPECT_EQ(run.standardError, "CorvaneHelper could not write its help: No space left on device.\n");
        EXPECT_EQ(run.inputLeftUnread, kHelperToolPendingInput);
    }
}

// The flags are kept beside the bytes so that a test can also check how the section is mapped into
// memory.
struct ElfSection {
    std::string bytes;
    std::uint64_t flags = 0;
};

// The named section of a 64-bit ELF file; nothing when it has none.
std::optional<ElfSection> elfSection(const std::string& image, const std::string& name) {
    // The size is tested first, so the magic and class bytes and the whole header can be read
    // without leaving the image.
    if (image.size() < sizeof(Elf64_Ehdr) || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0 ||
        image[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error("not a 64-bit ELF file");
    }
    Elf64_Ehdr header;
    // Copied into a struct, since the string's buffer need not have the alignment an Elf64_Ehdr
    // requires.
    std::memcpy(&header, image.data(), sizeof header);
    const auto sectionAt = [&](std::size_t index) {
        Elf64_Shdr section;
        // The step between entries comes from the header. With a table at 1000 and entries of 64
        // bytes, entry 2 starts at 1128.
        const std::size_t offset = header.e_shoff + index * header.e_shentsize;
        if (offset + sizeof section > image.size()) throw std::runtime_error("section table out of range");
        std::memcpy(&section, image.data() + offset, sizeof section);
        return section;
    };
    // Section headers hold no names, only offsets into this string table, so it has to be found
    // before the search can compare anything.
    const Elf64_Shdr names = sectionAt(header.e_shstrndx);
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        const Elf64_Shdr section = sectionAt(index);
        const char* sectionName = image.data() + names.sh_offset + section.sh_name;
        // The stored name ends at its zero byte, so this compares whole names: "__info_plist" does
        // not match a longer name that begins the same way.
        if (name != sectionName) continue;
        if (section.sh_offset + section.sh_size > image.size()) throw std::runtime_error("section out of range");
        return ElfSection{image.substr(section.sh_offset, section.sh_size), section.sh_flags};
    }
    return std::nullopt;
}

TEST(HelperTool, CarriesBothPropertyListsInReadOnlySections) {
    const std::string image = helperToolFileText(helperToolPath());
    const auto info = elfSection(image, "__info_plist");
    const auto launchd = elfSection(image, "__launchd_plist");
    ASSERT_TRUE(info);
    ASSERT_TRUE(launchd);
    for (const auto* section : {&*info, &*launchd}) {
        // SHF_ALLOC means the section is loaded with the running program and is not just data in
        // the file. Without SHF_WRITE it is mapped read-only.
        EXPECT_TRUE(section->flags & SHF_ALLOC);
        EXPECT_FALSE(section->flags & SHF_WRITE);
        // Neither a string terminator nor zero padding may be stored with the text. Either would
        // also break the exact comparison with the writer's output below.
        EXPECT_EQ(section->bytes.find('\0'), std::string::npos);
    }
    EXPECT_EQ(info->bytes, PropertyListWriter::xml(PrivilegedHelperEmbeddedDocuments::infoPropertyList()));
    EXPECT_EQ(launchd->bytes, PropertyListWriter::xml(PrivilegedHelperEmbeddedDocuments::launchdPropertyList()));

    // The job the tool carries has the keys and values of the repair flow's plan.
    const auto plan = PrivilegedHelperInstallPlanner::standard().plan(std::filesystem::path(helperToolPath()), std::nullopt,
                                                                      std::nullopt, std::nullopt, false, false,
                                                                      std::nullopt);
    ASSERT_TRUE(plan.launchDaemonPlistXML);
    const auto carried = PropertyListReader::parse(launchd->bytes);
    ASSERT_TRUE(carried);
    // Compared as parsed values, so differences in the layout of the two XML texts do not count,
    // only keys and values.
    EXPECT_EQ(*carried, *PropertyListReader::parse(*plan.launchDaemonPlistXML));

    const auto infoValue = PropertyListReader::parse(info->bytes);
    ASSERT_TRUE(infoValue);
    EXPECT_EQ(*infoValue->member("CFBundleIdentifier")->string(), "com.brellix.helper");
    const auto* clients = infoValue->member("SMAuthorizedClients")->array();
    ASSERT_TRUE(clients);
    // Exactly one client is expected, so an added second requirement fails here even when the
    // first is unchanged.
    ASSERT_EQ(clients->size(), 1u);
    EXPECT_EQ(*(*clients)[0].string(),
              "anchor apple generic and certificate leaf[subject.OU] = \"A1B2C3D4E5\" and identifier \"com.brellix.app\"");
}

} // namespace
} // namespace corvane
