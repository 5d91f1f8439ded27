// The privileged helper tool. It carries no request transport: it answers its help option and
// refuses every other way of being started, the way launchd starts it ("--compact") included. It
// never reads standard input, opens no file, listens for nothing and runs no privileged operation.
// Its information property list and launchd job description sit in read-only sections of the
// executable for the platform's installer; the tool never reads them.
//
// The macOS layout keeps the texts of the tool as the platform's release names them (a debug
// transport, a signed client path). Here no such transport or client exists, so under the
// freedesktop layout the help and the refusals say only what the program does: it answers its help
// and refuses everything else, naming an option it does not know as unknown. A help that could not
// be written (a full disk, a closed output) ends with status 1, never as a success.
//
// It does nothing before it has read its arguments, and nothing after but answer them: it makes
// no temporary folder, so it has none of its own or of other programs to clean up, and the system's
// temporary folder is never opened. A refused argument is named as the GNU tools name one, quoted,
// so that any bytes it holds (an escape sequence, bytes that are not UTF-8) are shown, not obeyed.

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "CorvaneCore/Foundation/HomeLayout.hpp"
#include "CorvaneCore/Foundation/ShellQuoting.hpp"
#include "CorvaneHelper/EmbeddedPropertyLists.hpp"

namespace {

namespace embedded = corvane::HelperEmbeddedPropertyLists;

[[gnu::used, gnu::retain, gnu::section("__info_plist")]] constexpr auto helperInfoPlist =
    embedded::bytesOf<embedded::infoPlistText>();
[[gnu::used, gnu::retain, gnu::section("__launchd_plist")]] constexpr auto helperLaunchdPlist =
    embedded::bytesOf<embedded::launchdPlistText>();

constexpr std::string_view helperHelpText =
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

constexpr std::string_view helperRefusalText =
    "Release CorvaneHelper does not accept JSON stdin or --request transport. Use the signed XPC/SMJobBless client "
    "path.";

constexpr std::string_view helperDesktopHelpText =
    "CorvaneHelper\n"
    "\n"
    "This build carries no request transport: it answers this help and refuses every other start.\n"
    "It reads no standard input and no request file, and runs no privileged operation.\n"
    "\n"
    "Options:\n"
    "  -h, --help        Show this help.\n";

constexpr std::string_view helperDesktopRefusalText =
    "CorvaneHelper takes no requests in this build: it answers --help (or -h) and refuses everything else.";

// The refusal object written to standard error.
struct HelperErrorResponse {
    std::string error;
};

void to_json(nlohmann::json& json, const HelperErrorResponse& response) { json = {{"error", response.error}}; }

bool isHelpOption(std::string_view argument) { return argument == "--help" || argument == "-h"; }

// Every byte, or false with errno set by the write that failed.
bool writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Under the freedesktop layout: what was refused, the first argument the tool does not know named
// as such (an option as an unknown option, anything else as an unexpected argument).
std::string desktopRefusal(int argc, char** argv) {
    if (argc < 2) return std::string(helperDesktopRefusalText);
    const std::string_view first(argv[1]);
    const std::string kind = first.starts_with('-') ? "Unknown option " : "Unexpected argument ";
    return kind + corvane::shellQuoted(first) + ". " + std::string(helperDesktopRefusalText);
}

// The refusal in one write and its line feed in a second, then exit status 2 at once; nothing is
// written when the object cannot be encoded.
[[noreturn]] void refuse(const std::string& text) {
    try {
        const std::string encoded = nlohmann::json(HelperErrorResponse{text}).dump(2);
        [[maybe_unused]] const ssize_t object = ::write(STDERR_FILENO, encoded.data(), encoded.size());
        [[maybe_unused]] const ssize_t lineFeed = ::write(STDERR_FILENO, "\n", 1);
    } catch (...) {
    }
    ::_exit(2);
}

} // namespace

int main(int argc, char** argv) {
    const bool desktop = corvane::HomeLayout::processKind() == corvane::HomeLayoutKind::freedesktop;
    for (int index = 1; index < argc; ++index) {
        if (isHelpOption(argv[index])) {
            if (writeAll(STDOUT_FILENO, desktop ? helperDesktopHelpText : helperHelpText)) return 0;
            const std::string problem =
                std::string("CorvaneHelper could not write its help: ") + std::strerror(errno) + ".\n";
            (void)writeAll(STDERR_FILENO, problem);
            return 1;
        }
    }
    refuse(desktop ? desktopRefusal(argc, argv) : std::string(helperRefusalText));
}
