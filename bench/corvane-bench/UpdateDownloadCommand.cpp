// corvane-bench update-download URL DIR [--max-bytes N] [--ca PEM] [--allow-host H]
//
// Downloads an update package the way the update installer does (HTTPS only, redirects only to
// the same host, the cap held while streaming, one 600-s time-out) into DIR as "package.<kind>".
// With --allow-host, an address on another host is refused before anything is sent. Prints the
// stored file and its size, or the error, as JSON. Exit 0 when stored, 1 on an error, 2 for bad
// arguments.

#include <chrono>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Apps/AppUpdateDownloadTransport.hpp"
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"
#include "CorvaneCore/Foundation/AsciiText.hpp"
#include "CorvaneCore/Safety/WebAddress.hpp"

namespace corvane::bench {
namespace {

int runUpdateDownloadCommand(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    if (positional.size() != 2) throw UsageError("an address and a folder are required");
    const std::int64_t maximumBytes = arguments.wholeNumber("--max-bytes", AppUpdateInstaller::standardMaximumPackageBytes);
    nlohmann::json output{{"url", positional[0]}};
    if (const auto allowed = arguments.value("--allow-host"); !allowed.empty()) {
        const auto address = WebAddress::parse(positional[0]);
        if (!address || !address->host() || asciiLowercased(*address->host()) != asciiLowercased(allowed)) {
            output["error"] = "the address is not on the allowed host.";
            printJson(output);
            return 1;
        }
    }
    HttpsSessionConfiguration session;
    if (const auto ca = arguments.value("--ca"); !ca.empty()) session.certificateAuthorityFile = ca;
    const HttpsAppUpdateTransport transport(session);

    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    try {
        const auto file = transport.download(positional[0], positional[1], maximumBytes, {});
        output["file"] = file.string();
        output["bytes"] = std::filesystem::file_size(file);
    } catch (const std::exception& error) {
        output["error"] = error.what();
        status = 1;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    printJson(output);
    std::cerr << "update-download: " << elapsed.count() << " s\n";
    return status;
}

const bool updateDownloadRegistered = registerCommand(
    "update-download", {"URL DIR", {maxBytesOption(), caOption(), textOption("--allow-host", "H")}}, runUpdateDownloadCommand);

} // namespace
} // namespace corvane::bench
