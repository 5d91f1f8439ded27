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

int runCloudFetchCommand(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    if (positional.size() != 1) throw UsageError("one URL is required");
    const std::int64_t maximumBytes =
        arguments.wholeNumber("--max-bytes", URLSessionCloudHTTPTransport::defaultMaximumResponseBytes);
    const double timeoutSeconds = arguments.decimal("--timeout", URLSessionCloudHTTPTransport::defaultTimeoutSeconds);
    HttpsSessionConfiguration session;
    if (const auto ca = arguments.value("--ca"); !ca.empty()) session.certificateAuthorityFile = ca;
    const auto method = arguments.value("--method");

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

const bool cloudFetchRegistered = registerCommand(
    "cloud-fetch", {"URL", {maxBytesOption(), timeoutOption(), caOption(), textOption("--method", "M")}}, runCloudFetchCommand);

} // namespace
} // namespace corvane::bench
