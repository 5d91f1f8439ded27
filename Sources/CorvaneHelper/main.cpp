// The privileged helper tool. It carries no request transport: it answers its help option and
// refuses every other way of being started, the way launchd starts it ("--compact") included. It
// never reads standard input, opens no file, listens for nothing and runs no privileged operation.
// Its information property list and launchd job description sit in read-only sections of the
// executable for the platform's installer; the tool never reads them.

#include <array>
#include <string>
#include <string_view>

#include <unistd.h>

#include <nlohmann/json.hpp>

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

// The refusal object written to standard error.
struct HelperErrorResponse {
    std::string error;
};

void to_json(nlohmann::json& json, const HelperErrorResponse& response) { json = {{"error", response.error}}; }

bool isHelpOption(std::string_view argument) { return argument == "--help" || argument == "-h"; }

void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The refusal in one write and its line feed in a second, then exit status 2 at once; nothing is
// written when the object cannot be encoded.
[[noreturn]] void refuse() {
    try {
        const std::string encoded = nlohmann::json(HelperErrorResponse{std::string(helperRefusalText)}).dump(2);
        [[maybe_unused]] const ssize_t object = ::write(STDERR_FILENO, encoded.data(), encoded.size());
        [[maybe_unused]] const ssize_t lineFeed = ::write(STDERR_FILENO, "\n", 1);
    } catch (...) {
    }
    ::_exit(2);
}

} // namespace

int main(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (isHelpOption(argv[index])) {
            writeAll(STDOUT_FILENO, helperHelpText);
            return 0;
        }
    }
    refuse();
}
