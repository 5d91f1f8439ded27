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

int accountUsage(const std::string& problem) {
    std::cerr << "account: " << problem << "\n"
              << "usage: corvane-bench account --email E --code C [--ca FILE] [--support-dir DIR] [--max-bytes N] "
                 "[--allow-remote]\n";
    return 2;
}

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

int runAccountCommand(const std::vector<std::string>& arguments) {
    const std::string email = optionValue(arguments, "--email");
    const std::string code = optionValue(arguments, "--code");
    if (email.empty() || code.empty()) return accountUsage("--email and --code are required.");
    const bool allowRemote = std::find(arguments.begin(), arguments.end(), "--allow-remote") != arguments.end();

    std::int64_t maximumBytes = kAccountBackendMaximumResponseBytes;
    if (const auto text = optionValue(arguments, "--max-bytes"); !text.empty()) {
        try {
            maximumBytes = std::stoll(text);
        } catch (const std::exception&) {
            return accountUsage("--max-bytes takes a whole number.");
        }
    }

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
    if (const auto ca = optionValue(arguments, "--ca"); !ca.empty()) session.certificateAuthorityFile = ca;
    if (!allowRemote) session.proxy = ""; // the loopback backend is never reached through a proxy

    AccountScratchFolder scratch;
    std::filesystem::path supportFolder = optionValue(arguments, "--support-dir");
    if (supportFolder.empty()) supportFolder = scratch.path();
    if (supportFolder.empty()) return accountUsage("no folder for the record could be made.");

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
    "account", "--email E --code C [--ca FILE] [--support-dir DIR] [--max-bytes N] [--allow-remote]", runAccountCommand);

} // namespace
} // namespace corvane::bench
