// corvane-bench cloud-fetch URL [--max-bytes N] [--timeout S] [--ca FILE] [--method M]
//
// One request through the cloud connectors' HTTPS transport, with its policy (https only, or
// plain http on the loopback host; no redirect followed; the byte cap held while the body
// streams; connection and silences bounded by the time-out). JSON on stdout: the response's
// status, lower-cased headers and body length, or the error text the cloud screens would show.
// Exit status 0 when a response arrived (whatever its status), 1 on an error, 2 for bad arguments.

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Cloud/CloudHTTPTransport.hpp"

namespace corvane::bench {
namespace {

int cloudFetchUsage(const std::string& problem) {
    std::cerr << "cloud-fetch: " << problem << "\n"
              << "usage: corvane-bench cloud-fetch URL [--max-bytes N] [--timeout S] [--ca FILE] [--method M]\n";
    return 2;
}

int runCloudFetchCommand(const std::vector<std::string>& arguments) {
    const auto positional = positionalArguments(arguments);
    if (positional.size() != 1) return cloudFetchUsage("one URL is required.");
    std::int64_t maximumBytes = URLSessionCloudHTTPTransport::defaultMaximumResponseBytes;
    double timeoutSeconds = URLSessionCloudHTTPTransport::defaultTimeoutSeconds;
    try {
        if (const auto text = optionValue(arguments, "--max-bytes"); !text.empty()) maximumBytes = std::stoll(text);
        if (const auto text = optionValue(arguments, "--timeout"); !text.empty()) timeoutSeconds = std::stod(text);
    } catch (const std::exception&) {
        return cloudFetchUsage("--max-bytes takes a whole number and --timeout a number of seconds.");
    }
    HttpsSessionConfiguration session;
    if (const auto ca = optionValue(arguments, "--ca"); !ca.empty()) session.certificateAuthorityFile = ca;
    const auto method = optionValue(arguments, "--method");

    URLSessionCloudHTTPTransport transport(timeoutSeconds, maximumBytes, session);
    nlohmann::json output{{"url", positional.front()}};
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    try {
        const auto response =
            transport.send(CloudHTTPRequest{positional.front(), method.empty() ? "GET" : method, {}, std::nullopt});
        output["statusCode"] = response.statusCode;
        output["headers"] = response.headers;
        output["bodyLength"] = response.body.size();
    } catch (const std::exception& error) {
        output["error"] = error.what();
        status = 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    printJson(output);
    std::cerr << "cloud-fetch: " << elapsed.count() << " s\n";
    return status;
}

const bool cloudFetchRegistered = registerCommand("cloud-fetch", "URL [--max-bytes N] [--timeout S] [--ca FILE]",
                                                  runCloudFetchCommand);

} // namespace
} // namespace corvane::bench
