// corvane-bench account --email E --code C [--ca FILE] [--support-dir DIR] [--max-bytes N] [--allow-remote]
//
// Runs the account's three steps against the backend that CORVANE_BACKEND_BASE_URL and
// CORVANE_BACKEND_ALLOWED_HOSTS name: sign-in, the account-data deletion request, sign-out. The
// access token lives in memory only and is never printed. The record file is written in
// DIR/account-session.json (default: a temporary folder removed afterwards, so a run never
// touches the user's own sign-in). A backend other than 127.0.0.1 is refused unless
// --allow-remote is given.
//
// JSON on stdout: the environment, then each step with its record (or the request it sent) or
// its error text. Exit status 0 only when every step succeeded; 2 for bad arguments.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Backend/AccountSessionService.hpp"
#include "CorvaneCore/Backend/HTTPSBackendTransport.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"

namespace corvane::bench {
namespace {

// A temporary folder for the record when none is given, removed when the run ends.
class AccountScratchFolder {
public:
    AccountScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-account-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~AccountScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    AccountScratchFolder(const AccountScratchFolder&) = delete;
    AccountScratchFolder& operator=(const AccountScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs one step and adds {"step", "record"|"request"|"error"} to the output; true on success.
template <typename Step>
bool runAccountStep(nlohmann::json& steps, const char* name, const char* resultKey, Step&& step) {
    nlohmann::json entry{{"step", name}};
    bool succeeded = false;
    try {
        entry[resultKey] = step();
        succeeded = true;
    } catch (const std::exception& error) {
        entry["error"] = error.what();
    }
    steps.push_back(std::move(entry));
    return succeeded;
}

int runAccountCommand(const CommandArguments& arguments) {
    const std::string email = arguments.value("--email");
    const std::string code = arguments.value("--code");
    const bool allowRemote = arguments.has("--allow-remote");

    const std::int64_t maximumBytes = arguments.wholeNumber("--max-bytes", kAccountBackendMaximumResponseBytes);

    nlohmann::json output;
    BackendEnvironment environment;
    try {
        environment = BackendEnvironment::fromEnvironment(processEnvironmentVariables());
    } catch (const std::exception& error) {
        output["error"] = error.what();
        printJson(output);
        return 1;
    }
    output["environment"] = environment;
    const std::string host = asciiLowercased(environment.baseURL.host().value_or(""));
    if (host != "127.0.0.1" && !allowRemote) {
        output["error"] = "The backend host " + host + " is not 127.0.0.1; pass --allow-remote to contact it.";
        printJson(output);
        return 1;
    }

    HttpsSessionConfiguration session;
    if (const auto ca = arguments.value("--ca"); !ca.empty()) session.certificateAuthorityFile = ca;
    if (!allowRemote) session.proxy = ""; // the loopback backend is never reached through a proxy

    AccountScratchFolder scratch;
    std::filesystem::path supportFolder = arguments.value("--support-dir");
    if (supportFolder.empty()) supportFolder = scratch.path();
    if (supportFolder.empty()) {
        std::cerr << "corvane-bench account: no folder for the record could be made\n";
        return 1;
    }

    auto tokens = std::make_shared<InMemoryTokenStore>();
    const AccountBackendClient client{
        BackendRequestFactory{"v1"},
        std::make_shared<HTTPSBackendTransport>(environment, kAccountBackendTimeoutSeconds, maximumBytes, session),
        tokens};
    const AccountSessionService service{supportFolder / "account-session.json", client, tokens};

    nlohmann::json steps = nlohmann::json::array();
    bool succeeded = runAccountStep(steps, "signIn", "record", [&] { return nlohmann::json(service.signIn(email, code)); });
    succeeded = runAccountStep(steps, "requestAccountDataDeletion", "request",
                               [&] { return nlohmann::json(service.requestAccountDataDeletion()); }) && succeeded;
    succeeded = runAccountStep(steps, "signOut", "record", [&] { return nlohmann::json(service.signOut()); }) && succeeded;
    output["steps"] = std::move(steps);
    output["succeeded"] = succeeded;
    printJson(output);
    return succeeded ? 0 : 1;
}

const bool accountRegistered = registerCommand(
    "account",
    {"",
     {required(textOption("--email", "E")), required(textOption("--code", "C")), caOption(),
      textOption("--support-dir", "DIR"), maxBytesOption(), flagOption("--allow-remote")}},
    runAccountCommand);

} // namespace
} // namespace corvane::bench
