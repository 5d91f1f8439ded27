// corvane-bench unpack ZIP DIR [--max-bytes N]
//
// Unpacks a zip archive into DIR (created when missing, inside an existing folder) as the update
// installer unpacks an update: the central directory and the local headers must agree, no
// absolute names, no "..", never through a link, no owner or set-id bits, at most 100,000 entries
// and N bytes written (by default four times the update size cap). Prints what happened as JSON,
// with the reason of a refusal; a refused archive leaves DIR as it was. Exit 0 when the archive
// was unpacked, 1 when it was refused, 2 for bad arguments.

#include <chrono>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Apps/AppUpdateInstaller.hpp"
#include "CorvaneCore/Apps/AppUpdateInstallerOperations.hpp"

namespace corvane::bench {
namespace {

int runUnpackCommand(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    if (positional.size() != 2) throw UsageError("an archive and a folder are required");
    AppUpdateUnpackLimits limits;
    limits.maximumWrittenBytes = arguments.wholeNumber("--max-bytes", 4 * AppUpdateInstaller::standardMaximumPackageBytes);
    const auto started = std::chrono::steady_clock::now();
    const auto result = AppUpdateInstallerOperations::unpackZip(positional[0], positional[1], limits);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;

    nlohmann::json output{{"archive", positional[0]}, {"folder", positional[1]}, {"unpacked", result.unpacked()}};
    if (!result.unpacked()) output["reason"] = result.refusal;
    std::cout << output.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    std::cerr << "unpack: " << elapsed.count() << " s\n";
    return result.unpacked() ? 0 : 1;
}

const bool unpackRegistered = registerCommand("unpack", {"ZIP DIR", {maxBytesOption()}}, runUnpackCommand);

} // namespace
} // namespace corvane::bench
