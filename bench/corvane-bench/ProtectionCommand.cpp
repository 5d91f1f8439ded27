// corvane-bench protection DIR [--signatures payload.json] [--threads N]
//   The malware part of a deep protection scan with DIR as the home folder: every finding as
//   {path, signatureID, archiveMember?} (path absolute), sorted, as JSON. --signatures replaces the
//   built-in database with an unsigned payload file (the database's payload form); --threads
//   bounds the read pool. The elapsed time goes to stderr.
// corvane-bench protection --home DIR [--depth quick|balanced|deep] [--system-root DIR] [--signatures ...]
//   The whole protection scan (markers, archives, privacy traces, security tools, permissions):
//   its findings and issues as JSON.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "BenchCommand.hpp"
#include "CorvaneCore/Foundation/JsonByteText.hpp"
#include "CorvaneCore/Foundation/BoundedDataReader.hpp"
#include "CorvaneCore/Foundation/FileSystemUtilities.hpp"
#include "CorvaneCore/Foundation/ScanDepths.hpp"
#include "CorvaneCore/Protection/GuardScanner.hpp"

namespace corvane::bench {
namespace {

// The shared depth names read as the malware walk's: balanced is its standard depth.
MalwareScanDepth protectionDepth(const std::string& text) {
    const auto depth = parseVellScanDepth(text);
    if (!depth) throw std::logic_error("protection: --depth is not one of its set");
    switch (*depth) {
    case VellScanDepth::quick: return MalwareScanDepth::quick;
    case VellScanDepth::balanced: return MalwareScanDepth::standard;
    case VellScanDepth::deep: return MalwareScanDepth::deep;
    }
    return MalwareScanDepth::deep;
}

double protectionSecondsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

int runProtectionCommand(const CommandArguments& arguments) {
    const auto positional = arguments.operands();
    const std::string homeOption = arguments.value("--home");
    const bool wholeScan = !homeOption.empty();
    if (wholeScan == !positional.empty() || positional.size() > 1) throw UsageError("give either DIR or --home DIR");
    const auto [home, layout, paths] = commandHome(wholeScan ? existingHome(homeOption) : existingFolder(positional.front()));

    MalwareDatabasePayload database = MalwareDatabasePayload::defaultLocalDatabase();
    if (const auto file = arguments.value("--signatures"); !file.empty()) {
        try {
            database = Json::parse(BoundedDataReader::read(file, MalwareDatabaseStore::maximumFileBytes))
                           .get<MalwareDatabasePayload>();
        } catch (const std::exception& error) {
            throw UsageError("unreadable signatures " + file + ": " + error.what());
        }
    }
    MalwareScanDepth depth = MalwareScanDepth::deep;
    if (const auto text = arguments.value("--depth"); !text.empty()) depth = protectionDepth(text);
    GuardScanner scanner(std::move(database));
    scanner.maximumReadThreads =
        static_cast<unsigned>(arguments.wholeNumber("--threads", scanner.maximumReadThreads));

    ScanContext context;
    context.homeDirectory = home;
    context.homeLayout = layout;
    const auto systemRoot = arguments.value("--system-root");
    context.systemRoot = systemRoot.empty() ? std::filesystem::path("/") : existingFolder(systemRoot);
    context.includeSystemPaths = !systemRoot.empty();
    context.maximumTraversalDepth = 12;
    context.now = std::chrono::system_clock::now();

    const auto started = std::chrono::steady_clock::now();
    if (wholeScan) {
        const auto result = scanner.scan(context, depth);
        const double elapsed = protectionSecondsSince(started);
        printJson(Json{{"candidates", result.candidates}, {"issues", result.issues}});
        std::cerr << "protection (" << toString(depth) << "): " << result.candidates.size() << " findings, "
                  << result.issues.size() << " notices in " << elapsed << " s\n";
        return 0;
    }

    const auto result = scanner.malwareCandidates(context, MalwareScanOptions::atDepth(depth));
    const double elapsed = protectionSecondsSince(started);
    using Row = std::tuple<std::string, std::string, std::string>;
    std::vector<Row> rows;
    for (const auto& candidate : result.candidates) {
        const std::string* signature = metadataValue(candidate, "signatureID");
        const std::string* member = metadataValue(candidate, "archiveMember");
        rows.emplace_back(FileSystemUtilities::expandingHomeRelativePath(candidate.path.value_or(""), home).string(),
                          signature ? *signature : "", member ? *member : "");
    }
    std::sort(rows.begin(), rows.end());
    Json output = Json::array();
    for (const auto& [path, signature, member] : rows) {
        Json row = Json::object();
        setByteTextMember(row, "path", path);
        row["signatureID"] = signature;
        if (!member.empty()) setByteTextMember(row, "archiveMember", member);
        output.push_back(std::move(row));
    }
    printJson(output);
    std::cerr << "protection markers (deep): " << rows.size() << " findings, " << result.issues.size()
              << " notices in " << elapsed << " s\n";
    return 0;
}

const bool protectionRegistered = registerCommand(
    "protection",
    {"[DIR]",
     {textOption("--home", "DIR"), depthOption(), systemRootOption(), textOption("--signatures", "FILE"), threadsOption()},
     "With DIR, the malware markers found in the files below it; with --home DIR (and no DIR), the whole "
     "protection scan of that home."},
    runProtectionCommand);

} // namespace
} // namespace corvane::bench
